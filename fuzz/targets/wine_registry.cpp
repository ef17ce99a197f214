// The registry file system.reg of a Wine prefix: the values the installer
// looks up, and the Linux folders their Windows paths lead to.
#include "platform/wine_registry.h"

#include <filesystem>

#include "fuzz/harness.h"

namespace zkv::fuzz {

namespace {

const std::string& Prefix() {
  static const std::string prefix = [] {
    const std::string folder = FreshFolder("wine");
    std::filesystem::create_directories(folder + "dosdevices");
    std::filesystem::create_directories(folder + "drive_c/Games/Zelkar Vorune");
    std::filesystem::create_symlink("../drive_c", folder + "dosdevices/c:");
    std::filesystem::create_symlink("/nonexistent-drive", folder + "dosdevices/d:");
    return folder;
  }();
  return prefix;
}

}  // namespace

ZKV_FUZZ_TARGET(wine_registry) {
  const std::string key = input.TextPart();
  const std::string value_name = input.TextPart();
  const std::string reg = Prefix() + "system.reg";
  WriteFile(reg, input.Rest());
  // The key and value names come from the input (the seeds give the game's).
  if (const auto value = ReadMachineString(reg, key, value_name)) {
    LinuxPathInPrefix(Prefix(), *value);
  }
  InstalledFolderInPrefix(Prefix(), key);
}

}  // namespace zkv::fuzz
