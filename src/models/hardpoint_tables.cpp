#include "models/hardpoint_tables.h"

#include <algorithm>
#include <cstring>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/iff_reader.h"
#include "gamefile/numbers.h"
#include "gamefile/patch_file.h"
#include "ships/ship_file.h"

namespace zkv {

namespace {

// Positions of the values, from the chunk's header.
constexpr std::int32_t kHardX = 20, kHardY = 36, kHardZ = 52, kHardName = 56;
constexpr std::int32_t kConeX = 16, kConeY = 20, kConeZ = 24;  // + NameExtra
// How far before the FORM's end the walks stop stepping.
constexpr std::int32_t kHardWalkMargin = 80, kConeWalkMargin = 32;

std::int32_t Offset32(std::int64_t value) {
  return static_cast<std::int32_t>(CheckRange(value, 0, 0x7FFFFFFF));
}

std::int32_t ShownPosition(const std::string& file, std::int64_t offset) {
  float value = 0;
  ReadFloatAt(file, Offset32(offset), value, 0);
  return static_cast<std::int32_t>(
      CheckRange(RoundHalfEven(static_cast<long double>(value) * 100.0L), INT32_MIN, INT32_MAX));
}

float StoredPosition(std::int32_t shown) { return StoreSingle(shown, 0.01L); }

// The three singles of a position as one patch each.
void AddPosition(std::vector<BytePatch>& patches, std::int64_t x, std::int64_t y, std::int64_t z,
                 const Coords& position) {
  const std::int64_t at[] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    const float single = StoredPosition(position[static_cast<std::size_t>(i)]);
    Bytes bytes(4);
    std::memcpy(bytes.data(), &single, 4);  // little-endian, as the files are
    patches.push_back({at[i], std::move(bytes)});
  }
}

// The low 16 bits of the big-endian length field at offset.
std::int32_t LowLength(const std::string& file, std::int32_t length_offset) {
  return ReadByteAt(file, length_offset + 2) * 256 + ReadByteAt(file, length_offset + 3);
}

// The size the walk steps over: the length field's last byte, made even.
std::int32_t StepLength(const std::string& file, std::int32_t chunk) {
  std::int32_t n = ReadByteAt(file, chunk + 7);
  if (n % 2 != 0) ++n;
  return n + 8;
}

// The header offset of the first FORM of the type, or -1.
std::int32_t FindForm(const std::string& file, const char* type) {
  IffHandle handle(file);
  IffRewind(handle);
  return IffFindForm(handle, type);
}

// Whether a chunk of the id starts at chunk, inside the FORM (whose end the
// low 16 bits of its length give). The walk ends at anything else, so that a
// long last name or a foreign chunk is never read as an entry.
bool ChunkAt(const std::string& file, std::int64_t chunk, std::int64_t form_end, const char* id) {
  if (chunk + 8 > form_end) return false;
  std::uint8_t header[4] = {};
  if (ReadBytesAt(file, Offset32(chunk), header, 4) < 4) return false;
  return std::equal(header, header + 4, id);
}

std::string At(std::int64_t offset) { return "offset 0x" + HexOffset(offset); }

// The header of the chunk an entry was read from, as it is now.
struct ChunkHeader {
  bool complete = false;
  std::string id;
  std::int64_t length = 0;
};

ChunkHeader ReadHeader(const std::string& file, std::int32_t chunk) {
  std::uint8_t b[8] = {};
  ChunkHeader h;
  h.complete = ReadBytesAt(file, chunk, b, 8) == 8;
  h.id.assign(reinterpret_cast<const char*>(b), 4);
  h.length = (std::int64_t{b[4]} << 24) | (b[5] << 16) | (b[6] << 8) | b[7];
  return h;
}

// Checks that the 12 position bytes [first, first + 4) .. [last, last + 4)
// lie inside the chunk and the file; returns why not, or "".
std::string PositionProblem(const ChunkHeader& h, std::int64_t chunk, std::int64_t first,
                            std::int64_t last, std::int64_t file_size, const char* id) {
  if (!h.complete || h.id != id) return "there is no " + std::string(id) + " chunk at " + At(chunk);
  if (last + 4 > file_size)
    return "its position at " + At(first) + " lies beyond the end of the file";
  if (first < chunk + 8 || last + 4 > chunk + 8 + h.length) {
    return "its position at " + At(first) + " lies outside its " + id + " chunk at " + At(chunk);
  }
  return {};
}

[[noreturn]] void RefuseSave(const std::string& what, const std::string& file,
                             const std::string& reason) {
  throw Error("Cannot save the " + what + " into " + file + ": " + reason +
              ". Nothing was written.");
}

std::string CoordsText(const Coords& c) {
  return " (" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) +
         ")";
}

}  // namespace

MeshPageFiles MeshPageFilesFor(const GameDir& game, const IniFile& info, const IniFile& switches,
                               const std::string& ship_name) {
  MeshPageFiles files;
  files.MeshFile = game.Path("mesh\\" + info.ReadString("mesh", ship_name, ""));
  const std::string key = switches.ReadString("swships", ship_name, "");
  files.ShipFileName = info.ReadString("ships", key, "");
  files.ShipFile = ShipFilePath(game, files.ShipFileName);
  return files;
}

