// The field tables every page, the batch and the command line take their
// fields from: command-line names are unique snake_case words, every row has
// its own control, and no two rows share a byte (the flags of one word aside).
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <span>
#include <string>

#include "gamefile/record_fields.h"
#include "models/hardpoint_tables.h"
#include "ships/ship_values.h"
#include "tools/pilot_table.h"
#include "weapons/gun_table.h"
#include "weapons/missile_table.h"

namespace zkv {
namespace {

const std::regex kSnakeCase("[a-z][a-z0-9]*(_[a-z0-9]+)*");

TEST(FieldTablesTest, NamesAndControlsAreUniqueAndRowsDoNotOverlap) {
  struct Table {
    const char* kind;
    std::span<const FieldRow> rows;
    std::int32_t record_size;  // what the reader reads for a record
  };
  const Table tables[] = {
      {"gun", kGunFields, kGunTable.fields_size},
      {"missile", kMissileFields, kMissileTable.fields_size},
      {"pilot", kPilotFields, kPilotRecordSize},
      {"hardpoint", kHardpointFields, 56},
      {"flame", kFlameFields, 28},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.kind);
    std::set<std::string> names, controls, labels;
    std::vector<int> owner(static_cast<std::size_t>(t.record_size), -1);
    std::uint16_t flag_masks = 0;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
      const FieldRow& row = t.rows[i];
      EXPECT_TRUE(std::regex_match(row.name, kSnakeCase)) << row.name;
      EXPECT_TRUE(names.insert(row.name).second) << row.name;
      EXPECT_TRUE(controls.insert(row.control).second) << row.control;
      EXPECT_TRUE(labels.insert(row.label).second) << row.label;
      ASSERT_LE(row.offset + FieldWidth(row), t.record_size) << row.name;
      if (row.type == FieldType::kFlag) {
        EXPECT_EQ(flag_masks & row.mask, 0) << row.name;  // one row per bit
        flag_masks = static_cast<std::uint16_t>(flag_masks | row.mask);
      }
      for (std::int32_t b = row.offset; b < row.offset + FieldWidth(row); ++b) {
        int& first = owner[static_cast<std::size_t>(b)];
        const bool same_word = first >= 0 && row.type == FieldType::kFlag &&
                               t.rows[static_cast<std::size_t>(first)].type == FieldType::kFlag &&
                               t.rows[static_cast<std::size_t>(first)].offset == row.offset;
        EXPECT_TRUE(first < 0 || same_word) << row.name << " shares byte " << b;
        if (first < 0) first = static_cast<int>(i);
      }
    }
  }
  EXPECT_EQ(kGunTable.fields_size, 37);
  EXPECT_EQ(kMissileTable.fields_size, 93);
}

TEST(FieldTablesTest, ShipValueRowsHaveUniqueNamesAndEdits) {
  std::set<std::string> names, controls, labels;
  for (const ShipValueField& row : kShipValueFields) {
    EXPECT_TRUE(std::regex_match(row.name, kSnakeCase)) << row.name;
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_TRUE(controls.insert(row.control).second) << row.control;
    EXPECT_TRUE(labels.insert(row.label).second) << row.label;
  }
}

}  // namespace
}  // namespace zkv
