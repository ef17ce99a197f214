// The settings and catalogue file uxinfo.dat / zkvinfo.dat.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "testkit/data_tre.h"
#include "testkit/ini_writer.h"

namespace zkv::testkit {

struct CatalogueShip {
  std::string name;          // display name, the key in every section
  std::string file;          // in Ships\ ; [ships]
  std::string mesh;          // in mesh\ ; [mesh], left out when empty
  std::optional<int> align;  // [align], left out when absent
};

struct InfoFileSpec {
  IniEntries info = {{"AskBackup", "1"}, {"ZK", "Zelkar Umbrex"}};  // [Info]
  std::vector<CatalogueShip> ships;
  std::vector<std::string> guns;       // [Guns] keys in gun-number order
  std::vector<std::string> missiles;   // [Missiles] keys in missile-number order
  IniEntries weapon_align;             // further [align] entries (weapon names), after the ships
  std::optional<DataTreSpec> install;  // [InstallData] and its more section
  IniDocument extra;                   // further sections, written last
};

// Sections in the order Info, ships, mesh, align, Guns, Missiles, InstallData, more, extra.
IniDocument info_file(const InfoFileSpec& plan);

}  // namespace zkv::testkit
