#include "ships/mount_lines.h"

namespace zkv {

std::string WeaponName(const std::vector<std::string>& names, std::uint8_t number,
                       const char* kind) {
  // With 20 names, 19 is the last one listed and 20 becomes "Gun 20", so a number beyond the list
  // still gets its line and later positions hold.
  if (number < names.size()) return names[number];
  return std::string(kind) + " " + std::to_string(number);
}

std::string GunMountLine(const std::string& gun_name, std::int32_t ammo) {
  // Ammunition of 0 or less leaves the bare name, whereas a missile count is shown even when it is
  // 0.
  return ammo >= 1 ? gun_name + " * " + std::to_string(ammo) : gun_name;
}

std::string MissileMountLine(const std::string& missile_name, std::int32_t count) {
  return missile_name + " * " + std::to_string(count);
}

std::string TurretLine(const std::string& weapon_name) { return "Turret: " + weapon_name; }

std::vector<std::string> GunLines(const ShipRecord& ship, const std::vector<std::string>& guns) {
  std::vector<std::string> lines;
  for (const GunMount& m : ship.GunMounts) {
    lines.push_back(GunMountLine(WeaponName(guns, m.GunType, "Gun"), m.Ammo));
  }
  for (const GunTurret& t : ship.GunTurrets) {
    lines.push_back(TurretLine(WeaponName(guns, t.GunType, "Gun")));
  }
  return lines;
}

std::vector<std::string> MissileLines(const ShipRecord& ship,
                                      const std::vector<std::string>& missiles) {
  std::vector<std::string> lines;
  for (const MissileMount& m : ship.MissileMounts) {
    lines.push_back(MissileMountLine(WeaponName(missiles, m.MissileType, "Missile"), m.Count));
  }
  for (const MissileTurret& t : ship.MissileTurrets) {
    lines.push_back(TurretLine(WeaponName(missiles, t.MissileType, "Missile")));
  }
  return lines;
}

}  // namespace zkv
