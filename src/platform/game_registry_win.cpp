// The Windows side: the registry itself, read-only.
#include "gamefile/windows_api.h"
#include "platform/game_registry.h"

namespace zkv {

namespace {

// A string value of a key of HKEY_LOCAL_MACHINE in one view of the registry
// (KEY_WOW64_32KEY or KEY_WOW64_64KEY); false when it is missing or no string.
bool ReadMachineString(const std::string& key, const char* value_name, REGSAM view,
                       std::string& value) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE | view, &opened) !=
      ERROR_SUCCESS) {
    return false;
  }
  DWORD size = 0;
  LSTATUS status =
      RegGetValueA(opened, nullptr, value_name, RRF_RT_REG_SZ, nullptr, nullptr, &size);
  std::string buffer(size + 1, '\0');
  if (status == ERROR_SUCCESS) {
    size = static_cast<DWORD>(buffer.size());
    status =
        RegGetValueA(opened, nullptr, value_name, RRF_RT_REG_SZ, nullptr, buffer.data(), &size);
  }
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS) return false;
  value = buffer.substr(0, buffer.find('\0'));
  return true;
}

}  // namespace

std::string RegisteredGameFolder(const std::string& key) {
  // The games are 32-bit programs: on a 64-bit system their keys lie in the
  // 32-bit view, which a 64-bit build does not see unless it asks for it.
  std::string folder;
  if (!ReadMachineString(key, "Installed To:", KEY_WOW64_32KEY, folder) &&
      !ReadMachineString(key, "Installed To:", KEY_WOW64_64KEY, folder)) {
    return {};
  }
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

std::string DefaultIndependentFolder() { return "C:\\zkvedit\\"; }

std::string GameSearchPlace() { return {}; }

}  // namespace zkv