bool ReadHardpointTable(const std::string& mesh_file, TMesh& table) {
  table = TMesh{};
  const std::int32_t form = FindForm(mesh_file, "HARD");
  if (form < 0) return false;
  TMesh t;
  t.FormLengthOffset = form + 4;
  t.FormLength = LowLength(mesh_file, t.FormLengthOffset);
  const std::int64_t form_end = std::int64_t{t.FormLengthOffset} + 4 + t.FormLength;
  const std::int64_t walk_end = std::int64_t{t.FormLengthOffset} + t.FormLength - kHardWalkMargin;

  std::int64_t h = std::int64_t{t.FormLengthOffset} + 8;
  while (ChunkAt(mesh_file, h, form_end, "HARD")) {
    if (t.Entries.size() == kTableCapacity) {
      t.Notice = "The mesh file " + mesh_file + " has more than " + std::to_string(kTableCapacity) +
                 " hardpoints; only the first " + std::to_string(kTableCapacity) +
                 " are shown and saved.";
      break;
    }
    HardpointEntry entry;
    entry.ChunkOffset = Offset32(h);
    entry.Position = {ShownPosition(mesh_file, h + kHardX), ShownPosition(mesh_file, h + kHardY),
                      ShownPosition(mesh_file, h + kHardZ)};
    ReadStringAt(mesh_file, Offset32(h + kHardName), entry.Name);
    t.Entries.push_back(std::move(entry));
    if (h >= walk_end) break;
    h += StepLength(mesh_file, t.Entries.back().ChunkOffset);
  }
  table = std::move(t);
  return true;
}

bool ReadFlameTable(const std::string& ship_file, FlameTable& table) {
  table = FlameTable{};
  const std::int32_t form = FindForm(ship_file, "CONS");
  if (!Present(form)) return false;
  FlameTable t;
  t.FormLengthOffset = form + 4;
  t.FormLength = LowLength(ship_file, t.FormLengthOffset);
  const std::int64_t form_end = std::int64_t{t.FormLengthOffset} + 4 + t.FormLength;
  const std::int64_t walk_end = std::int64_t{t.FormLengthOffset} + t.FormLength - kConeWalkMargin;

  std::int64_t h = std::int64_t{t.FormLengthOffset} + 8;
  while (ChunkAt(ship_file, h, form_end, "CONE")) {
    if (t.Entries.size() == kTableCapacity) {
      t.Notice = "The ship file " + ship_file + " has more than " + std::to_string(kTableCapacity) +
                 " engine flames; only the first " + std::to_string(kTableCapacity) +
                 " are shown and saved.";
      break;
    }
    const std::int32_t length = ReadByteAt(ship_file, Offset32(h + 7));
    if (length < kMinConeLength) {
      t.Notice = "Engine flame " + std::to_string(t.Entries.size()) + " of " + ship_file +
                 " (the CONE chunk at " + At(h) +
                 ") is too short to hold a position: its length is " + std::to_string(length) +
                 ", at least " + std::to_string(kMinConeLength) +
                 " is needed. It and the flames behind it are not shown and cannot be saved.";
      break;
    }
    FlameEntry entry;
    entry.ChunkOffset = Offset32(h);
    entry.NameExtra = static_cast<std::uint8_t>(length - kMinConeLength);
    const std::int64_t d = entry.NameExtra;
    entry.Position = {ShownPosition(ship_file, h + kConeX + d),
                      ShownPosition(ship_file, h + kConeY + d),
                      ShownPosition(ship_file, h + kConeZ + d)};
    t.Entries.push_back(entry);
    if (h >= walk_end) break;
    h += StepLength(ship_file, entry.ChunkOffset);
  }
  table = std::move(t);
  return true;
}

void SaveHardpointTable(const std::string& mesh_file, const TMesh& table) {
  if (table.Entries.empty()) return;
  const std::int64_t size = FileSize(mesh_file);
  for (const HardpointEntry& e : table.Entries) {
    const std::int64_t h = e.ChunkOffset;
    const std::string problem = PositionProblem(ReadHeader(mesh_file, e.ChunkOffset), h, h + kHardX,
                                                h + kHardZ, size, "HARD");
    if (!problem.empty())
      RefuseSave("hardpoints", mesh_file, "hardpoint \"" + e.Name + "\": " + problem);
  }
  std::vector<BytePatch> patches;
  for (const HardpointEntry& e : table.Entries) {
    const std::int64_t h = e.ChunkOffset;
    AddPosition(patches, h + kHardX, h + kHardY, h + kHardZ, e.Position);
  }
  PatchFile(mesh_file, patches, NoContentCheck);
}

void SaveFlameTable(const std::string& ship_file, const FlameTable& table) {
  if (table.Entries.empty()) return;
  const std::int64_t size = FileSize(ship_file);
  for (std::size_t i = 0; i < table.Entries.size(); ++i) {
    const FlameEntry& e = table.Entries[i];
    const std::int64_t h = e.ChunkOffset;
    const std::int64_t d = e.NameExtra;
    const ChunkHeader header = ReadHeader(ship_file, e.ChunkOffset);
    std::string problem = PositionProblem(header, h, h + kConeX + d, h + kConeZ + d, size, "CONE");
    if (problem.empty() && (header.length & 0xFF) != d + kMinConeLength) {
      problem = "the CONE chunk at " + At(h) + " has changed its length";
    }
    if (!problem.empty()) {
      RefuseSave("engine flames", ship_file, "flame " + std::to_string(i) + ": " + problem);
    }
  }
  std::vector<BytePatch> patches;
  for (const FlameEntry& e : table.Entries) {
    const std::int64_t h = static_cast<std::int64_t>(e.ChunkOffset) + e.NameExtra;
    AddPosition(patches, h + kConeX, h + kConeY, h + kConeZ, e.Position);
  }
  PatchFile(ship_file, patches, NoContentCheck);
}

std::string HardpointLine(const HardpointEntry& entry) {
  return entry.Name + CoordsText(entry.Position);
}

std::string FlameLine(std::size_t index, const FlameEntry& entry) {
  return "Flame " + std::to_string(index) + CoordsText(entry.Position);
}

}  // namespace zkv
