// The Mesh page's tables: the hardpoints of a mesh file and the engine flames
// of a ship file, walked, saved back and walked again. A save writes only
// inside the chunks of the entries and keeps the file's size.
#include <utility>
#include <vector>

#include "fuzz/harness.h"
#include "models/hardpoint_tables.h"

namespace zkv::fuzz {

namespace {

std::uint32_t LengthAt(const Bytes& bytes, std::int32_t header) {
  std::uint32_t length = 0;
  for (int i = 4; i < 8; ++i) {
    const auto at = static_cast<std::size_t>(header) + static_cast<std::size_t>(i);
    length = (length << 8) | (at < bytes.size() ? bytes[at] : 0u);
  }
  return length;
}

// Every byte that differs lies in the data of one of the chunks.
void RequireChangesInside(const Bytes& before, const Bytes& after,
                          const std::vector<std::int32_t>& chunks, const char* what) {
  Require(after.size() == before.size(), std::string("saving the ") + what + " changed the size");
  std::vector<std::pair<std::int64_t, std::int64_t>> inside;
  for (const std::int32_t header : chunks) {
    inside.emplace_back(std::int64_t{header} + 8,
                        std::int64_t{header} + 8 + LengthAt(before, header));
  }
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    bool allowed = false;
    for (const auto& [begin, end] : inside) {
      allowed =
          allowed || (static_cast<std::int64_t>(i) >= begin && static_cast<std::int64_t>(i) < end);
    }
    Require(allowed, [&] {
      return std::string("saving the ") + what + " changed byte " + std::to_string(i) +
             ", which lies in none of their chunks";
    });
  }
}

}  // namespace

ZKV_FUZZ_TARGET(hardpoint_table) {
  static const std::string file = MemoryGame().Path("mesh\\downloaded_mesh.iff");
  Memory().Put(file, input.Rest());
  const Bytes before = *Memory().Find(file);
  TMesh table;
  if (!ReadHardpointTable(file, table)) return;
  std::vector<std::int32_t> chunks;
  for (HardpointEntry& entry : table.Entries) {
    chunks.push_back(entry.ChunkOffset);
    HardpointLine(entry);
    entry.Position[0] ^= 1;  // a change, as the page makes one
  }
  try {
    SaveHardpointTable(file, table);
  } catch (const Error&) {
    Require(*Memory().Find(file) == before, "a refused hardpoint save changed the mesh");
    throw;
  }
  RequireChangesInside(before, *Memory().Find(file), chunks, "hardpoints");
  TMesh again;
  Require(ReadHardpointTable(file, again) && again.Entries.size() == table.Entries.size(),
          "the saved mesh has other hardpoints");
}

ZKV_FUZZ_TARGET(flame_table) {
  static const std::string file = MemoryGame().Path("Ships\\downloaded_ship.iff");
  Memory().Put(file, input.Rest());
  const Bytes before = *Memory().Find(file);
  FlameTable table;
  if (!ReadFlameTable(file, table)) return;
  std::vector<std::int32_t> chunks;
  for (std::size_t i = 0; i < table.Entries.size(); ++i) {
    chunks.push_back(table.Entries[i].ChunkOffset);
    FlameLine(i, table.Entries[i]);
    table.Entries[i].Position[2] ^= 2;
  }
  try {
    SaveFlameTable(file, table);
  } catch (const Error&) {
    Require(*Memory().Find(file) == before, "a refused flame save changed the ship");
    throw;
  }
  RequireChangesInside(before, *Memory().Find(file), chunks, "engine flames");
  FlameTable again;
  Require(ReadFlameTable(file, again) && again.Entries.size() == table.Entries.size(),
          "the saved ship has other engine flames");
}

}  // namespace zkv::fuzz
