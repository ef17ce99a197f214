/*
 * Checks reading and saving missile records through a table file built in a temporary directory. A
 * test writes records from specs, reads one as a page of integers, changes that page and saves it.
 * The file is then compared byte for byte with a table rebuilt from the expected specs, so damage
 * to a neighbouring record or to filler bytes shows as well. Times are stored as seconds and shown
 * in thousandths, and the spoof value is shown in hundredths. The twelve flag boxes cover only the
 * low twelve bits of the stored flags.
 */
#include "weapons/missile_table.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/whole_file_save.h"
#include "testkit/files.h"
#include "testkit/missile_table.h"

namespace zkv {
namespace {

namespace tk = testkit;

class MissileTableTest : public ::testing::Test {
 protected:
  std::string Table() const { return dir_ / "Game/missile.iff"; }
  // Must run before Find or a read, since the fixture itself creates no table; a second call with
  // other specs replaces the file's contents.
  tk::BuiltTable Write(const std::vector<tk::MissileRecordSpec>& missiles) {
    tk::BuiltTable table = tk::build_missile_table(missiles);
    tk::write_file(Table(), table.bytes);
    return table;
  }
  TableRecord Find(int n) const { return FindWeaponRecord(Game(), kMissileTable, n); }
  GameDir Game() const { return GameDir(dir_.str()); }

