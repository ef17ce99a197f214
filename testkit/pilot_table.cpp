/*
 * Builds a pilot table in two passes: the items go in first, filled with pattern bytes, then each
 * pilot's values overwrite the pattern where the walk over those items places its record.
 */
#include "testkit/pilot_table.h"

namespace zkv::testkit {

std::int32_t pilot_record_offset(const Bytes& bytes, int pilot) {
  if (pilot <= 0) return 24;
  std::int32_t at = 16;
  // Pilot N takes N + 1 steps: with 80-byte items pilot 1 goes 16, 104, 192. Only the low 16 bits
  // of each length count.
  for (int step = 0; step <= pilot; ++step) {
    if (static_cast<std::size_t>(at) + 8 > bytes.size()) return -1;
    at += 8 + be16_at(bytes, static_cast<std::size_t>(at) + 6);
  }
  return at;
}

BuiltPilotTable build_pilot_table(const PilotTableSpec& plan) {
  BuiltPilotTable t;
  Bytes& b = t.bytes;
  append_text(b, "FORM");
  append_be32(b, 0);
  append_text(b, "PILT");
  append_le32(b, static_cast<std::uint32_t>(plan.items.size()));
  std::uint8_t seed = 0xD0;
  for (const PilotItemSpec& item : plan.items) {
    t.items.push_back(static_cast<std::int32_t>(b.size()));
    append_text(b, item.id);
    append_be32(b, item.length);
    append_bytes(b, pattern_bytes(item.length, seed++));
  }
  set_be32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
  for (std::size_t n = 0; n < plan.pilots.size(); ++n) {
    std::int32_t r = pilot_record_offset(b, static_cast<int>(n));
    t.records.push_back(r);
    // The walk checks headers only, so its end may lie at or past the file's end; such a pilot
    // keeps its offset but gets no values.
    if (r < 0 || static_cast<std::size_t>(r) + 80 > b.size()) continue;
    for (std::size_t i = 0; i < 15; ++i) {
      set_le32(b, static_cast<std::size_t>(r) + 20 + 4 * i,
               static_cast<std::uint32_t>(plan.pilots[n][i]));
    }
  }
  return t;
}

IniDocument misb_ini(const IniEntries& captions) { return {{"ppilots", captions}}; }

}  // namespace zkv::testkit
