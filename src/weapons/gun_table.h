// GunRecord: the fields of one gun of the gun table Game\bullet.iff, in the
// units the Guns page shows. Offsets are from the record's first data byte:
//   +4 Name (32-bit integer, the string number in language\spacefli.eng)
//   +12 Speed, +16 Range, +20 ChargeTime (s), +24 Energy, +28 Damage,
//   +32 Delay (s) (singles), +36 NeedsAmmo (byte, non-zero = yes).
#pragma once

#include <cstdint>

#include "weapons/weapon_table.h"

namespace zkv {

struct GunRecord {
  std::int32_t name = 0;
  // Whole numbers; times in milliseconds.
  std::int64_t speed = 0;
  std::int64_t range = 0;
  std::int64_t charge_time = 0;
  std::int64_t energy = 0;
  std::int64_t damage = 0;
  std::int64_t delay = 0;
  bool needs_ammo = false;

  bool operator==(const GunRecord&) const = default;
};

// The fields as shown: singles rounded half to even, seconds times 1000.
GunRecord ReadGunRecord(const TableRecord& record);

// Writes every field into the record found by FindWeaponRecord: float(i) for
// plain values, i * 0.001 for times (formed in extended precision), the byte 1
// or 0 for NeedsAmmo, the integer Name. Every value is checked before the
// first write; no other byte of the file changes.
void WriteGunRecord(const TableRecord& record, const GunRecord& gun);

}  // namespace zkv
