// Settings files: every section and key a text may hold, read in every way
// the program reads them; and one key written, which changes that key alone,
// and deleted again.
#include "gamefile/ini_file.h"

#include <algorithm>
#include <map>
#include <vector>

#include "fuzz/harness.h"
#include "gamefile/numbers.h"

namespace zkv::fuzz {

namespace {

// The section names a reader of the text would see, between "[" and "]",
// each once (regardless of case).
std::vector<std::string> SectionNames(std::span<const std::uint8_t> text) {
  std::vector<std::string> names = {"Info", "ships"};
  const auto known = [&](const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return EqualsNoCase(n, name); });
  };
  const std::string all(text.begin(), text.end());
  std::size_t start = 0;
  while (start < all.size() && names.size() < 16) {
    std::size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    const std::string line = Trim(std::string_view(all).substr(start, end - start));
    if (!line.empty() && line[0] == '[') {
      const std::string name = Trim(line.substr(1, line.find(']') - 1));
      if (!known(name)) names.push_back(name);
    }
    start = end + 1;
  }
  return names;
}

struct Entry {
  std::string section, key, value;
};

// Every entry of the sections the text names, read in every way the program
// reads settings.
std::vector<Entry> ReadEverything(const IniFile& ini, const std::vector<std::string>& sections) {
  std::vector<Entry> entries;
  for (const std::string& section : sections) {
    const auto keys = ini.ReadSection(section);
    const auto pairs = ini.ReadSectionValues(section);
    Require(keys.size() == pairs.size(), [&] { return "[" + section + "] lists other keys"; });
    // Every key line is listed; reading a key gives its first line. Each
    // line is read back in one of the ways the program reads keys, in turn.
    std::map<std::string, std::string> first;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::string& key = keys[i];
      Require(key == pairs[i].first,
              [&] { return "[" + section + "] lists its keys in two orders"; });
      const auto [line, is_first] = first.try_emplace(LowerAscii(key), pairs[i].second);
      if (is_first) entries.push_back({section, key, pairs[i].second});
      switch (i % 4) {
        case 0:
          Require(ini.ReadString(section, key, "\x01") == line->second,
                  [&] { return "[" + section + "] " + key + " does not read as its first line"; });
          break;
        case 1:
          Require(ini.ValueExists(section, key),
                  [&] { return "[" + section + "] " + key + " is missing"; });
          break;
        case 2:
          ini.ReadInteger(section, key, 7);
          break;
        default:
          ini.ReadBool(section, key, true);
      }
    }
    ini.SectionExists(section);
  }
  return entries;
}

// The settings file of the fuzzed text.
const std::string& SettingsFile() {
  static const std::string file = MemoryGame().Path("uxinfo.dat");
  return file;
}

}  // namespace

ZKV_FUZZ_TARGET(ini_file) {
  const auto text = input.Rest();
  Memory().Put(SettingsFile(), text);
  const FreshSettings fresh({SettingsFile()});
  ReadEverything(IniFile(SettingsFile()), SectionNames(text));
}

ZKV_FUZZ_TARGET(ini_write) {
  const std::uint8_t pick = input.Byte();
  std::string value = input.TextPart();
  value.erase(std::remove_if(value.begin(), value.end(),
                             [](char c) { return static_cast<unsigned char>(c) < ' '; }),
              value.end());
  value = Trim(value);
  // Quotes around a value are dropped when it is read: it gets a letter first.
  if (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.insert(0, "v");
  const auto text = input.Rest();
  Memory().Put(SettingsFile(), text);
  const FreshSettings fresh({SettingsFile()});
  IniFile ini(SettingsFile());
  const std::vector<std::string> sections = SectionNames(text);
  const std::vector<Entry> entries = ReadEverything(ini, sections);

  // One key, of the file or a new one, gets a value that fits on its line.
  const std::string section = sections[pick % sections.size()];
  const auto keys = ini.ReadSection(section);
  const std::string key =
      keys.empty() || (pick & 0x80) ? "FuzzKey" : keys[(pick >> 3) % keys.size()];
  ini.WriteString(section, key, value);
  Require(ini.ReadString(section, key, "\x01") == value,
          [&] { return "[" + section + "] " + key + " does not read back as written"; });
  for (const Entry& e : entries) {
    if (EqualsNoCase(e.section, section) && EqualsNoCase(e.key, key)) continue;
    Require(ini.ReadString(e.section, e.key, "\x01") == e.value, [&] {
      return "writing [" + section + "] " + key + " changed [" + e.section + "] " + e.key;
    });
  }
  ini.DeleteKey(section, key);
  Require(!ini.ValueExists(section, key), [&] { return "[" + section + "] " + key + " stays"; });
}

}  // namespace zkv::fuzz
