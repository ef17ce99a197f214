/*
 * Tests how a weapon number leads to a place in a table file, using gun tables built in memory and
 * written to a temporary folder. CountDataChunks and FindDataChunk are checked against the offsets
 * the builder reports, and FindWeaponRecord on top of them for its result and its errors. A bad
 * number, a file error and a badly shaped record each have their own exception type.
 */
#include "weapons/weapon_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"
#include "testkit/files.h"
#include "testkit/gun_table.h"
#include "weapons/gun_table.h"

namespace zkv {
namespace {

namespace tk = testkit;

class WeaponTableTest : public ::testing::Test {
 protected:
  std::string Table() const { return dir_ / "Game/bullet.iff"; }
  void Write(const tk::Bytes& bytes) { tk::write_file(Table(), bytes); }
  GameDir Game() const { return GameDir(dir_.str()); }

  testing::TempDir dir_;
};

// A different fill seed for each record keeps the seven from being copies of one another.
std::vector<tk::GunRecordSpec> SevenGuns() {
  std::vector<tk::GunRecordSpec> guns(7);
  for (std::size_t i = 0; i < guns.size(); ++i) guns[i].fill_seed = static_cast<std::uint8_t>(i);
  return guns;
}

TEST_F(WeaponTableTest, RecordNIsTheNPlusFirstDataChunkInEveryShape) {
  for (const tk::TableShape shape : {tk::TableShape::kFlat, tk::TableShape::kNested}) {
    const tk::BuiltTable table = tk::build_gun_table(SevenGuns(), shape);
    Write(table.bytes);
    ASSERT_EQ(CountDataChunks(Table()), 7);
    for (int n = 0; n < 7; ++n) {
      EXPECT_EQ(FindDataChunk(Table(), n), table.records[static_cast<std::size_t>(n)]) << n;
      const TableRecord record = FindWeaponRecord(Game(), kGunTable, n);
      // The fields begin after the chunk header of 8 bytes: a four-byte name and a four-byte size.
      EXPECT_EQ(record.data_offset, table.records[static_cast<std::size_t>(n)] + 8);
      EXPECT_EQ(record.fields.size(), 37u);
    }
    // Seven records have the numbers 0 to 6, so 7 is the first one that is not found.
    EXPECT_EQ(FindDataChunk(Table(), 7), -1);
  }
}

TEST_F(WeaponTableTest, AMissingRecordIsReportedWithTheTableSize) {
  Write(tk::build_gun_table(SevenGuns()).bytes);
  try {
    FindWeaponRecord(Game(), kGunTable, 9);
    FAIL() << "no error";
  } catch (const WeaponTableError& e) {
    EXPECT_STREQ(e.what(),
                 "Game\\bullet.iff has no record for gun number 9: it holds only 7 gun records. "
                 "Nothing is shown or saved for this entry.");
  }
}

TEST_F(WeaponTableTest, ANumberBeyondAByteIsARangeErrorBeforeAnythingIsRead) {
  // No table at all: a read would report "File not found".
  for (const int number : {256, 1000, -1}) {
    EXPECT_THROW(FindWeaponRecord(Game(), kGunTable, number), RangeError) << number;
  }
}

TEST_F(WeaponTableTest, UnusableTablesReportTheirErrorAndStayAsTheyWere) {
  const tk::BuiltTable good = tk::build_gun_table({tk::GunRecordSpec{}}, tk::TableShape::kFlat);
  const std::size_t data = static_cast<std::size_t>(good.records[0]) + 8;
  struct Case {
    const char* what;
    tk::Bytes bytes;  // empty: no file
    int io_code;      // 0: a WeaponTableError
  };
  // Cutting at data + 30 leaves 30 of the 37 field bytes, so the read meets the end of the file.
  // In the last case 37 bytes could be read, but the DATA chunk holds only 20 and the rest belongs
  // to NEXT, so the table is at fault and not the file.
  const Case cases[] = {
      {"missing", {}, kIoFileNotFound},
      {"ends inside the fields", tk::truncated(good.bytes, data + 30), kIoReadBeyondEnd},
      {"record too short",
       tk::form("BLTS", {tk::chunk("DATA", tk::pattern_bytes(20, 1)),
                         tk::chunk("NEXT", tk::pattern_bytes(30, 2))}),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the table of the case before, so that "missing" really finds no file.
    std::filesystem::remove(Table());
    if (!c.bytes.empty()) Write(c.bytes);
    if (c.io_code) {
      try {
        FindWeaponRecord(Game(), kGunTable, 0);
        ADD_FAILURE() << "no error";
      } catch (const IoError& e) {
        EXPECT_EQ(e.code(), c.io_code);
      }
    } else {
      EXPECT_THROW(FindWeaponRecord(Game(), kGunTable, 0), WeaponTableError);
    }
    if (c.bytes.empty()) {
      EXPECT_FALSE(std::filesystem::exists(Table()));
    } else {
      EXPECT_EQ(tk::read_file(Table()), c.bytes);
    }
  }
  // A read-only table is read all the same (saving it is what is refused).
  Write(good.bytes);
  ::chmod(Table().c_str(), 0444);
  EXPECT_NO_THROW(FindWeaponRecord(Game(), kGunTable, 0));
  ::chmod(Table().c_str(), 0644);
}

}  // namespace
}  // namespace zkv
