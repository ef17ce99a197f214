// The pilot table pilots\pilots.iff: fifteen 32-bit values per pilot record,
// found by walking its items from offset 16 (id, big-endian length, data; only
// the low 16 bits of the length count and no pad byte is added).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gamefile/ini_file.h"

namespace zkv {

inline constexpr int kPilotValueCount = 15;
using PilotValues = std::array<std::int32_t, kPilotValueCount>;

// R(N): 24 for N <= 0; otherwise where the (N+1)-th step from item to item,
// starting at 16, ends.
std::int32_t PilotRecordOffset(const std::string& table, std::int32_t pilot);

// The values at R + 20, R + 24, ..., R + 76.
PilotValues ReadPilotValues(const std::string& table, std::int32_t record);
// All fifteen values in one replacement of the table; a record that does not
// lie inside the table is refused and nothing is written.
void WritePilotValues(const std::string& table, std::int32_t record, const PilotValues& values);

// The caption of pilot N: entry N - 1 of misb.ini's section ppilots as
// key + "=" + value; ListError when there is no such entry.
std::string PilotCaption(const IniFile& misb, std::int32_t pilot);

}  // namespace zkv
