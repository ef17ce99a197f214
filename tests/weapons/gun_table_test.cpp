#include "weapons/gun_table.h"

#include <gtest/gtest.h>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "support/temp_dir.h"
#include "testkit/files.h"
#include "testkit/gun_table.h"

namespace zkv {
namespace {

namespace tk = testkit;

class GunTableTest : public ::testing::Test {
 protected:
  std::string Table() const { return dir_ / "Game/bullet.iff"; }
  tk::BuiltTable Write(const std::vector<tk::GunRecordSpec>& guns) {
    tk::BuiltTable table = tk::build_gun_table(guns);
    tk::write_file(Table(), table.bytes);
    return table;
  }
  TableRecord Find(int n) const { return FindWeaponRecord(GameDir(dir_.str()), kGunTable, n); }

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
  g.needs_ammo = 2;
  return g;
}

TEST_F(GunTableTest, ReadsEveryFieldFromItsOffset) {
  Write({tk::GunRecordSpec{}, DistinctGun()});
  const GunRecord gun = ReadGunRecord(Find(1));
  const GunRecord expected{4711, 1111, 2222, 333, 44, 55, 666, true};
  EXPECT_EQ(gun, expected);
}

TEST_F(GunTableTest, StoredSinglesShowRoundedHalfToEven) {
  struct Case {
    float stored;
    std::int64_t speed_shown;  // the single as it is
    std::int64_t delay_shown;  // the single as seconds shown in ms
  };
  const Case cases[] = {
      {1234.5f, 1234, 1234500}, {1235.5f, 1236, 1235500}, {-2.5f, -2, -2500},
      {0.0625f, 0, 62},         {0.1875f, 0, 188},        {0.25f, 0, 250},
  };
  for (const Case& c : cases) {
    tk::GunRecordSpec g;
    g.speed = c.stored;
    g.delay = c.stored;
    Write({g});
    const GunRecord gun = ReadGunRecord(Find(0));
    EXPECT_EQ(gun.speed, c.speed_shown) << c.stored;
    EXPECT_EQ(gun.delay, c.delay_shown) << c.stored;
  }
}

TEST_F(GunTableTest, SavingOneGunChangesOnlyItsFieldBytes) {
  std::vector<tk::GunRecordSpec> guns(4);
  for (std::size_t i = 0; i < guns.size(); ++i)
    guns[i].fill_seed = static_cast<std::uint8_t>(i * 9);
  Write(guns);

  const GunRecord page{-17, 1234, 5678, 333, 91, 82, 250, true};
  WriteGunRecord(Find(2), page);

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
  EXPECT_EQ(ReadGunRecord(Find(2)), page);
}

TEST_F(GunTableTest, AWriteThatFailsLeavesTheTableAsItWas) {
  const tk::BuiltTable table = Write(std::vector<tk::GunRecordSpec>(2));
  const GunRecord page{1, 2, 3, 4, 5, 6, 7, true};
  bool saved = false;
  for (int n = 1; n < 10 && !saved; ++n) {
    zkv::testing::FailWriteAfter(n);
    try {
      WriteGunRecord(Find(1), page);
      saved = true;
    } catch (const IoError&) {
      EXPECT_EQ(tk::read_file(Table()), table.bytes) << "failing write " << n;
    }
    zkv::testing::FailWriteAfter(0);
  }
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadGunRecord(Find(1)), page);
}

TEST_F(GunTableTest, AValueBeyondThirtyTwoBitsWritesNothing) {
  const tk::BuiltTable table = Write({tk::GunRecordSpec{}});
  GunRecord page{1, 2, 3, 4, 5, 6, 7, false};
  page.charge_time = std::int64_t{1} << 40;  // the last single written
  EXPECT_THROW(WriteGunRecord(Find(0), page), RangeError);
  EXPECT_EQ(tk::read_file(Table()), table.bytes);
}

}  // namespace
}  // namespace zkv
