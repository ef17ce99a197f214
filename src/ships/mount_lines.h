// The lines of the Ships page's weapon lists: first one line per mount, then
// one per turret. A line's position tells what it stands for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ships/ship_record.h"

namespace zkv {

// The display name of a gun or missile number: its entry in the list of
// names, or "Gun 20" / "Missile 20" for a number the list does not name.
std::string WeaponName(const std::vector<std::string>& names, std::uint8_t number,
                       const char* kind);

// gun name + " * " + ammunition when it is at least 1, else the gun name.
std::string GunMountLine(const std::string& gun_name, std::int32_t ammo);
// missile name + " * " + count, always.
std::string MissileMountLine(const std::string& missile_name, std::int32_t count);
// "Turret: " + weapon name.
std::string TurretLine(const std::string& weapon_name);

std::vector<std::string> GunLines(const ShipRecord& ship, const std::vector<std::string>& guns);
std::vector<std::string> MissileLines(const ShipRecord& ship,
                                      const std::vector<std::string>& missiles);

}  // namespace zkv
