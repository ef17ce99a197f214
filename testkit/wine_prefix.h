// A Wine prefix as far as the installer reads it: the registry file system.reg (the keys of
// HKEY_LOCAL_MACHINE, written the way Wine writes them) and the drive links in dosdevices\.
//
// system.reg holds a header, then per key a line "[key] <time>", a "#time=" line and one line
// '"name"="value"' per string value. Key and value texts are escaped as Wine does: "\" is doubled,
// the quote (in names and values) and "[" "]" (in key names) get a "\" in front, control
// characters become C escapes ("\n") and characters above 127 become "\x" with the hexadecimal
// UTF-16 unit (four digits when a hex digit follows, else as few as needed).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zkv::testkit {

struct RegistryString {
  std::string
      key;  // under HKEY_LOCAL_MACHINE, "\" separated, e.g. "Software\Kelvane\Zelkar Vorune"
  std::string name;     // e.g. "Installed To:"
  std::string value;    // UTF-8
  bool expand = false;  // REG_EXPAND_SZ, written str(2):"..."
};

struct WinePrefixSpec {
  bool win64 = true;  // the "#arch=win64" line
  std::vector<RegistryString> values;
  // dosdevices links: drive letter and the link's target (relative to dosdevices\ or absolute).
  std::vector<std::pair<char, std::string>> drives = {{'c', "../drive_c"}, {'z', "/"}};
  std::vector<std::string> folders;  // created under the prefix, e.g. "drive_c/Games/Vorune"
};

// Wine's escaping of one text; `specials` are the characters that get a "\" in front.
std::string wine_escape(const std::string& utf8, const std::string& specials);
std::string system_reg_text(const WinePrefixSpec& plan);
void write_wine_prefix(const std::filesystem::path& prefix, const WinePrefixSpec& plan);

}  // namespace zkv::testkit
