// Ship files (Ships\*.iff) built from a description of every value they hold.
//
// Layout written (offsets relative to an item's header):
//   FORM <form_type>                      first letter 'S': full editing, else reduced
//     lead chunks                         unknown to the editor
//     BASE   mesh name, zero-filled
//     PHYS   4 bytes: mass
//     SLID   4 bytes: 01 00 00 00         optional, right after PHYS
//     HITP   4 bytes: hit points          optional, after PHYS or SLID
//     chunks after HITP                   unknown
//     FORM DYNA                           the FORM whose first child is ENGN (engine_holder)
//       items before ENGN                 optional, unknown (ENGN is then not the first child)
//       FORM ENGN                         +0x20..+0x50: the engine values (one DATA chunk)
//         FORM CONS  CONE chunks          optional engine flames
//         BOOS  13 singles + four names   optional, last child of ENGN
//       FORM GUNS                         begins where ENGN ends; +12..+43 one 32-byte chunk
//         GUN_ mounts from GUNS+44
//       chunks after GUNS                 unknown, optional (none: MISS begins where GUNS ends)
//       FORM MISS                         names chunk at MISS+56, then 16-byte MIS_ mounts
//       DECY   int32 decoys               optional
//       FORM FSHD                         +0x20..+0x38 shields, optional
//       parent tail chunks                unknown
//     FORM ARMR                           +0x14..+0x20 armour, optional
//     FORM TLST  GTUR / MTUR turrets      optional
//     XTRA   padding                      optional, makes the file long
//     tail chunks                         unknown
// engine_holder moves DYNA: left out (ENGN ... FSHD lie in the file's FORM), or
// holding ENGN alone (GUNS ... FSHD follow it in the file's FORM). data_sizes
// cuts (or fills with zero bytes) the data of an item the editor reads values
// from, so that the item no longer holds them.
// Bytes the editor does not name hold a recognisable pattern.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testkit/iff_builder.h"

namespace zkv::testkit {

inline constexpr std::int32_t kAbsent = -1;

struct GunMountSpec {
  std::uint8_t gun_type = 0;
  std::int32_t ammo = 0;
  std::string hardpoint;
  std::string id = "GUN_";
  std::size_t name_field = 0;  // bytes of the name field; 0: the name and its terminator
  std::size_t data_size = 0;   // 0: type, ammunition and name field; else cut to this size
};

struct MissileMountSpec {
  std::uint8_t missile_type = 0;
  std::int32_t count = 0;
  std::string id = "MIS_";
};

struct GunsSpec {
  float energy = 640;
  float recharge_max = 48;
  float recharge_normal = 36;
  float recharge_min = 24;
  std::vector<GunMountSpec> mounts = {{1, 0, "gun_l"}, {1, 0, "gun_r"}};
};

struct MissSpec {
  std::vector<std::string> hardpoints = {"msl_l", "msl_r"};
  std::vector<MissileMountSpec> mounts = {{2, 4}, {3, 2}};
  // Items between the names chunk and the mounts (the mounts are counted from the FORM's end).
  std::vector<Bytes> before_mounts = {};
};

struct ShieldSpec {
  float front = 220;
  float rear = 180;
  float recharge_max = 16;
  float recharge_std = 12;
  float recharge_min = 8;
};

struct ArmourSpec {
  float front = 150;
  float rear = 110;
  float left = 125;
  float right = 130;
};

struct BoosterSpec {
  // Singles 1-11 and 13 are the editor's booster values; single 12 is only carried along.
  std::vector<float> singles = {400, 900, 44, 33, 95, 22, 70, 60, 125, 115, 3200, 9100, 20};
  // Default names give the 105 data bytes (114-byte chunk) the editor itself inserts.
  std::vector<std::string> names = {"kesttail", "booster_02_kest", "kestaftb",
                                    "engine_02_kesttail"};
};

struct FlameSpec {
  std::string name = "aft";
  std::size_t name_field = 8;  // the CONE chunk's length is name_field + 12
  float x = 0, y = -0.25f, z = -4.5f;
};

struct TurretSpec {
  std::string name;           // the hardpoint the turret sits on
  std::uint8_t type = 0;      // gun number (GTUR) or missile number (MTUR)
  std::size_t type_size = 4;  // data bytes of the BULL or MISL chunk (the type and three more)
};

// Where the FORM that encloses ENGN lies, and what it holds.
enum class EngineHolder {
  kParentForm,  // FORM DYNA holds ENGN, GUNS, MISS, DECY, FSHD and the parent tail
  kFileForm,    // no DYNA: those items lie in the file's FORM
  kOwnForm,     // FORM DYNA holds ENGN alone; the others follow it in the file's FORM
};

struct ShipSpec {
  std::string form_type = "SHIP";
  std::string mesh_name = "kestrel";
  std::size_t base_field = 0;  // bytes of BASE data; 0: the name and its terminator
  bool phys = true;
  bool engn = true;
  float mass = 2250;
  bool autoslide = false;
  std::optional<float> hit_points = 430.0f;