  testing::TempDir dir_;
};

// Nearly every field has a value of its own, so a reader that takes a field from the wrong offset
// gives a wrong number instead of passing by chance. The flags include bit 12, which has no box,
// so tests can watch what a save does to it.
tk::MissileRecordSpec DistinctMissile() {
  tk::MissileRecordSpec m;
  m.name = 3001;
  m.speed = 101;
  m.duration = 2.5f;
  m.range = 303;
  m.p = 44;
  m.y = 55;
  m.acceleration = 606;
  m.lock_time = 0.75f;
  m.damage = 808;
  m.spin_rate = 9;
  m.flags = 0x1004;
  m.delay = 1.25f;
  m.spoof = 0.35f;
  m.spawn_missile = 2;
  m.spawn_delay = 0.5f;
  m.spawn_count = 3;
  return m;
}

// Box k stands for bit 12 - k, so the numbering runs against the bits: box 1 is 0x800 and box 12
// is 0x001. For 0x0F0, bits 7 down to 4 give boxes 5 to 8. Both directions are checked, and the
// way back can return only the low twelve bits.
TEST_F(MissileTableTest, FlagBoxesFollowTheBitTable) {
  const auto boxes = [](std::initializer_list<int> checked) {
    MissileFlagBoxes b{};
    for (const int k : checked) b[static_cast<std::size_t>(k - 1)] = true;
    return b;
  };
  struct Case {
    std::int64_t flags;
    MissileFlagBoxes shown;
  };
  const Case cases[] = {
      {0x801, boxes({1, 12})},
      {0x1004, boxes({10})},  // bits 12 and above are not shown
      {0x0F0, boxes({5, 6, 7, 8})},
      {0, boxes({})},
      {0xFFFF, boxes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FlagBoxesOf(c.flags), c.shown) << c.flags;
    EXPECT_EQ(FlagsOfBoxes(c.shown), c.flags & 0x0FFF) << c.flags;
  }
  EXPECT_EQ(FlagsOfBoxes(boxes({1, 12})), 2049);
}

TEST_F(MissileTableTest, ReadsEveryFieldFromItsOffset) {
  // The record under test is the second one, so a reader that ignores the index would return the
  // default record and fail.
  Write({tk::MissileRecordSpec{}, DistinctMissile()});
  MissileValues expected{};
  expected[missile::kNameNumber] = 3001;
  expected[missile::kSpeed] = 101;
  expected[missile::kDuration] = 2500;
  expected[missile::kRange] = 303;
  expected[missile::kP] = 44;  // data offset 24, the right-hand box
  expected[missile::kY] = 55;  // data offset 28, the left-hand box
  expected[missile::kAcceleration] = 606;
  expected[missile::kLockTime] = 750;
  expected[missile::kDamage] = 808;
  expected[missile::kSpinRate] = 9;
  expected[missile::kFlag1 + 9] = 1;  // 0x1004: only Flag10 of the shown bits
  expected[missile::kRefireDelay] = 1250;
  expected[missile::kSpoof] = 35;
  expected[missile::kSpawnMissile] = 2;
  expected[missile::kSpawnDelay] = 500;
  expected[missile::kSpawnCount] = 3;
  EXPECT_EQ(MissileValuesOf(Find(1)), expected);
  EXPECT_EQ(ReadMissileValues(Game(), 1), expected);
}

TEST_F(MissileTableTest, SavingOneMissileChangesOnlyItsFieldBytes) {
  // All three records start out equal apart from the fill seed, which differs per record, so bytes
  // copied from a neighbour would show up in the comparison.
  std::vector<tk::MissileRecordSpec> missiles(3, DistinctMissile());
  for (std::size_t i = 0; i < missiles.size(); ++i) {
    missiles[i].fill_seed = static_cast<std::uint8_t>(0x30 + i);
  }
  Write(missiles);

  MissileValues page = ReadMissileValues(Game(), 1);
  page[missile::kSpeed] = 1500;
  page[missile::kY] = -12;
  page[missile::kP] = 13;
  page[missile::kSpoof] = 35;
  page[missile::kSpawnCount] = 7;
  SaveMissileValues(Game(), 1, page);  // the flags unchanged from the page

  tk::MissileRecordSpec& expected = missiles[1];
  expected.speed = 1500;
  expected.y = -12;
  expected.p = 13;
  expected.spawn_count = 7;
  // Only the saved record loses bit 12: its 0x1004 becomes 0x004, while records 0 and 2 keep
  // 0x1004 because the save must not touch them.
  expected.flags = 0x004;  // bits 12 to 15 are written as 0
  EXPECT_EQ(tk::read_file(Table()), tk::build_missile_table(missiles).bytes);
  // The page carries 35 for this field, and saving has to turn it back into the very single that
  // 0.35f denotes, not a near neighbour.
  EXPECT_EQ(tk::f32_at(tk::read_file(Table()), static_cast<std::size_t>(Find(1).data_offset) + 72),
            0.35f);
}

// Every field set to its own value by its command-line name and read back: a
// swapped or dropped field shows. The flags are set one by one.
TEST_F(MissileTableTest, EveryFieldSetByNameReadsBackAndLandsInItsBytes) {
  Write(std::vector<tk::MissileRecordSpec>(3));
  const std::vector<FieldSetting> settings = {
      {"name_number", "2999"},
      {"lock_time", "1250"},
      {"speed", "101"},
      {"duration", "2500"},
      {"range", "303"},
      {"y", "55"},
      {"p", "44"},
      {"acceleration", "606"},
      {"damage", "808"},
      {"spin_rate", "9"},
      {"refire_delay", "750"},
      {"spoof", "35"},
      {"damages_components", "1"},
      {"damages_turrets", "0"},
      {"cannot_lock_on_childobjects", "1"},
      {"target_must_stay_in_view_cone", "0"},
      {"attack_enemies_only", "0"},
      {"lock_on_childobjects_only", "1"},
      {"only_lock_on_triton", "0"},
      {"rear_firing", "1"},
      {"use_lock_range", "0"},  // set in the stored flags
      {"acquire_new_target", "0"},
      {"rear_aspect", "1"},
      {"requires_target", "0"},
      {"spawn_delay", "500"},
      {"spawn_count", "3"},
      {"spawn_missile", "2"},
  };
  // Stops the test when a field is added to kMissileFields without a setting here, as the new
  // field would otherwise go unchecked.
  ASSERT_EQ(settings.size(), kMissileFields.size());
  MissileValues values = ReadMissileValues(Game(), 2);
  ApplyFieldSettings(kMissileFields, values, settings, "missile");
  SaveMissileValues(Game(), 2, values);

  const MissileValues read = ReadMissileValues(Game(), 2);
  for (const FieldSetting& s : settings) {
    // FindField returns a pointer into kMissileFields, and its distance from the start is also the
    // index of the value in MissileValues. The two must therefore keep the same order.
    const auto row =
        static_cast<std::size_t>(FindField(kMissileFields, s.field) - kMissileFields.data());
    EXPECT_EQ(FieldText(read[row]), s.text) << s.field;
  }
  std::vector<tk::MissileRecordSpec> expected(3);
  tk::MissileRecordSpec& m = expected[2];
  m.name = 2999;
  m.lock_time = 1.25f;
  m.speed = 101;
  m.duration = 2.5f;
  m.range = 303;
  m.y = 55;
  m.p = 44;
  m.acceleration = 606;
  m.damage = 808;
  m.spin_rate = 9;
  m.delay = 0.75f;
  // The product is formed in long double and narrowed once, which fixes the exact bits the byte
  // comparison expects.
  m.spoof = static_cast<float>(35 * 0.01L);
  // The settings list the flags in box order; those set to 1 are the 1st, 3rd, 6th, 8th and 11th,
  // which are bits 11, 9, 6, 4 and 1.
  m.flags = 0x800 | 0x200 | 0x040 | 0x010 | 0x002;
  m.spawn_delay = 0.5f;
  m.spawn_count = 3;
  m.spawn_missile = 2;
  EXPECT_EQ(tk::read_file(Table()), tk::build_missile_table(expected).bytes);
}

// The table has a single record, so 40 names no missile in it. An unedited save must still write
// 40 back, while the flags lose bit 12 as in any other save.
TEST_F(MissileTableTest, SavingTheValuesAsReadKeepsAStoredSpawnNumber) {
  tk::MissileRecordSpec stored = DistinctMissile();
  stored.spawn_missile = 40;
  Write({stored});
  SaveMissileValues(Game(), 0, ReadMissileValues(Game(), 0));
  stored.flags = 0x004;
  EXPECT_EQ(tk::read_file(Table()), tk::build_missile_table({stored}).bytes);
  EXPECT_EQ(ReadMissileValues(Game(), 0)[missile::kSpawnMissile], 40);
}

TEST_F(MissileTableTest, ASaveReplacesTheWholeTableOrLeavesItAsItWas) {
  Write({DistinctMissile(), DistinctMissile()});
  MissileValues values = ReadMissileValues(Game(), 0);
  // Changes the delay from 1250 to 100 so that the saved file really differs from the old one.
  values[missile::kRefireDelay] = 100;
  testing::ExpectWholeFileSave(Table(), [&] { SaveMissileValues(Game(), 0, values); });
  EXPECT_EQ(ReadMissileValues(Game(), 0), values);
}

}  // namespace
}  // namespace zkv
