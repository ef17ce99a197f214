/*
 * Finds Wine prefixes on disk, reads string values out of their system.reg text and converts paths
 * between the Linux and the Windows form through the dosdevices links. A registry lookup goes line
 * by line: KeyOfLine recognises the key headers and StringOfLine the values, and both have
 * Unescape decode the names before they are compared. InstalledFolderInPrefix joins the two halves
 * by passing the value that ReadMachineString finds to LinuxPathInPrefix. Nothing is cached
 * between calls. What is missing comes back as an empty string or nullopt, except that
 * WindowsPathInPrefix falls back to drive Z.
 */
#include "platform/wine_registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "gamefile/game_paths.h"
#include "gamefile/numbers.h"
#include "gamefile/text_encoding.h"

namespace zkv {

namespace {

constexpr const char* kValueOfInstallFolder = "Installed To:";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes Wine's escaping of a name or value from `pos` up to the unescaped
// character `end` (or the end of the line when end is 0). Characters above
// 127 are written as "\x" and up to four hex digits of their UTF-16 unit,
// control characters as C escapes or octal; "\\" and "\<end>" stand for
// themselves. On return pos is just past `end`; false when it is missing.
bool Unescape(const std::string& line, std::size_t& pos, char end, std::string& out) {
  // Units are gathered first and converted at the end, because a character beyond 16 bits takes
  // two units, a surrogate pair that makes one UTF-8 character only when both are converted
  // together.
  std::vector<char16_t> units;
  while (pos < line.size() && (end == 0 || line[pos] != end)) {
    char c = line[pos++];
    if (c != '\\' || pos >= line.size()) {
      units.push_back(static_cast<unsigned char>(c));
      continue;
    }
    c = line[pos++];
    switch (c) {
      case 'a':
        units.push_back(u'\a');
        break;
      case 'b':
        units.push_back(u'\b');
        break;
      case 'e':
        units.push_back(0x1B);
        break;
      case 'f':
        units.push_back(u'\f');
        break;
      case 'n':
        units.push_back(u'\n');
        break;
      case 'r':
        units.push_back(u'\r');
        break;
      case 't':
        units.push_back(u'\t');
        break;
      case 'v':
        units.push_back(u'\v');
        break;
      case 'x': {
        unsigned value = 0;
        int digits = 0;
        // Stops at the first character that is no hex digit, so "\xe9t" gives the unit 0xE9 and
        // leaves the t.
        while (digits < 4 && pos < line.size() && HexDigit(line[pos]) >= 0) {
          value = value * 16 + static_cast<unsigned>(HexDigit(line[pos++]));
          ++digits;
        }
        units.push_back(digits ? static_cast<char16_t>(value) : u'x');
        break;
      }
      default:
        if (c >= '0' && c <= '7') {
          unsigned value = static_cast<unsigned>(c - '0');
          // The first digit is already taken, so at most two more follow: "\101" gives 1, then 8,
          // then 65, the letter A.
          for (int digits = 1;
               digits < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7'; ++digits) {
            value = value * 8 + static_cast<unsigned>(line[pos++] - '0');
          }
          units.push_back(static_cast<char16_t>(value));
        } else {
          units.push_back(static_cast<unsigned char>(c));
        }
    }
  }
  if (end != 0) {
    // The loop also ends when the line runs out; without this check a cut-off name would pass as a
    // whole one.
    if (pos >= line.size()) return false;
    ++pos;
  }
  out = Utf16ToUtf8(std::u16string_view(units.data(), units.size()));
  return true;
}

// The key of a "[key] time" line.
std::optional<std::string> KeyOfLine(const std::string& line) {
  if (line.empty() || line[0] != '[') return std::nullopt;
  std::size_t pos = 1;
  std::string key;
  if (!Unescape(line, pos, ']', key)) return std::nullopt;
  return key;
}

// The string value of a '"name"="value"' or '"name"=str(2):"value"' line.
std::optional<std::string> StringOfLine(const std::string& line, const std::string& value_name) {
  if (line.empty() || line[0] != '"') return std::nullopt;
  std::size_t pos = 1;
  std::string name;
  if (!Unescape(line, pos, '"', name) || !EqualsNoCase(name, value_name)) return std::nullopt;
  // pos now stands behind the name's closing quote. Values of other types, such as dword, match
  // neither form and count as not found.
  if (line.compare(pos, 2, "=\"") == 0) {
    pos += 2;
  } else if (line.compare(pos, 9, "=str(2):\"") == 0) {
    pos += 9;
  } else {
    return std::nullopt;
  }
  std::string value;
  if (!Unescape(line, pos, '"', value)) return std::nullopt;
  return value;
}

// Key names compare regardless of case and of doubled separators.
std::string NormalKey(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '/') c = '\\';
    // Drops leading and doubled separators, so "\Software//Kelvane\" ends up as
    // "software\kelvane".
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return LowerAscii(out);
}

}  // namespace

std::string WinePrefixFolder() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix && *prefix) return prefix;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.wine";
  return {};
}

