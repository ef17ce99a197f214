/*
 * Checks how pilot records are found in a table file, how their fifteen 32-bit values are read and
 * saved, and where their captions come from. A record has no fixed place: its offset results from
 * walking the items before it, each step being the item's length plus 8. The tests build small
 * tables in a temporary folder, work out the offsets by hand, and compare bytes after each save.
 * Reading and saving take an offset rather than a pilot number, so callers must do the walk first.
 * Captions are found separately, by position in an ini section.
 */
#include "tools/pilot_table.h"

#include <gtest/gtest.h>

#include "gamefile/errors.h"
#include "support/temp_dir.h"
#include "support/whole_file_save.h"
#include "testkit/files.h"
#include "testkit/ini_writer.h"
#include "testkit/pilot_table.h"

namespace zkv {
namespace {

// Number 0 is a special case: its record starts 8 bytes into the first item, 16 + 8 = 24, and a
// negative number is treated like 0. For a higher number N the record starts where step N + 1 of
// the walk ends.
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
  // The walk has to notice the end of the file by itself; the plan holds four items, far fewer
  // than number 9 needs.
  EXPECT_THROW(PilotRecordOffset(dir / "pilots.iff", 9), IoError);  // the walk leaves the file
}

TEST(PilotTableTest, ValuesRoundTripAndOnlyTheirBytesChange) {
  testing::TempDir dir;
  testkit::PilotTableSpec plan;
  plan.items = {{"PILO", 100}, {"PILO", 80}, {"PILO", 80}};
  const auto table = testkit::build_pilot_table(plan);
  testkit::write_file(dir / "pilots.iff", table.bytes);
  PilotValues values{};
  // The values run from -7 down to -14007, all different and negative, so a swapped pair or a lost
  // sign shows in the comparison.
  for (int i = 0; i < kPilotValueCount; ++i) values[static_cast<std::size_t>(i)] = -1000 * i - 7;
  SavePilotValues(dir / "pilots.iff", 212, values);
  EXPECT_EQ(ReadPilotValues(dir / "pilots.iff", 212), values);
  const auto after = testkit::read_file(dir / "pilots.iff");
  ASSERT_EQ(after.size(), table.bytes.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    // The values start 20 bytes into the record and take 15 x 4 = 60 bytes: 212 + 20 = 232 up to,
    // but not including, 292. The other bytes of the file must be as they were.
    if (i >= 232 && i < 292) continue;
    EXPECT_EQ(after[i], table.bytes[i]) << i;
  }
}

// Every value set to its own number by its command-line name and read back.
TEST(PilotTableTest, EveryValueSetByNameReadsBackAtItsPlace) {
  testing::TempDir dir;
  testkit::PilotTableSpec plan;
  plan.items = {{"PILO", 100}, {"PILO", 80}, {"PILO", 80}};
  testkit::write_file(dir / "pilots.iff", testkit::build_pilot_table(plan).bytes);
  std::vector<FieldSetting> settings;
  for (int i = 1; i <= kPilotValueCount; ++i) {
    settings.push_back({"value_" + std::to_string(i), std::to_string(i * 1111 - 9000)});
  }
  PilotValues values = ReadPilotValues(dir / "pilots.iff", 24);
  ApplyFieldSettings(kPilotFields, values, settings, "pilot");
  SavePilotValues(dir / "pilots.iff", 24, values);
  const auto bytes = testkit::read_file(dir / "pilots.iff");
  for (int i = 1; i <= kPilotValueCount; ++i) {
    // Value i stands at record + 16 + 4 * i, so value_1 is at 24 + 20 = 44 and value_15 at 24 + 76
    // = 100. The bytes are read directly here, because a reader and a writer with the same wrong
    // offset would still agree with each other.
    EXPECT_EQ(testkit::i32_at(bytes, 24 + 16 + 4 * static_cast<std::size_t>(i)), i * 1111 - 9000)
        << i;
  }
  EXPECT_EQ(ReadPilotValues(dir / "pilots.iff", 24), values);
}

TEST(PilotTableTest, ASaveReplacesTheWholeTableOrLeavesItAsItWas) {
  testing::TempDir dir;
  testkit::PilotTableSpec plan;
  plan.items = {{"PILO", 100}, {"PILO", 80}, {"PILO", 80}};
  testkit::write_file(dir / "pilots.iff", testkit::build_pilot_table(plan).bytes);
  PilotValues values = ReadPilotValues(dir / "pilots.iff", 212);
  // The last value, at byte 212 + 76 = 288, is changed so that the save has something to write.
  values[14] = 123456;
  testing::ExpectWholeFileSave(dir / "pilots.iff",
                               [&] { SavePilotValues(dir / "pilots.iff", 212, values); });
  EXPECT_EQ(ReadPilotValues(dir / "pilots.iff", 212), values);
}

// The page writes at any typed offset; one that leaves the file or would move
// the pilot records (it overwrites an item's length) is refused.
TEST(PilotTableTest, ASaveThatWouldGrowTheTableOrMoveItsRecordsIsRefused) {
  testing::TempDir dir;
  testkit::PilotTableSpec plan;
  plan.items = {{"PILO", 100}, {"PILO", 80}, {"PILO", 80}};
  const auto table = testkit::build_pilot_table(plan);
  const std::string file = dir / "pilots.iff";
  testkit::write_file(file, table.bytes);
  const PilotValues values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  struct Case {
    std::int32_t record;
    const char* message;
  };
  // The first case is the smallest offset that no longer fits: 221 + 80 = 301, one more than the
  // 300 bytes of the file. At 100 the record does fit, but its values would fill bytes 120 to 179
  // and so run across the start of the item at 124.
  const Case cases[] = {
      {221,
       "Cannot save {file}: the pilot record at offset 221 does not lie inside the file, "
       "which is 300 bytes long (a record needs 80 bytes). Nothing was written."},
      {-4,
       "Cannot save {file}: the pilot record at offset -4 does not lie inside the file, "
       "which is 300 bytes long (a record needs 80 bytes). Nothing was written."},
      // Value 1 lands on the length of the item at 124.
      {100,
       "Cannot save {file}: the values at offset 100 would move the pilot records, as they "
       "change the items the records are found by. Nothing was written."},
  };
  for (const Case& c : cases) {
    std::string message = c.message;
    // The path differs from run to run, so it is put in place of the marker, which is 6 characters
    // long.
    message.replace(message.find("{file}"), 6, file);
    try {
      SavePilotValues(file, c.record, values);
      ADD_FAILURE() << "no error at " << c.record;
    } catch (const Error& e) {
      EXPECT_EQ(e.what(), message);
    }
    // Comparing the whole file after each refusal shows that the check comes before the first
    // write.
    EXPECT_EQ(testkit::read_file(file), table.bytes) << c.record;
  }
  // Values that leave every item as it was may stand anywhere inside.
  SavePilotValues(file, 130, values);
  EXPECT_EQ(ReadPilotValues(file, 130), values);
}

// The list has one entry fewer than the table has items: the walk over five items reaches 476, the
// end of the file, where no record can start.
TEST(PilotTableTest, TheListHoldsEveryRecordInsideTheTableWithItsCaption) {
  testing::TempDir dir;
  testkit::PilotTableSpec plan;
  plan.items = {{"PILO", 100}, {"PILO", 80}, {"PILO", 80}, {"PILO", 80}, {"PILO", 80}};
  const auto table = testkit::build_pilot_table(plan);
  testkit::write_file(dir / "pilots/pilots.iff", table.bytes);
  const GameDir game(dir.str());
  // R(0) = 24; R(N) for N >= 1 where the (N+1)-th step ends: 212, 300, 388;
  // R(4) = 476 is where the file ends.
  const std::vector<std::int32_t> expected = {24, 212, 300, 388};
  EXPECT_EQ(PilotRecordOffsets(table.bytes), expected);
  // The list and the single lookup must agree, since both number the same records; number 0 is
  // left out of this loop.
  for (int n = 1; n < 4; ++n) {
    EXPECT_EQ(PilotRecordOffset(dir / "pilots/pilots.iff", n),
              expected[static_cast<std::size_t>(n)]);
  }

  // A missing misb.ini is no error for the list: the pilots are still there, with empty captions.
  const auto without_captions = ListPilots(game);
  ASSERT_EQ(without_captions.size(), 4u);
  EXPECT_EQ(without_captions[3].number, 3);
  EXPECT_EQ(without_captions[3].record, 388);
  EXPECT_EQ(without_captions[3].caption, "");

  testkit::write_ini(dir / "misb.ini", testkit::misb_ini({{"p01", "Ash"}, {"p02", "Brin"}}));
  std::vector<std::string> captions;
  for (const PilotEntry& p : ListPilots(game)) captions.push_back(p.caption);
  // Numbers 0 and 3 have no entry among the two captions and get an empty text here, whereas
  // PilotCaption throws for such numbers.
  EXPECT_EQ(captions, (std::vector<std::string>{"", "p01=Ash", "p02=Brin", ""}));
}

TEST(PilotTableTest, CaptionsComeFromMisbIni) {
  testing::TempDir dir;
  testkit::write_ini(dir / "misb.ini",
                     testkit::misb_ini({{"1", "Ash Corvale"}, {"2", "Brin Tal"}}));
  const IniFile misb(dir / "misb.ini");
  // Captions count from 1, unlike the records, which start at 0; the text is the key, an equals
  // sign and the value.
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
  // The number asked for is a position, not the key: caption 2 has the key 1. The note line is
  // skipped without using up a number, and the quotes around the third value are dropped.
  EXPECT_EQ(PilotCaption(misb, 3), "3=Cas Dorn");
  EXPECT_THROW(PilotCaption(misb, 4), ListError);
}

}  // namespace
}  // namespace zkv
