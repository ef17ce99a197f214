#include "tools/pilot_table.h"

#include <gtest/gtest.h>

#include "gamefile/errors.h"
#include "support/temp_dir.h"
#include "testkit/files.h"
#include "testkit/ini_writer.h"
#include "testkit/pilot_table.h"

namespace zkv {
namespace {

TEST(PilotTableTest, RecordOffsetsFollowTheItemWalk) {
  testing::TempDir dir;
  testkit::PilotTableSpec plan;
  plan.items = {{"PILO", 100}, {"PILO", 80}, {"PILO", 80}, {"PILO", 0x10050}};
  const auto table = testkit::build_pilot_table(plan);
  testkit::write_file(dir / "pilots.iff", table.bytes);
  ASSERT_EQ(table.items[0], 16);
  ASSERT_EQ(table.items[1], 124);
  EXPECT_EQ(PilotRecordOffset(dir / "pilots.iff", 0), 24);
  EXPECT_EQ(PilotRecordOffset(dir / "pilots.iff", -3), 24);
  EXPECT_EQ(PilotRecordOffset(dir / "pilots.iff", 1), 212);  // 16 + 108 = 124, 124 + 88
  EXPECT_EQ(PilotRecordOffset(dir / "pilots.iff", 2), 300);
  // Only the low 16 bits of a length count: 0x10050 steps like 0x50.
  EXPECT_EQ(PilotRecordOffset(dir / "pilots.iff", 3), 300 + 88);
  EXPECT_THROW(PilotRecordOffset(dir / "pilots.iff", 9), IoError);  // the walk leaves the file
}

TEST(PilotTableTest, ValuesRoundTripAndOnlyTheirBytesChange) {
  testing::TempDir dir;
  testkit::PilotTableSpec plan;
  plan.items = {{"PILO", 100}, {"PILO", 80}, {"PILO", 80}};
  const auto table = testkit::build_pilot_table(plan);
  testkit::write_file(dir / "pilots.iff", table.bytes);
  PilotValues values{};
  for (int i = 0; i < kPilotValueCount; ++i) values[static_cast<std::size_t>(i)] = -1000 * i - 7;
  WritePilotValues(dir / "pilots.iff", 212, values);
  EXPECT_EQ(ReadPilotValues(dir / "pilots.iff", 212), values);
  const auto after = testkit::read_file(dir / "pilots.iff");
  ASSERT_EQ(after.size(), table.bytes.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i >= 232 && i < 292) continue;
    EXPECT_EQ(after[i], table.bytes[i]) << i;
  }
}

TEST(PilotTableTest, CaptionsComeFromMisbIni) {
  testing::TempDir dir;
  testkit::write_ini(dir / "misb.ini",
                     testkit::misb_ini({{"1", "Ash Corvale"}, {"2", "Brin Tal"}}));
  const IniFile misb(dir / "misb.ini");
  EXPECT_EQ(PilotCaption(misb, 1), "1=Ash Corvale");
  EXPECT_EQ(PilotCaption(misb, 2), "2=Brin Tal");
  EXPECT_THROW(PilotCaption(misb, 3), ListError);
  EXPECT_THROW(PilotCaption(misb, 0), ListError);
}

// Caption n is the n-th key line of [ppilots]: a key written twice counts
// twice, each line with its own value; a line without "=" is no entry.
TEST(PilotTableTest, EveryKeyLineOfPpilotsIsACaption) {
  testing::TempDir dir;
  testing::WriteFileText(dir / "misb.ini",
                         "[ppilots]\r\n1=Ash Corvale\r\nnote\r\n1=Brin Tal\r\n3=\"Cas Dorn\"\r\n");
  const IniFile misb(dir / "misb.ini");
  EXPECT_EQ(PilotCaption(misb, 1), "1=Ash Corvale");
  EXPECT_EQ(PilotCaption(misb, 2), "1=Brin Tal");
  EXPECT_EQ(PilotCaption(misb, 3), "3=Cas Dorn");
  EXPECT_THROW(PilotCaption(misb, 4), ListError);
}

}  // namespace
}  // namespace zkv
