// The Windows side: the registry itself, read-only.
#include <windows.h>

#include "install/game_registry.h"

namespace zkv {

// An absent value, or one too long for the buffer, gives "", which the setup dialog takes as not
// installed.
std::string RegisteredGameFolder(const std::string& key) {
  char buffer[MAX_PATH * 2] = {};
  DWORD size = sizeof buffer;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "Installed To:", RRF_RT_REG_SZ, nullptr, buffer,
                   &size) != ERROR_SUCCESS) {
    return {};
  }
  // RegGetValueA makes sure a string ends with a zero.
  std::string folder = buffer;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

std::string DefaultIndependentFolder() { return "C:\\zkvedit\\"; }

}  // namespace zkv
