// The recorded defaults of the weapons: Game\bullet.def for guns and
// Game\missile.def for missiles, one section per weapon named by its display
// name. Values are kept as the pages show them: the texts of the edits, "1" or
// "0" for check boxes, list positions and the flags value as decimal numbers.
// Keys are written in the order of the structs below.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gamefile/ini_file.h"
#include "weapons/gun_table.h"
#include "weapons/missile_table.h"

namespace zkv {

inline constexpr const char* kNoDefaultsMessage = "Sorry, no defaults found!";

// Keys Speed, Range, Delay, Energy, Damage, Name, NeedsAmmo. The charging time
// is not recorded.
struct GunDefaults {
  std::string speed = "0";
  std::string range = "0";
  std::string delay = "0";
  std::string energy = "0";
  std::string damage = "0";
  std::string name = "0";
  bool needs_ammo = false;

  bool operator==(const GunDefaults&) const = default;
};

// Keys LockTime, Speed, Duration, Range, Y, P, SpinRate, Acceleration, Delay,
// Damage, Spoof, Name, Spawn, SpawnDelay, SpawnCount, SpawnMiss, Flags.
struct MissileDefaults {
  std::string lock_time = "0";
  std::string speed = "0";
  std::string duration = "0";
  std::string range = "0";
  std::string y = "0";
  std::string p = "0";
  std::string spin_rate = "0";
  std::string acceleration = "0";
  std::string delay = "0";
  std::string damage = "0";
  std::string spoof = "0";
  std::string name = "0";
  bool spawn = false;
  std::string spawn_delay = "0";
  std::string spawn_count = "0";
  std::int32_t spawn_missile = 0;  // list position, -1 for none
  std::int32_t flags = 0;

  bool operator==(const MissileDefaults&) const = default;
};

// The defaults that are the text of a field's edit, with the field's row.
template <typename Defaults, typename Field>
struct DefaultText {
  std::string Defaults::*text;
  Field row;
};

inline constexpr DefaultText<GunDefaults, gun::Field> kGunDefaultTexts[] = {
    {&GunDefaults::speed, gun::kSpeed},       {&GunDefaults::range, gun::kRange},
    {&GunDefaults::delay, gun::kRefireDelay}, {&GunDefaults::energy, gun::kEnergy},
    {&GunDefaults::damage, gun::kDamage},     {&GunDefaults::name, gun::kNameNumber},
};

inline constexpr DefaultText<MissileDefaults, missile::Field> kMissileDefaultTexts[] = {
    {&MissileDefaults::lock_time, missile::kLockTime},
    {&MissileDefaults::speed, missile::kSpeed},
    {&MissileDefaults::duration, missile::kDuration},
    {&MissileDefaults::range, missile::kRange},
    {&MissileDefaults::y, missile::kY},
    {&MissileDefaults::p, missile::kP},
    {&MissileDefaults::spin_rate, missile::kSpinRate},
    {&MissileDefaults::acceleration, missile::kAcceleration},
    {&MissileDefaults::delay, missile::kRefireDelay},
    {&MissileDefaults::damage, missile::kDamage},
    {&MissileDefaults::spoof, missile::kSpoof},
    {&MissileDefaults::name, missile::kNameNumber},
    {&MissileDefaults::spawn_delay, missile::kSpawnDelay},
    {&MissileDefaults::spawn_count, missile::kSpawnCount},
};

// Whether defaults count as recorded: the gun's Speed (the missile's
// Acceleration) reads as a non-zero integer. A weapon without them gets them
// recorded when it is shown.
bool GunDefaultsRecorded(const IniFile& file, const std::string& gun);
bool MissileDefaultsRecorded(const IniFile& file, const std::string& missile);

// Writes every key into the weapon's section, replacing the values there.
void RecordGunDefaults(IniFile& file, const std::string& gun, const GunDefaults& values);
void RecordMissileDefaults(IniFile& file, const std::string& missile,
                           const MissileDefaults& values);

// The recorded values; a missing key reads as "0" (0, unchecked). A gun whose
// Speed text is exactly "0" has no defaults to restore.
std::optional<GunDefaults> RecordedGunDefaults(const IniFile& file, const std::string& gun);
MissileDefaults RecordedMissileDefaults(const IniFile& file, const std::string& missile);

}  // namespace zkv
