// MissileRecord: the fields of one missile of the missile table
// Game\missile.iff, in the units the Missiles page shows. Offsets are from the
// record's first data byte:
//   +4 Name (32-bit integer), +12 Speed, +16 Duration (s), +20 Range, +24 P,
//   +28 Y, +36 Acceleration, +40 LockTime (s), +44 Damage, +48 SpinRate,
//   +64 Flags (16 bits), +68 Delay (s), +72 Spoof (fraction), +84 SpawnMiss
//   (byte, a missile number), +88 SpawnDelay (s), +92 SpawnCount (byte).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "weapons/weapon_table.h"

namespace zkv {

// The twelve behaviour flags, in the order of the check boxes Flag1..Flag12.
// Bits 12 to 15 are not shown and are written as 0.
struct MissileFlag {
  const char* caption;
  std::uint16_t mask;
};

inline constexpr std::array<MissileFlag, 12> kMissileFlags = {{
    {"damages components", 0x800},
    {"damages turrets", 0x400},
    {"cannot lock on childobjects", 0x200},
    {"target must stay in view cone", 0x100},
    {"attack enemies only", 0x080},
    {"lock on childobjects only", 0x040},
    {"only lock on Triton", 0x020},
    {"rear firing", 0x010},
    {"use lock range", 0x008},
    {"acquire new target", 0x004},
    {"rear aspect", 0x002},
    {"requires target", 0x001},
}};

using MissileFlagBoxes = std::array<bool, 12>;

// Which boxes a flags value checks (bits 12 and above are ignored).
MissileFlagBoxes FlagBoxesOf(std::int64_t flags);
// The flags value of the checked boxes, 0..4095.
std::uint16_t FlagsOfBoxes(const MissileFlagBoxes& boxes);

struct MissileRecord {
  std::int32_t name = 0;
  // Whole numbers; times in milliseconds, Spoof in percent.
  std::int64_t speed = 0;
  std::int64_t duration = 0;
  std::int64_t range = 0;
  std::int64_t p = 0;
  std::int64_t y = 0;
  std::int64_t acceleration = 0;
  std::int64_t lock_time = 0;
  std::int64_t damage = 0;
  std::int64_t spin_rate = 0;
  std::uint16_t flags = 0;
  std::int64_t delay = 0;
  std::int64_t spoof = 0;
  // The missile it splits into; on a save, no value keeps the stored number.
  std::optional<std::uint8_t> spawn_missile;
  std::int64_t spawn_delay = 0;
  std::uint8_t spawn_count = 0;  // 0: it does not split

  bool operator==(const MissileRecord&) const = default;
};

// The fields as shown: singles rounded half to even, seconds times 1000,
// fractions times 100, Flags as stored.
MissileRecord ReadMissileRecord(const TableRecord& record);

// Writes every field into the record found by FindWeaponRecord; Flags goes in
// with bits 12 to 15 cleared. Every value is checked before the first write; no
// other byte of the file changes.
void WriteMissileRecord(const TableRecord& record, const MissileRecord& missile);

}  // namespace zkv
