#include "ships/ship_lists.h"

#include <algorithm>

#include "gamefile/numbers.h"

namespace zkv {

std::vector<std::string> SortedKeys(const IniFile& ini, const std::string& section) {
  std::vector<std::string> keys = ini.ReadSection(section);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const std::string& a, const std::string& b) { return LessNoCase(a, b); });
  return keys;
}

ShipLists BuildShipLists(const IniFile& info, const IniFile& switches) {
  ShipLists lists;
  lists.ships = SortedKeys(info, "ships");
  lists.meshes = SortedKeys(info, "mesh");
  lists.switcher.reserve(lists.ships.size());
  for (const std::string& ship : lists.ships) {
    const std::string mapped = switches.ReadString("swships", ship, ship);
    lists.switcher.push_back(mapped == ship || mapped.empty() ? ship : ship + " = " + mapped);
  }
  lists.guns = info.ReadSection("Guns");
  lists.missiles = info.ReadSection("Missiles");
  return lists;
}

}  // namespace zkv
