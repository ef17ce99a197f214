/*
 * Lays out one settings document as a list of sections in a fixed order, filling the ships, mesh
 * and align sections together in one pass over the ships. The result is only data; ini_text makes
 * text of it.
 */
#include "testkit/info_file.h"

namespace zkv::testkit {

IniDocument info_file(const InfoFileSpec& plan) {
  IniDocument doc{{"Info", plan.info}};
  IniSection ships{"ships", {}}, mesh{"mesh", {}}, align{"align", {}};
  for (const CatalogueShip& s : plan.ships) {
    ships.entries.emplace_back(s.name, s.file);
    // A ship without a mesh or alignment adds no line, but the sections themselves are written
    // even when empty.
    if (!s.mesh.empty()) mesh.entries.emplace_back(s.name, s.mesh);
    if (s.align) align.entries.emplace_back(s.name, std::to_string(*s.align));
  }
  for (const auto& entry : plan.weapon_align) align.entries.push_back(entry);
  doc.push_back(ships);
  doc.push_back(mesh);
  doc.push_back(align);
  // Only the key names count; the value is the weapon's number, for a reader's eyes.
  IniSection guns{"Guns", {}}, missiles{"Missiles", {}};
  for (std::size_t i = 0; i < plan.guns.size(); ++i) {
    guns.entries.emplace_back(plan.guns[i], std::to_string(i));
  }
  for (std::size_t i = 0; i < plan.missiles.size(); ++i) {
    missiles.entries.emplace_back(plan.missiles[i], std::to_string(i));
  }
  doc.push_back(guns);
  doc.push_back(missiles);
  if (plan.install) {
    // Only with install set do its sections appear, ahead of the extra ones.
    for (IniSection& s : install_data_sections(*plan.install)) doc.push_back(s);
  }
  for (const IniSection& s : plan.extra) doc.push_back(s);
  return doc;
}

}  // namespace zkv::testkit
