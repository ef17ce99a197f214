// The entries of every ship and weapon list of the main window, taken from the
// catalogue: ship lists sorted regardless of case, weapon lists in file order.
#pragma once

#include <string>
#include <vector>

#include "gamefile/ini_file.h"

namespace zkv {

struct ShipLists {
  std::vector<std::string> ships;     // keys of [ships] (ship choosers)
  std::vector<std::string> meshes;    // keys of [mesh] (the Mesh page)
  std::vector<std::string> switcher;  // ships, exchanged ones as name + " = " + mapped name
  std::vector<std::string> guns;      // keys of [Guns], in gun-number order
  std::vector<std::string> missiles;  // keys of [Missiles], in missile-number order
};

// info is the settings and catalogue file, switches Ships\switch.dat.
ShipLists BuildShipLists(const IniFile& info, const IniFile& switches);

// The keys of a section sorted regardless of case (a stable sort).
std::vector<std::string> SortedKeys(const IniFile& ini, const std::string& section);
// The same for a catalogue section, where a key with an empty value counts as absent.
std::vector<std::string> SortedEntries(const IniFile& ini, const std::string& section);

}  // namespace zkv
