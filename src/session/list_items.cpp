/*
 * Cuts a list line down to its item name: "Turret: Gun * 200" gives "Gun".
 */
#include "session/list_items.h"

namespace zkv {

std::string BadgeNameOf(const std::string& text) {
  std::string name = text;
  if (text.find('=') != std::string::npos) {
    auto cut = text.find(" = ");
    if (cut == std::string::npos) cut = text.find('=');
    name = text.substr(0, cut);
  }
  if (name.size() > 64) name.resize(64);
  const auto turret = text.find("Turret: ");
  // Cut from the whole text, not from name, so it replaces the result of the steps above, the 64
  // character limit included.
  if (turret != std::string::npos) name = text.substr(turret + 8);
  const auto star = name.find(" * ");
  if (star != std::string::npos) name.resize(star);
  return name;
}

}  // namespace zkv
