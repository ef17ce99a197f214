#include "weapons/missile_table.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "testkit/files.h"
#include "testkit/missile_table.h"

namespace zkv {
namespace {

namespace tk = testkit;

class MissileTableTest : public ::testing::Test {
 protected:
  std::string Table() const { return dir_ / "Game/missile.iff"; }
  tk::BuiltTable Write(const std::vector<tk::MissileRecordSpec>& missiles) {
    tk::BuiltTable table = tk::build_missile_table(missiles);
    tk::write_file(Table(), table.bytes);
    return table;
  }
  TableRecord Find(int n) const { return FindWeaponRecord(GameDir(dir_.str()), kMissileTable, n); }

  testing::TempDir dir_;
};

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
  Write({tk::MissileRecordSpec{}, DistinctMissile()});
  MissileRecord expected;
  expected.name = 3001;
  expected.speed = 101;
  expected.duration = 2500;
  expected.range = 303;
  expected.p = 44;  // data offset 24, the right-hand box
  expected.y = 55;  // data offset 28, the left-hand box
  expected.acceleration = 606;
  expected.lock_time = 750;
  expected.damage = 808;
  expected.spin_rate = 9;
  expected.flags = 0x1004;
  expected.delay = 1250;
  expected.spoof = 35;
  expected.spawn_missile = 2;
  expected.spawn_delay = 500;
  expected.spawn_count = 3;
  EXPECT_EQ(ReadMissileRecord(Find(1)), expected);
}

TEST_F(MissileTableTest, SavingOneMissileChangesOnlyItsFieldBytes) {
  std::vector<tk::MissileRecordSpec> missiles(3, DistinctMissile());
  for (std::size_t i = 0; i < missiles.size(); ++i) {
    missiles[i].fill_seed = static_cast<std::uint8_t>(0x30 + i);
  }
  Write(missiles);

  MissileRecord page = ReadMissileRecord(Find(1));
  EXPECT_EQ(page.flags, 0x1004);
  page.speed = 1500;
  page.y = -12;
  page.p = 13;
  page.spoof = 35;
  page.spawn_count = 7;
  WriteMissileRecord(Find(1), page);  // the flags unchanged from the page

  tk::MissileRecordSpec& expected = missiles[1];
  expected.speed = 1500;
  expected.y = -12;
  expected.p = 13;
  expected.spawn_count = 7;
  expected.flags = 0x004;  // bits 12 to 15 are written as 0
  EXPECT_EQ(tk::read_file(Table()), tk::build_missile_table(missiles).bytes);
  EXPECT_EQ(tk::f32_at(tk::read_file(Table()), static_cast<std::size_t>(Find(1).data_offset) + 72),
            0.35f);
}

TEST_F(MissileTableTest, NoSpawnMissileKeepsTheStoredNumber) {
  tk::MissileRecordSpec stored = DistinctMissile();
  stored.spawn_missile = 40;
  const tk::BuiltTable table = Write({stored});
  MissileRecord page = ReadMissileRecord(Find(0));
  page.spawn_missile.reset();
  WriteMissileRecord(Find(0), page);
  stored.flags = 0x004;
  EXPECT_EQ(tk::read_file(Table()), tk::build_missile_table({stored}).bytes);
  EXPECT_EQ(ReadMissileRecord(Find(0)).spawn_missile, 40);
}

}  // namespace
}  // namespace zkv
