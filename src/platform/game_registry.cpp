// The Linux side: the Wine prefix's registry file.
#include "platform/game_registry.h"

#include <cstdlib>

#include "platform/wine_registry.h"

namespace zkv {

std::string RegisteredGameFolder(const std::string& key) {
  return InstalledFolderInPrefix(WinePrefixFolder(), key);
}

std::string GameSearchPlace() {
  const std::string prefix = WinePrefixFolder();
  // Without a prefix folder the text stays empty rather than naming a place with no path.
  return prefix.empty() ? std::string() : "the Wine prefix " + prefix;
}

std::string DefaultIndependentFolder() {
  const char* home = std::getenv("HOME");
  // With HOME unset or empty the result is a relative path, resolved against the current
  // directory.
  if (!home || !*home) return "zkvedit/";
  std::string folder = home;
  if (folder.back() != '/') folder += '/';
  return folder + "zkvedit/";
}

}  // namespace zkv
