/*
 * Stores the defaults of guns and missiles as text keys, one section per weapon, and reads them
 * back. The Record functions build a list of key and value pairs that WriteAll passes on in one
 * call; the Recorded functions fetch the same keys one by one. Key names are spelled out on both
 * sides, so renaming one means changing its writer, its reader and possibly the test for recorded
 * defaults.
 */
#include "weapons/weapon_defaults.h"

#include <utility>
#include <vector>

namespace zkv {

namespace {

using Pairs = std::vector<std::pair<const char*, std::string>>;

// Every key in one write, so a weapon's defaults are recorded whole or not at all.
void WriteAll(IniFile& file, const std::string& section, const Pairs& pairs) {
  // Makes strings of the literal keys, the pair type WriteStrings is given.
  std::vector<std::pair<std::string, std::string>> values(pairs.begin(), pairs.end());
  file.WriteStrings(section, values);
}

// The readers test for a non-zero integer, so "1" comes back as true and "0" as false.
std::string Flag(bool on) { return on ? "1" : "0"; }

}  // namespace

bool GunDefaultsRecorded(const IniFile& file, const std::string& gun) {
  return file.ReadInteger(gun, "Speed", 0) != 0;
}

// A missing key falls back to 0 and so counts the same as a recorded Acceleration of 0: not
// recorded.
bool MissileDefaultsRecorded(const IniFile& file, const std::string& missile) {
  return file.ReadInteger(missile, "Acceleration", 0) != 0;
}

void RecordGunDefaults(IniFile& file, const std::string& gun, const GunDefaults& v) {
  WriteAll(file, gun,
           {{"Speed", v.speed},
            {"Range", v.range},
            {"Delay", v.delay},
            {"Energy", v.energy},
            {"Damage", v.damage},
            {"Name", v.name},
            {"NeedsAmmo", Flag(v.needs_ammo)}});
}

// The edit texts go in unchanged; the list position and flags become decimal text, so no selection
// is written as "-1".
void RecordMissileDefaults(IniFile& file, const std::string& missile, const MissileDefaults& v) {
  WriteAll(file, missile,
           {{"LockTime", v.lock_time},
            {"Speed", v.speed},
            {"Duration", v.duration},
            {"Range", v.range},
            {"Y", v.y},
            {"P", v.p},
            {"SpinRate", v.spin_rate},
            {"Acceleration", v.acceleration},
            {"Delay", v.delay},
            {"Damage", v.damage},
            {"Spoof", v.spoof},
            {"Name", v.name},
            {"Spawn", Flag(v.spawn)},
            {"SpawnDelay", v.spawn_delay},
            {"SpawnCount", v.spawn_count},
            {"SpawnMiss", std::to_string(v.spawn_missile)},
            {"Flags", std::to_string(v.flags)}});
}

std::optional<GunDefaults> RecordedGunDefaults(const IniFile& file, const std::string& gun) {
  const auto text = [&](const char* key) { return file.ReadString(gun, key, "0"); };
  GunDefaults v;
  v.speed = text("Speed");
  // A missing Speed also reads as "0" through the fallback, so a gun without a section ends here.
  // The test compares text, whereas GunDefaultsRecorded compares the integer.
  if (v.speed == "0") return std::nullopt;
  v.range = text("Range");
  v.delay = text("Delay");
  v.energy = text("Energy");
  v.damage = text("Damage");
  v.name = text("Name");
  v.needs_ammo = file.ReadInteger(gun, "NeedsAmmo", 0) != 0;
  return v;
}

// Returns a plain value and not an optional: a missile without a section comes back with "0"
// texts, cleared flags and no split-up.
MissileDefaults RecordedMissileDefaults(const IniFile& file, const std::string& missile) {
  const auto text = [&](const char* key) { return file.ReadString(missile, key, "0"); };
  MissileDefaults v;
  v.lock_time = text("LockTime");
  v.speed = text("Speed");
  v.duration = text("Duration");
  v.range = text("Range");
  v.y = text("Y");
  v.p = text("P");
  v.spin_rate = text("SpinRate");
  v.acceleration = text("Acceleration");
  v.delay = text("Delay");
  v.damage = text("Damage");
  v.spoof = text("Spoof");
  v.name = text("Name");
  v.spawn = file.ReadInteger(missile, "Spawn", 0) != 0;
  v.spawn_delay = text("SpawnDelay");
  v.spawn_count = text("SpawnCount");
  // A missing key gives position 0, the first list entry; no selection has to be recorded
  // explicitly as -1.
  v.spawn_missile = file.ReadInteger(missile, "SpawnMiss", 0);
  v.flags = file.ReadInteger(missile, "Flags", 0);
  return v;
}

}  // namespace zkv
