// The Mesh page's tables: where the hardpoints of a mesh file (the chunks of
// its FORM "HARD") and the engine flames of a ship file (the CONE chunks of its
// FORM "CONS") lie, and where they stand, in whole hundredths of a model unit
// (a stored 1.5 is 150). Saving writes every position back as its number
// times 0.01; no chunk and no length changes, and the saved file differs from
// the old one only in the bytes of the positions.
//
// Core API (no widgets), shared by the Mesh page and the command line:
//   - the ships of the page, in its order: BuildShipLists(...).meshes
//     (ship_lists.h); MeshPageFilesFor gives a ship's mesh and ship file;
//   - ReadHardpointTable(mesh file) and ReadFlameTable(ship file): the
//     entries, their Position as the page shows it (kHardpointFields,
//     kFlameFields);
//   - ApplyFieldSettings(kHardpointFields, entry.Position, {{"x", "150"}},
//     "hardpoint") (record_fields.h): "field=text" changes through the page's
//     checks;
//   - SaveHardpointTable, SaveFlameTable: the page's saves.
//
// The walks locate the FORM with the IFF reader and then step from chunk to
// chunk by the last byte of each length field alone (hardpoint and flame
// chunks are shorter than 256 bytes), stopping 80 (hardpoints) or 32 (flames)
// bytes before the end that the low 16 bits of the FORM's length give.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"
#include "gamefile/record_fields.h"

namespace zkv {

// Entries per table; a FORM with more chunks shows only the first ones.
inline constexpr std::size_t kTableCapacity = 256;
// A CONE chunk holds at least an 8-byte name field and three singles.
inline constexpr std::int32_t kMinConeLength = 20;

// The position of a hardpoint, from its HARD chunk's header, and of a flame,
// from its CONE chunk's header + NameExtra; shown in hundredths.
inline constexpr std::array<FieldRow, 3> kHardpointFields = {{
    {"x", "Hardpoint X", "Edit50", 20, FieldType::kSingle, kHundredths, "1/100"},
    {"y", "Hardpoint Y", "Edit51", 36, FieldType::kSingle, kHundredths, "1/100"},
    {"z", "Hardpoint Z", "Edit52", 52, FieldType::kSingle, kHundredths, "1/100"},
}};
inline constexpr std::array<FieldRow, 3> kFlameFields = {{
    {"x", "Flame X", "Edit53", 16, FieldType::kSingle, kHundredths, "1/100"},
    {"y", "Flame Y", "Edit54", 20, FieldType::kSingle, kHundredths, "1/100"},
    {"z", "Flame Z", "Edit55", 24, FieldType::kSingle, kHundredths, "1/100"},
}};

using Coords = FieldValues<3>;  // X, Y, Z in hundredths, each within 32 bits

struct HardpointEntry {
  std::int32_t ChunkOffset = -1;  // header of its HARD chunk
  std::string Name;
  Coords Position{};
};

// TMesh: the hardpoints of one mesh file, in file order.
struct TMesh {
  std::int32_t FormLengthOffset = -1;   // FORM "HARD" header + 4
  std::int32_t FormLength = 0;          // low 16 bits of that length
  std::vector<HardpointEntry> Entries;  // at most kTableCapacity
  // Why the walk stopped early (more chunks than the table holds); empty
  // when it read the whole FORM.
  std::string Notice;
};

struct FlameEntry {
  std::int32_t ChunkOffset = -1;  // header of its CONE chunk
  std::uint8_t NameExtra = 0;     // its length - 20: how far the name field exceeds 8 bytes
  Coords Position{};
};

// FlameTable: the engine flames of one ship file, in file order.
struct FlameTable {
  std::int32_t FormLengthOffset = -1;  // FORM "CONS" header + 4; -1 when there is none
  std::int32_t FormLength = 0;
  std::vector<FlameEntry> Entries;  // at most kTableCapacity
  // Why the walk stopped early (a full table, or a CONE chunk too short to
  // hold a position, which is neither read nor written); empty otherwise.
  std::string Notice;
};

// The two files of the ship chosen on the Mesh page.
struct MeshPageFiles {
  std::string MeshFile;      // GameDir + "mesh\" + [mesh] value of the ship name
  std::string ShipFileName;  // the [ships] value of the name's switch entry (may be empty)
  std::string ShipFile;      // GameDir + "ships\" + ShipFileName
};
MeshPageFiles MeshPageFilesFor(const GameDir& game, const IniFile& info, const IniFile& switches,
                               const std::string& ship_name);

// Reads the hardpoint table of a mesh file; false (and an empty table) when
// the file has no FORM "HARD".
bool ReadHardpointTable(const std::string& mesh_file, TMesh& table);
// Reads the flame table of a ship file; false (and an empty table) when the
// file has no FORM "CONS" behind its start.
bool ReadFlameTable(const std::string& ship_file, FlameTable& table);

// Write every position of the table back (value * 0.01 as a single). Before
// anything is written, every write position is checked to lie inside its
// chunk, which must still be the chunk the walk found, and inside the file;
// otherwise an Error says which entry and nothing is written. The whole file
// is then replaced by a copy in which only the positions differ, checked
// before it lands (it must nest as the old file did, and the walk must find
// the same entries in it). On any failure the file is unchanged; a read-only
// file fails with code 5.
void SaveHardpointTable(const std::string& mesh_file, const TMesh& table);
void SaveFlameTable(const std::string& ship_file, const FlameTable& table);

// List lines: "name (x, y, z)" and "Flame i (x, y, z)".
std::string HardpointLine(const HardpointEntry& entry);
std::string FlameLine(std::size_t index, const FlameEntry& entry);

}  // namespace zkv