  float speed_max = 520, speed_std = 380, speed_min = 90;
  float acceleration = 145;
  float afterburner_speed = 910, afterburner_accel = 260, afterburner_fuel = 35;
  float yaw = 62, pitch = 58, roll = 97;
  float rate_of_change = 13;

  std::optional<std::vector<FlameSpec>> flames;  // FORM CONS inside ENGN
  std::optional<BoosterSpec> booster;
  std::optional<GunsSpec> guns = GunsSpec{};
  std::optional<MissSpec> miss = MissSpec{};
  std::optional<std::int32_t> decoys = 6;
  std::optional<ShieldSpec> shields = ShieldSpec{};
  std::optional<ArmourSpec> armour = ArmourSpec{};

  bool turret_list = false;  // FORM TLST; also written when there are turrets
  std::vector<TurretSpec> gun_turrets;
  std::vector<TurretSpec> missile_turrets;

  std::size_t padding = 0;  // data bytes of an unknown XTRA chunk near the end (0: none)

  // Unknown items, copied as given (whole chunks or FORMs).
  EngineHolder engine_holder = EngineHolder::kParentForm;
  std::vector<Bytes> before_engine;  // items in the engine's holder before ENGN
  // Bytes of data kept by "PHYS", "HITP", "DECY", "BOOS", or by the DATA chunk
  // of the FORM "ENGN", "GUNS", "FSHD" or "ARMR".
  std::map<std::string, std::size_t> data_sizes;

  std::vector<Bytes> lead_chunks = {chunk("INFO", pattern_bytes(12, 0x01))};
  std::vector<Bytes> after_hitp_chunks = {chunk("CTRL", pattern_bytes(30, 0x02))};
  std::vector<Bytes> after_guns_chunks;  // between the GUNS and the MISS FORM
  std::vector<Bytes> parent_tail_chunks;
  std::vector<Bytes> tail_chunks = {chunk("AIPR", pattern_bytes(20, 0x03))};
};

// The reduced-mode variant's FORM type (any first letter but 'S').
inline constexpr const char* kReducedFormType = "TRNS";

struct MountLayout {
  std::int32_t header = kAbsent;       // absolute offset of the mount chunk
  std::int32_t data_offset = kAbsent;  // its data, relative to the GUNS or MISS header
};

// Header offsets of the items as written; kAbsent for items not written.
struct ShipLayout {
  std::int32_t base = kAbsent, phys = kAbsent, slid = kAbsent, hitp = kAbsent;
  std::int32_t parent = kAbsent, engn = kAbsent, cons = kAbsent, boos = kAbsent;
  std::int32_t guns = kAbsent, miss = kAbsent, miss_names = kAbsent, decy = kAbsent;
  std::int32_t fshd = kAbsent, armr = kAbsent, tlst = kAbsent, padding = kAbsent;
  std::vector<std::int32_t> cones;
  std::vector<MountLayout> gun_mounts;
  std::vector<MountLayout> missile_mounts;
  std::vector<std::int32_t> gun_turret_types;      // absolute offsets of the type bytes
  std::vector<std::int32_t> missile_turret_types;  // absolute offsets of the type bytes
  std::int32_t size = 0;
};

struct BuiltShip {
  Bytes bytes;
  ShipLayout layout;
};

BuiltShip build_ship(const ShipSpec& plan);

// Displacements of the values from their item's header offset.
namespace ship_offsets {
inline constexpr int kEngnSpeedMax = 0x20, kEngnSpeedStd = 0x24, kEngnSpeedMin = 0x28;
inline constexpr int kEngnAccel = 0x34, kEngnAftbSpeed = 0x38, kEngnAftbAccel = 0x3C;
inline constexpr int kEngnAftbFuel = 0x40, kEngnPitch = 0x44, kEngnYaw = 0x48;
inline constexpr int kEngnRoll = 0x4C, kEngnRateOfChange = 0x50;
inline constexpr int kGunsEnergy = 0x1C, kGunsRechargeMax = 0x20, kGunsRechargeNormal = 0x24;
inline constexpr int kGunsRechargeMin = 0x28, kGunsFirstMount = 44;
inline constexpr int kMissNames = 56;
inline constexpr int kFshdRechargeMax = 0x20, kFshdRechargeStd = 0x24, kFshdRechargeMin = 0x28;
inline constexpr int kFshdFront = 0x34, kFshdRear = 0x38;
inline constexpr int kArmrFront = 0x14, kArmrRear = 0x18, kArmrLeft = 0x1C, kArmrRight = 0x20;
inline constexpr int kBoosterChunkSize = 114;
}  // namespace ship_offsets

}  // namespace zkv::testkit
