/*
 * Gun tables are built from specs into a temporary game folder, then read and saved through the
 * weapon table functions. Reads are checked as whole numbers in field order, with the two times
 * turned from stored seconds into milliseconds. Saves are checked mostly against the whole file:
 * the specs are edited to the expected state, the table is built again and its bytes must match. A
 * stray write outside the saved fields therefore fails as surely as a wrong value.
 */
#include "weapons/gun_table.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/whole_file_save.h"
#include "testkit/files.h"
#include "testkit/gun_table.h"

namespace zkv {
namespace {

namespace tk = testkit;

// GoogleTest makes a new fixture for each test, so no table carries over. Write must come before
// Find or any read or save, since nothing else here creates the table.
class GunTableTest : public ::testing::Test {
 protected:
  std::string Table() const { return dir_ / "Game/bullet.iff"; }
  tk::BuiltTable Write(const std::vector<tk::GunRecordSpec>& guns) {
    tk::BuiltTable table = tk::build_gun_table(guns);
    tk::write_file(Table(), table.bytes);
    return table;
  }
  TableRecord Find(int n) const { return FindWeaponRecord(Game(), kGunTable, n); }
  GameDir Game() const { return GameDir(dir_.str()); }

  testing::TempDir dir_;
};

// Every field different, so a swapped or dropped field shows.
tk::GunRecordSpec DistinctGun() {
  tk::GunRecordSpec g;
  g.name = 4711;
  g.speed = 1111;
  g.range = 2222;
  g.charge_time = 0.333f;
  g.energy = 44;
  g.damage = 55;
  g.delay = 0.666f;
  // Deliberately neither 0 nor 1: the flag must read back as 1, so the test also covers how a
  // nonzero word is shown.
  g.needs_ammo = 2;
  return g;
}

TEST_F(GunTableTest, ReadsEveryFieldFromItsOffset) {
  Write({tk::GunRecordSpec{}, DistinctGun()});
  const GunValues expected{4711, 1111, 2222, 333, 44, 55, 666, 1};
  EXPECT_EQ(GunValuesOf(Find(1)), expected);
  EXPECT_EQ(ReadGunValues(Game(), 1), expected);
}

TEST_F(GunTableTest, StoredSinglesShowRoundedHalfToEven) {
  struct Case {
    float stored;
    std::int64_t speed_shown;  // the single as it is
    std::int64_t delay_shown;  // the single as seconds shown in ms
  };
  // These fractions are exact in binary, so the halves are true ties: 0.0625 s is 62.5 ms and goes
  // down to 62, 0.1875 s is 187.5 ms and goes up to 188.
  const Case cases[] = {
      {1234.5f, 1234, 1234500}, {1235.5f, 1236, 1235500}, {-2.5f, -2, -2500},
      {0.0625f, 0, 62},         {0.1875f, 0, 188},        {0.25f, 0, 250},
  };
  for (const Case& c : cases) {
    tk::GunRecordSpec g;
    g.speed = c.stored;
    g.delay = c.stored;
    Write({g});
    const GunValues gun = GunValuesOf(Find(0));
    EXPECT_EQ(gun[gun::kSpeed], c.speed_shown) << c.stored;
    EXPECT_EQ(gun[gun::kRefireDelay], c.delay_shown) << c.stored;
  }
}

TEST_F(GunTableTest, SavingOneGunChangesOnlyItsFieldBytes) {
  std::vector<tk::GunRecordSpec> guns(4);
  for (std::size_t i = 0; i < guns.size(); ++i)
    guns[i].fill_seed = static_cast<std::uint8_t>(i * 9);
  Write(guns);

  const GunValues page{-17, 1234, 5678, 333, 91, 82, 250, 1};
  SaveGunValues(Game(), 2, page);

  // A reference into guns, so these edits reach the table built again below; the file itself was
  // written before them.
  tk::GunRecordSpec& expected = guns[2];
  expected.name = -17;
  expected.speed = 1234;
  expected.range = 5678;
  expected.charge_time = static_cast<float>(333 * 0.001L);
  expected.energy = 91;
  expected.damage = 82;
  expected.delay = 0.25f;
  expected.needs_ammo = 1;
  const tk::Bytes saved = tk::read_file(Table());
  EXPECT_EQ(saved, tk::build_gun_table(guns).bytes);

  // 250 ms is stored as exactly 0.25.
  const std::size_t delay_at = static_cast<std::size_t>(Find(2).data_offset) + 32;
  EXPECT_EQ(tk::Bytes(saved.begin() + delay_at, saved.begin() + delay_at + 4),
            (tk::Bytes{0x00, 0x00, 0x80, 0x3E}));
  // And reads back as typed, also through the single precision of 0.333.
  EXPECT_EQ(GunValuesOf(Find(2)), page);
}

TEST_F(GunTableTest, AValueBeyondThirtyTwoBitsWritesNothing) {
  const tk::BuiltTable table = Write({tk::GunRecordSpec{}});
  GunValues page{1, 2, 3, 4, 5, 6, 7, 0};
  // The shift needs a 64-bit operand, as 1 shifted by 40 overflows an int. The other values are in
  // range, so writing them before the check would change the file.
  page[gun::kChargeTime] = std::int64_t{1} << 40;
  try {
    SaveGunValues(Game(), 0, page);
    ADD_FAILURE() << "no error";
  } catch (const FieldError& e) {
    EXPECT_STREQ(e.what(),
                 "Range check error\nCharging time (ms): 1099511627776 is outside -2147483500 "
                 "to 2147483500");
  }
  EXPECT_EQ(tk::read_file(Table()), table.bytes);
}

// Every field set to its own value by its command-line name and read back: a
// swapped or dropped field shows.
TEST_F(GunTableTest, EveryFieldSetByNameReadsBackAndLandsInItsBytes) {
  std::vector<tk::GunRecordSpec> guns(3);
  for (std::size_t i = 0; i < guns.size(); ++i) guns[i].fill_seed = static_cast<std::uint8_t>(i);
  Write(guns);
  const std::vector<FieldSetting> settings = {
      {"name_number", "-4711"}, {"speed", "1111"}, {"range", "2222"},       {"charge_time", "333"},
      {"energy", "44"},         {"damage", "55"},  {"refire_delay", "250"}, {"needs_ammo", "1"},
  };
  // Ties the list to the field table: a field added there fails here until it gets a setting.
  ASSERT_EQ(settings.size(), kGunFields.size());
  GunValues values = ReadGunValues(Game(), 1);
  ApplyFieldSettings(kGunFields, values, settings, "gun");
  SaveGunValues(Game(), 1, values);

  const GunValues read = ReadGunValues(Game(), 1);
  for (const FieldSetting& s : settings) {
    // The distance from the table's first row is the field's index, which GunValues shares.
    const auto row = static_cast<std::size_t>(FindField(kGunFields, s.field) - kGunFields.data());
    EXPECT_EQ(FieldText(read[row]), s.text) << s.field;
  }
  tk::GunRecordSpec& g = guns[1];
  g.name = -4711;
  g.speed = 1111;
  g.range = 2222;
  g.charge_time = static_cast<float>(333 * 0.001L);
  g.energy = 44;
  g.damage = 55;
  g.delay = 0.25f;
  g.needs_ammo = 1;
  EXPECT_EQ(tk::read_file(Table()), tk::build_gun_table(guns).bytes);
}

TEST_F(GunTableTest, ASaveReplacesTheWholeTableOrLeavesItAsItWas) {
  Write(std::vector<tk::GunRecordSpec>(2));
  GunValues values = ReadGunValues(Game(), 1);
  values[gun::kDamage] = 99;
  testing::ExpectWholeFileSave(Table(), [&] { SaveGunValues(Game(), 1, values); });
  // Damage must now be 99 and the other seven values as they were first read.
  EXPECT_EQ(ReadGunValues(Game(), 1), values);
}

}  // namespace
}  // namespace zkv
