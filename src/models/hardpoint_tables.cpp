#include "models/hardpoint_tables.h"

#include <algorithm>

#include "gamefile/byte_order.h"
#include "gamefile/checked_save.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/iff_reader.h"
#include "gamefile/numbers.h"
#include "ships/catalogue.h"
#include "ships/ship_check.h"
#include "ships/ship_file.h"

namespace zkv {

namespace {

// The name of a hardpoint, from its chunk's header.
constexpr std::int32_t kHardName = 56;
// The bytes from an entry's base that hold its position.
constexpr std::int32_t kHardBytes = FieldsEnd(kHardpointFields);
constexpr std::int32_t kConeBytes = FieldsEnd(kFlameFields);
// How far before the FORM's end the walks stop stepping.
constexpr std::int32_t kHardWalkMargin = 80, kConeWalkMargin = 32;

std::int32_t Offset32(std::int64_t value) {
  return static_cast<std::int32_t>(CheckRange(value, 0, 0x7FFFFFFF));
}

// The position of the entry whose rows start at base, as the page shows it.
Coords ShownPosition(const std::string& file, std::span<const FieldRow, 3> rows, std::int64_t base,
                     std::int32_t size) {
  Bytes bytes(static_cast<std::size_t>(size));
  if (ReadBytesAt(file, Offset32(base), bytes, size) < size) {
    throw IoError(kIoReadBeyondEnd, file);
  }
  Coords position{};
  ReadFields(rows, bytes, position);
  for (std::int64_t& value : position) value = CheckRange(value, INT32_MIN, INT32_MAX);
  return position;
}

// The low 16 bits of the big-endian length field at offset.
std::int32_t LowLength(const std::string& file, std::int32_t length_offset) {
  return IffLengthLowWordAt(file, length_offset - kIffLengthField);
}

// The size the walk steps over: the length field's last byte, made even.
std::int32_t StepLength(const std::string& file, std::int32_t chunk) {
  std::int32_t n = ReadByteAt(file, chunk + kIffChunkHeader - 1);
  if (n % 2 != 0) ++n;
  return n + kIffChunkHeader;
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

// The table of the chunks of the id that the walk meets in the FORM whose
// header is at form. read(h, table) reads the entry whose chunk header is at h
// into the table, or gives the table its Notice and returns false to end the
// walk there. A full table ends it with a notice on the file (file_kind, e.g.
// "The mesh file ") and its entries (e.g. " hardpoints").
template <class Table, class ReadEntry>
Table WalkTable(const std::string& file, std::int32_t form, const char* id,
                std::int32_t walk_margin, const char* file_kind, const char* entries,
                ReadEntry read) {
  Table t;
  t.FormLengthOffset = form + kIffLengthField;
  t.FormLength = LowLength(file, t.FormLengthOffset);
  const std::int64_t form_end = std::int64_t{t.FormLengthOffset} + 4 + t.FormLength;
  const std::int64_t walk_end = std::int64_t{t.FormLengthOffset} + t.FormLength - walk_margin;

  std::int64_t h = std::int64_t{t.FormLengthOffset} + 8;
  while (ChunkAt(file, h, form_end, id)) {
    if (t.Entries.size() == kTableCapacity) {
      t.Notice = file_kind + file + " has more than " + std::to_string(kTableCapacity) + entries +
                 "; only the first " + std::to_string(kTableCapacity) + " are shown and saved.";
      break;
    }
    if (!read(h, t)) break;
    if (h >= walk_end) break;
    h += StepLength(file, t.Entries.back().ChunkOffset);
  }
  return t;
}

// Whether read finds in file the entries of table again: as many, at the same
// chunks, and each the same by same(found, entry).
template <class Table, class Same>
bool FoundAgain(const std::string& file, bool (*read)(const std::string&, Table&),
                const Table& table, Same same) {
  Table again;
  if (!read(file, again) || again.Entries.size() != table.Entries.size()) return false;
  for (std::size_t i = 0; i < table.Entries.size(); ++i) {
    if (again.Entries[i].ChunkOffset != table.Entries[i].ChunkOffset ||
        !same(again.Entries[i], table.Entries[i])) {
      return false;
    }
  }
  return true;
}

// The header of the chunk an entry was read from, as it is now.
struct ChunkHeader {
  bool complete = false;
  std::string id;
  std::int64_t length = 0;
};

ChunkHeader HeaderAt(const Bytes& file, std::int32_t chunk) {
  ChunkHeader h;
  const auto at = static_cast<std::size_t>(chunk);
  h.complete = chunk >= 0 && at + kIffChunkHeader <= file.size();
  if (!h.complete) return h;
  h.id.assign(reinterpret_cast<const char*>(file.data() + at), 4);
  h.length = LoadBe32(file.data() + at + kIffLengthField);
  return h;
}

std::span<std::uint8_t> BytesFrom(Bytes& file, std::int64_t base, std::int32_t size) {
  return std::span<std::uint8_t>(file).subspan(static_cast<std::size_t>(base),
                                               static_cast<std::size_t>(size));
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

std::string CoordsText(const Coords& c) {
  return " (" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) +
         ")";
}

}  // namespace

MeshPageFiles MeshPageFilesFor(const GameDir& game, const IniFile& info, const IniFile& switches,
                               const std::string& ship_name) {
  MeshPageFiles files;
  files.MeshFile = game.Path("mesh\\" + CatalogueMesh(info, ship_name));
  files.ShipFileName = CatalogueShipFile(info, MappedShip(switches, ship_name, ship_name));
  files.ShipFile = ShipFilePath(game, files.ShipFileName);
  return files;
}

bool ReadHardpointTable(const std::string& mesh_file, TMesh& table) {
  table = TMesh{};
  const std::int32_t form = FindForm(mesh_file, "HARD");
  if (form < 0) return false;
  const auto read = [&](std::int64_t h, TMesh& t) {
    HardpointEntry entry;
    entry.ChunkOffset = Offset32(h);
    entry.Position = ShownPosition(mesh_file, kHardpointFields, h, kHardBytes);
    ReadStringAt(mesh_file, Offset32(h + kHardName), entry.Name);
    t.Entries.push_back(std::move(entry));
    return true;
  };
  table = WalkTable<TMesh>(mesh_file, form, "HARD", kHardWalkMargin, "The mesh file ",
                           " hardpoints", read);
  return true;
}

bool ReadFlameTable(const std::string& ship_file, FlameTable& table) {
  table = FlameTable{};
  const std::int32_t form = FindForm(ship_file, "CONS");
  if (!Present(form)) return false;
  const auto read = [&](std::int64_t h, FlameTable& t) {
    const std::int32_t length = ReadByteAt(ship_file, Offset32(h + 7));
    if (length < kMinConeLength) {
      t.Notice = "Engine flame " + std::to_string(t.Entries.size()) + " of " + ship_file +
                 " (the CONE chunk at " + At(h) +
                 ") is too short to hold a position: its length is " + std::to_string(length) +
                 ", at least " + std::to_string(kMinConeLength) +
                 " is needed. It and the flames behind it are not shown and cannot be saved.";
      return false;
    }
    FlameEntry entry;
    entry.ChunkOffset = Offset32(h);
    entry.NameExtra = static_cast<std::uint8_t>(length - kMinConeLength);
    const std::int64_t d = entry.NameExtra;
    entry.Position = ShownPosition(ship_file, kFlameFields, h + d, kConeBytes);
    t.Entries.push_back(entry);
    return true;
  };
  table = WalkTable<FlameTable>(ship_file, form, "CONE", kConeWalkMargin, "The ship file ",
                                " engine flames", read);
  return true;
}

void SaveHardpointTable(const std::string& mesh_file, const TMesh& table) {
  if (table.Entries.empty()) return;
  const Bytes old_bytes = ReadWholeFile(mesh_file);
  const auto size = static_cast<std::int64_t>(old_bytes.size());
  const std::string what = "the hardpoints into " + mesh_file;
  const auto last = [](std::span<const FieldRow> rows) { return rows.back().offset; };
  for (const HardpointEntry& e : table.Entries) {
    const std::int64_t h = e.ChunkOffset;
    const std::string problem =
        PositionProblem(HeaderAt(old_bytes, e.ChunkOffset), h, h + kHardpointFields[0].offset,
                        h + last(kHardpointFields), size, "HARD");
    if (!problem.empty()) RefuseSave(what, "hardpoint \"" + e.Name + "\": " + problem);
  }
  Bytes new_bytes = old_bytes;
  for (const HardpointEntry& e : table.Entries) {
    WriteFields(kHardpointFields, e.Position, BytesFrom(new_bytes, e.ChunkOffset, kHardBytes));
  }
  SaveWholeFile(mesh_file, old_bytes, new_bytes, [&](const std::string& new_file) {
    const auto same = [](const HardpointEntry& a, const HardpointEntry& b) {
      return a.Name == b.Name;
    };
    if (!FoundAgain(new_file, ReadHardpointTable, table, same))
      RefuseSave(what, "the hardpoints would not be found again as they were");
  });
}

void SaveFlameTable(const std::string& ship_file, const FlameTable& table) {
  if (table.Entries.empty()) return;
  const Bytes old_bytes = ReadWholeFile(ship_file);
  const auto size = static_cast<std::int64_t>(old_bytes.size());
  const std::string what = "the engine flames into " + ship_file;
  for (std::size_t i = 0; i < table.Entries.size(); ++i) {
    const FlameEntry& e = table.Entries[i];
    const std::int64_t h = e.ChunkOffset;
    const std::int64_t base = h + e.NameExtra;
    const ChunkHeader header = HeaderAt(old_bytes, e.ChunkOffset);
    std::string problem = PositionProblem(header, h, base + kFlameFields[0].offset,
                                          base + kFlameFields[2].offset, size, "CONE");
    if (problem.empty() && (header.length & 0xFF) != e.NameExtra + kMinConeLength) {
      problem = "the CONE chunk at " + At(h) + " has changed its length";
    }
    if (!problem.empty()) RefuseSave(what, "flame " + std::to_string(i) + ": " + problem);
  }
  Bytes new_bytes = old_bytes;
  for (const FlameEntry& e : table.Entries) {
    WriteFields(kFlameFields, e.Position,
                BytesFrom(new_bytes, std::int64_t{e.ChunkOffset} + e.NameExtra, kConeBytes));
  }
  SaveWholeFile(ship_file, old_bytes, new_bytes, [&](const std::string& new_file) {
    // A ship file: it passes the check of every new ship file too.
    CheckShipFile(new_file, {ship_file, std::nullopt, ShipFileTrailer(old_bytes)});
    const auto same = [](const FlameEntry& a, const FlameEntry& b) {
      return a.NameExtra == b.NameExtra;
    };
    if (!FoundAgain(new_file, ReadFlameTable, table, same))
      RefuseSave(what, "the engine flames would not be found again as they were");
  });
}

std::string HardpointLine(const HardpointEntry& entry) {
  return entry.Name + CoordsText(entry.Position);
}

std::string FlameLine(std::size_t index, const FlameEntry& entry) {
  return "Flame " + std::to_string(index) + CoordsText(entry.Position);
}

}  // namespace zkv
