#include "testkit/info_file.h"

namespace zkv::testkit {

IniDocument info_file(const InfoFileSpec& spec) {
  IniDocument doc{{"Info", spec.info}};
  IniSection ships{"ships", {}}, mesh{"mesh", {}}, align{"align", {}};
  for (const CatalogueShip& s : spec.ships) {
    ships.entries.emplace_back(s.name, s.file);
    if (!s.mesh.empty()) mesh.entries.emplace_back(s.name, s.mesh);
    if (s.align) align.entries.emplace_back(s.name, std::to_string(*s.align));
  }
  for (const auto& entry : spec.weapon_align) align.entries.push_back(entry);
  doc.push_back(ships);
  doc.push_back(mesh);
  doc.push_back(align);
  // Only the key names count; the value is the weapon's number, for a reader's eyes.
  IniSection guns{"Guns", {}}, missiles{"Missiles", {}};
  for (std::size_t i = 0; i < spec.guns.size(); ++i) {
    guns.entries.emplace_back(spec.guns[i], std::to_string(i));
  }
  for (std::size_t i = 0; i < spec.missiles.size(); ++i) {
    missiles.entries.emplace_back(spec.missiles[i], std::to_string(i));
  }
  doc.push_back(guns);
  doc.push_back(missiles);
  if (spec.install) {
    for (IniSection& s : install_data_sections(*spec.install)) doc.push_back(s);
  }
  for (const IniSection& s : spec.extra) doc.push_back(s);
  return doc;
}

}  // namespace zkv::testkit
