// The pilot table pilots\pilots.iff and the pilot captions in misb.ini.
//
// The table is a 16-byte head ("FORM", the big-endian length of the rest, "PILT", the
// little-endian item count) followed by items: a 4-byte id, a big-endian length L and L bytes,
// with no pad byte. The record of pilot 0 lies at R = 24; that of pilot N >= 1 where the
// (N+1)-th step from item to item, starting at 16, ends. Its fifteen int32 values are at
// R + 20, R + 24, ..., R + 76.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/iff_builder.h"
#include "testkit/ini_writer.h"

namespace zkv::testkit {

using PilotValues = std::array<std::int32_t, 15>;

struct PilotItemSpec {
  std::string id = "PILO";
  std::uint32_t length = 80;  // data bytes; 80 holds a record at either place
};

struct PilotTableSpec {
  std::vector<PilotItemSpec> items;
  // Values of pilot N, written at R(N) + 20 when they lie inside the file.
  std::vector<PilotValues> pilots;
};

struct BuiltPilotTable {
  Bytes bytes;
  std::vector<std::int32_t> items;    // header offsets of the items
  std::vector<std::int32_t> records;  // R(N) for every pilot given
};

// R(N) as the pilot page finds it, over the items of `bytes`; -1 when the walk leaves the file.
std::int32_t pilot_record_offset(const Bytes& bytes, int pilot);

BuiltPilotTable build_pilot_table(const PilotTableSpec& plan);

// misb.ini: section ppilots, entry N-1 naming pilot N.
IniDocument misb_ini(const IniEntries& captions);

}  // namespace zkv::testkit
