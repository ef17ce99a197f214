/*
 * Fills the main window's lists from the catalogue, one section per list, and pairs the sorted
 * ship keys with the switch table to make the switcher's items.
 */
#include "ships/ship_lists.h"

#include <algorithm>

#include "gamefile/numbers.h"
#include "ships/catalogue.h"

namespace zkv {

namespace {

void SortNoCase(std::vector<std::string>& keys) {
  // Keys that differ only in case compare equal, and the stable sort keeps them in the order they
  // were read.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const std::string& a, const std::string& b) { return LessNoCase(a, b); });
}

}  // namespace

std::vector<std::string> SortedEntries(const IniFile& ini, const std::string& section) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : ini.ReadDistinctValues(section)) {
    if (!value.empty()) keys.push_back(key);
  }
  SortNoCase(keys);
  return keys;
}

std::vector<std::string> SortedKeys(const IniFile& ini, const std::string& section) {
  std::vector<std::string> keys = ini.ReadDistinctKeys(section);
  SortNoCase(keys);
  return keys;
}

ShipLists BuildShipLists(const IniFile& info, const IniFile& switches) {
  ShipLists lists;
  lists.ships = SortedEntries(info, settings::kShips);
  lists.meshes = SortedEntries(info, settings::kMesh);
  lists.switcher.reserve(lists.ships.size());
  for (const std::string& ship : lists.ships) {
    const std::string mapped = MappedShip(switches, ship, ship);
    // One item per ship, in the order of ships: A mapped to B gives "A = B", while A mapped to
    // itself or to an empty name stays "A".
    lists.switcher.push_back(mapped == ship || mapped.empty() ? ship : ship + " = " + mapped);
  }
  lists.guns = info.ReadSection(settings::kGuns);
  lists.missiles = info.ReadSection(settings::kMissiles);
  return lists;
}

}  // namespace zkv