std::string WinePrefixOf(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path folder = fs::absolute(fs::path(path), ec);
  if (ec) return {};
  folder = folder.lexically_normal();
  while (true) {
    // Both must be there. For "/p/drive_c/Games" the folders tried are that one, "/p/drive_c",
    // "/p" and "/".
    if (fs::is_regular_file(folder / "system.reg", ec) &&
        fs::is_directory(folder / "dosdevices", ec)) {
      std::string found = folder.string();
      while (found.size() > 1 && found.back() == '/') found.pop_back();
      return found;
    }
    // The root folder is its own parent, so without this stop the loop would never end.
    if (!folder.has_relative_path()) return {};
    folder = folder.parent_path();
  }
}

std::string WinePrefixToName(const std::string& folder) {
  namespace fs = std::filesystem;
  const std::string prefix = WinePrefixOf(folder);
  if (prefix.empty()) return {};
  std::error_code ec;
  const std::string fallback = WinePrefixFolder();
  // Compares the folders on disk and not their spelling, so a symbolic link to the default prefix
  // counts as the default. If the default does not exist, equivalent gives false and the prefix
  // found is named.
  if (!fallback.empty() && fs::equivalent(prefix, fallback, ec)) return {};
  return prefix;
}

std::string WindowsPathInPrefix(const std::string& prefix, const std::string& linux_path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Resolves the links in the part of the path that exists and keeps the rest, so a file yet to be
  // created can be converted too. The drive roots below are resolved as well, or the texts would
  // not match.
  const fs::path path = fs::weakly_canonical(fs::absolute(fs::path(linux_path), ec), ec);
  const std::string given = path.empty() ? linux_path : path.string();
  char best_drive = 0;
  std::string best_root;
  if (!prefix.empty()) {
    for (char drive = 'a'; drive <= 'z'; ++drive) {
      std::error_code link_ec;
      const fs::path root =
          fs::canonical(fs::path(prefix) / "dosdevices" / (std::string(1, drive) + ":"), link_ec);
      if (link_ec || !fs::is_directory(root, link_ec)) continue;
      std::string text = root.string();
      // The closing "/" keeps "/p/drive_c" from holding "/p/drive_c2/x".
      if (text.back() != '/') text += '/';
      const bool holds = given.compare(0, text.size(), text) == 0 || given + "/" == text;
      // With c: at "/p/drive_c/" and z: at "/", the path "/p/drive_c/Games" fits both; the longer
      // root wins and gives "C:\Games". Of equal roots the first letter is kept.
      if (holds && text.size() > best_root.size()) {
        best_drive = drive;
        best_root = text;
      }
    }
  }
  std::string rest;
  if (best_drive) {
    rest = given.size() >= best_root.size() ? given.substr(best_root.size()) : std::string();
  } else {
    best_drive = 'z';
    rest = given.empty() || given[0] != '/' ? given : given.substr(1);
  }
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  return std::string(1, static_cast<char>(best_drive - 'a' + 'A')) + ":\\" + rest;
}

std::optional<std::string> ReadMachineString(const std::string& system_reg_file,
                                             const std::string& key,
                                             const std::string& value_name) {
  std::ifstream in(system_reg_file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string wanted = NormalKey(key);
  bool in_key = false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (const auto header = KeyOfLine(line)) {
      // Value lines belong to the last header seen, so the header of another key ends the wanted
      // one.
      in_key = NormalKey(*header) == wanted;
      continue;
    }
    if (!in_key) continue;
    if (auto value = StringOfLine(line, value_name)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> LinuxPathInPrefix(const std::string& prefix,
                                             const std::string& windows_path) {
  if (prefix.empty() || windows_path.size() < 2 || windows_path[1] != ':') return std::nullopt;
  const char drive = LowerAscii(windows_path.substr(0, 1))[0];
  if (drive < 'a' || drive > 'z') return std::nullopt;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path link = fs::path(prefix) / "dosdevices" / (std::string(1, drive) + ":");
  const fs::path root = fs::canonical(link, ec);
  if (ec || !fs::is_directory(root, ec)) return std::nullopt;
  std::string rest = windows_path.substr(2);
  std::string path = ResolvePath(root.string(), rest);
  const bool folder = !rest.empty() && (rest.back() == '\\' || rest.back() == '/');
  if (folder && path.back() != '/') path += '/';
  return path;
}

std::string InstalledFolderInPrefix(const std::string& prefix, const std::string& key) {
  if (prefix.empty()) return {};
  const std::string system_reg = prefix + "/system.reg";
  std::optional<std::string> value = ReadMachineString(system_reg, key, kValueOfInstallFolder);
  const std::string software = "software\\";
  // "Software\Kelvane" is tried again as "Software\Wow6432Node\Kelvane". The test looks at the key
  // as given, so its first separator must be a backslash.
  if (!value && LowerAscii(key).rfind(software, 0) == 0) {
    value = ReadMachineString(system_reg, "Software\\Wow6432Node\\" + key.substr(software.size()),
                              kValueOfInstallFolder);
  }
  if (!value || value->empty()) return {};
  const char last = value->back();
  // The added separator makes LinuxPathInPrefix end its result with "/", also when the registry
  // value has none.
  if (last != '\\' && last != '/') *value += '\\';
  return LinuxPathInPrefix(prefix, *value).value_or("");
}

}  // namespace zkv
