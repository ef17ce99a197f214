// The pilot table pilots\pilots.iff: fifteen 32-bit values per pilot record,
// found by walking its items from offset 16 (id, big-endian length, data; only
// the low 16 bits of the length count and no pad byte is added). The values
// carry no names, only their places: kPilotFields, at R + 20 ... R + 76 of the
// record at R.
//
// Core API (no widgets), shared by the Pilots page and the command line:
//   - ListPilots(game): the pilots by number, with their record offsets and
//     captions;
//   - ReadPilotValues(table, R): the values of the record at R;
//   - ApplyFieldSettings(kPilotFields, values, {{"value_3", "12"}}, "pilot")
//     (record_fields.h): "field=text" changes through the page's checks;
//   - SavePilotValues(table, R, values): the page's save.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"
#include "gamefile/record_fields.h"

namespace zkv {

inline constexpr int kPilotValueCount = 15;

inline constexpr std::array<FieldRow, kPilotValueCount> kPilotFields = {{
    {"value_1", "Value 1", "Edit59", 20, FieldType::kInt32},
    {"value_2", "Value 2", "Edit60", 24, FieldType::kInt32},
    {"value_3", "Value 3", "Edit61", 28, FieldType::kInt32},
    {"value_4", "Value 4", "Edit62", 32, FieldType::kInt32},
    {"value_5", "Value 5", "Edit63", 36, FieldType::kInt32},
    {"value_6", "Value 6", "Edit64", 40, FieldType::kInt32},
    {"value_7", "Value 7", "Edit65", 44, FieldType::kInt32},
    {"value_8", "Value 8", "Edit66", 48, FieldType::kInt32},
    {"value_9", "Value 9", "Edit67", 52, FieldType::kInt32},
    {"value_10", "Value 10", "Edit68", 56, FieldType::kInt32},
    {"value_11", "Value 11", "Edit69", 60, FieldType::kInt32},
    {"value_12", "Value 12", "Edit70", 64, FieldType::kInt32},
    {"value_13", "Value 13", "Edit71", 68, FieldType::kInt32},
    {"value_14", "Value 14", "Edit72", 72, FieldType::kInt32},
    {"value_15", "Value 15", "Edit73", 76, FieldType::kInt32},
}};

// The bytes from R that a record needs.
inline constexpr std::int32_t kPilotRecordSize = FieldsEnd(kPilotFields);

using PilotValues = FieldValues<kPilotValueCount>;

// pilots\pilots.iff and misb.ini of the game.
std::string PilotTablePath(const GameDir& game);
inline constexpr const char* kPilotTableFile = "pilots\\pilots.iff";
std::string MisbPath(const GameDir& game);

// R(N): 24 for N <= 0; otherwise where the (N+1)-th step from item to item,
// starting at 16, ends. IoError when the walk leaves the file.
std::int32_t PilotRecordOffset(const std::string& table, std::int32_t pilot);

// R(0), R(1), ... of the table's bytes, for every pilot whose record lies
// wholly inside them (the walk goes forward, so the first one that does not
// ends the list).
std::vector<std::int32_t> PilotRecordOffsets(std::span<const std::uint8_t> table);

struct PilotEntry {
  std::int32_t number = 0;
  std::int32_t record = 0;  // R
  std::string caption;      // "key=value" of misb.ini, empty without one
};
// The pilots of the game's table, by number (PilotRecordOffsets), with their
// captions when misb.ini names them. IoError when the table is missing.
std::vector<PilotEntry> ListPilots(const GameDir& game);

// The values at R + 20, R + 24, ..., R + 76.
PilotValues ReadPilotValues(const std::string& table, std::int32_t record);

// Writes the values at R + 20 ... R + 76 as the Pilots page saves them: the
// values are checked against their rows (FieldError) and the record must lie
// inside the table; then the whole table is replaced by a copy in which only
// these 60 bytes differ, checked before it lands (the same pilot records are
// found in it and the values read back). On any failure the table is
// unchanged; a read-only table fails with code 5.
void SavePilotValues(const std::string& table, std::int32_t record, const PilotValues& values);

// The caption of pilot N: entry N - 1 of misb.ini's section ppilots as
// key + "=" + value; ListError when there is no such entry.
std::string PilotCaption(const IniFile& misb, std::int32_t pilot);

}  // namespace zkv
