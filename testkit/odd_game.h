// Odd game folders: plausible game folders that differ from the demo game in
// every way the file formats allow. Items stand in other orders where the
// readers allow it, unknown chunks and FORMs sit between the known ones,
// chunks have odd lengths with their pad bytes, known items are wrapped in
// further FORMs, items have their minimum sizes, ships lack every optional
// item or carry mounts and turrets up to the editor's capacities, names are
// long or differ in letter case from the catalogue, folders and files are
// named in other letter cases, the settings file has CRLF line ends,
// comments, blank lines, duplicate keys and quoted values (or is UTF-16LE),
// and some files are large.
//
// This builder is written apart from the demo game's builders and shares no
// code with them, so that it does not repeat their assumptions. Besides the
// files it returns what they hold: for every value the editor shows, the
// number it must show and the absolute offset of its bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zkv::oddgame {

using Bytes = std::vector<std::uint8_t>;

// One item of a hand-made IFF tree: a chunk (id, data) or a FORM (type,
// children). The tag names the item in the offset map of the written file.
struct Node {
  bool form = false;
  std::string id;  // chunk id, or the FORM's type
  Bytes data;      // chunk data (without the pad byte)
  std::vector<Node> kids;
  std::string tag;
};

Node Chunk(std::string id, Bytes data, std::string tag = {});
Node Form(std::string type, std::vector<Node> kids, std::string tag = {});

struct Written {
  Bytes bytes;
  std::map<std::string, std::uint32_t> at;  // tag -> absolute header offset
};
// Big-endian lengths, one zero pad byte after odd data, `tail` bytes after
// the outer item (trailing padding of the file).
Written WriteIff(const Node& root, const Bytes& tail = {});

// A value the editor shows: the control, the number shown, and where its
// four bytes lie in the file.
struct ValueTruth {
  std::string control;  // object name of the edit (e.g. "Edit29")
  std::int64_t shown = 0;
  std::uint32_t offset = 0;  // absolute offset of the 4 bytes
  bool integer = false;      // a 32-bit integer rather than a single
  bool whole = true;         // the stored number is whole (a save of what is shown keeps its bytes)
};

struct GunMountTruth {
  int type = 0;
  std::int32_t ammo = 0;
  std::string hardpoint;
  std::uint32_t chunk_offset = 0;  // header of the mount chunk
  std::uint32_t size = 0;          // chunk size with header and pad
};
struct MissileMountTruth {
  int type = 0;
  std::int32_t count = 0;
};
struct TurretTruth {
  std::string name;
  int type = 0;
  std::uint32_t type_offset = 0;  // absolute offset of the type byte
};
struct FlameTruth {
  std::int64_t x = 0, y = 0, z = 0;  // hundredths, as the Mesh page shows them
};

struct ShipTruth {
  std::string name;         // catalogue key
  std::string disk_file;    // file name on disk, its letter case
  std::string listed_file;  // the [Ships] value
  std::string mesh_name;    // BASE text
  bool full_mode = true;
  bool slid = false, boos = false, guns = false, miss = false, decy = false;
  bool hitp = false, fshd = false, armr = false, cons = false;
  bool extra_nesting = false;  // known FORMs wrapped in FORMs the editor does not know
  std::vector<ValueTruth> values;
  std::vector<int> booster;  // the twelve booster values, when boos
  std::vector<GunMountTruth> gun_mounts;
  std::vector<std::string> missile_hardpoints;
  std::vector<MissileMountTruth> missile_mounts;
  std::vector<TurretTruth> gun_turrets, missile_turrets;
  std::vector<FlameTruth> flames;
  std::uint32_t guns_offset = 0, engn_offset = 0, miss_offset = 0, phys_offset = 0;
  std::uint64_t size = 0;
};

struct HardpointTruth {
  std::string name;
  std::int64_t x = 0, y = 0, z = 0;  // hundredths
  std::uint32_t chunk_offset = 0;
};
struct MeshTruth {
  std::string ship;       // catalogue key of its [Mesh] entry
  std::string disk_file;  // in the mesh folder
  std::string listed_file;
  int vertices = 0, faces = 0;
  std::vector<HardpointTruth> hardpoints;
};

struct WeaponTruth {
  std::string name;          // key of [Guns] or [Missiles]
  std::uint32_t offset = 0;  // S: the header offset of its DATA chunk
  std::uint32_t data_size = 0;
  std::vector<ValueTruth> values;                  // the page's edits
  bool needs_ammo = false;                         // guns
  int flags = 0, spawn_count = 0, spawn_miss = 0;  // missiles
};

struct PilotTruth {
  std::uint32_t record = 0;          // R
  std::vector<std::int32_t> values;  // fifteen
};

struct Options {
  bool utf16_settings = false;  // uxinfo.dat as UTF-16LE with a byte-order mark
  bool strays = false;  // a ship file the catalogue lacks and an entry whose file is missing
  bool gun_without_record = false;  // [Guns] lists one more gun than bullet.iff has
  std::uint64_t data_tre_size = 3u << 20;
};

struct OddGame {
  std::filesystem::path dir;                              // the game folder
  std::string info_file;                                  // name on disk of the settings file
  std::string ships_dir, mesh_dir, game_dir, pilots_dir;  // folder names on disk
  std::vector<ShipTruth> ships;                           // in catalogue order
  std::vector<MeshTruth> meshes;
  std::vector<WeaponTruth> guns, missiles;
  std::vector<PilotTruth> pilots;
  std::vector<std::uint32_t> patch_offsets;  // InstallData offsets in data.tre
  std::string more_file;                     // the file the "more" section patches
  std::vector<std::uint32_t> more_offsets;
  std::string stray_file, missing_ship;  // with Options::strays

  const ShipTruth& Ship(const std::string& name) const;
  std::filesystem::path ShipPath(const ShipTruth& ship) const;
};

// The ship file names of the ships an odd game holds, by role.
inline constexpr const char* kFullShip = "Stinger";       // every item, unknown items between
inline constexpr const char* kBareShip = "Bare";          // no optional item, minimum sizes
inline constexpr const char* kCrowdedShip = "Carrier";    // mounts and turrets at capacity
inline constexpr const char* kReducedShip = "Freighter";  // reduced editing, turrets only
inline constexpr const char* kNestedShip = "Wrapped";     // known items in further FORMs
inline constexpr const char* kLargeShip = "Leviathan";    // a file well beyond 64 KiB

OddGame BuildOddGame(const std::filesystem::path& dir, const Options& options = {});

// The empty ship template of the new ship file builder (1086 bytes).
Bytes ShipTemplate();

// Writes bytes to a file, creating its folders.
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadBytes(const std::filesystem::path& path);

}  // namespace zkv::oddgame
