/*
 * Writes a small Wine prefix: folders, drive links and a system.reg text. Registry strings pass
 * through wine_escape, which works on UTF-16 units from utf16 because the escapes are defined on
 * those units. system_reg_text groups the values by key and returns plain text, and
 * write_wine_prefix puts it on disk last.
 */
#include "testkit/wine_prefix.h"

#include <cstdio>
#include <map>
#include <stdexcept>

#include "testkit/files.h"

namespace zkv::testkit {

namespace {

std::u16string utf16(const std::string& utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    char32_t point = 0;
    std::size_t length = 1;
    // The lead byte's high bits give the sequence length, and the mask keeps its payload bits. A
    // stray continuation byte such as 0x80 matches no case and throws.
    if (c < 0x80) {
      point = c;
    } else if ((c >> 5) == 0x6) {
      point = c & 0x1F;
      length = 2;
    } else if ((c >> 4) == 0xE) {
      point = c & 0x0F;
      length = 3;
    } else if ((c >> 3) == 0x1E) {
      point = c & 0x07;
      length = 4;
    } else {
      throw std::invalid_argument("testkit: no UTF-8 text");
    }
    if (i + length > utf8.size()) throw std::invalid_argument("testkit: UTF-8 text cut short");
    for (std::size_t k = 1; k < length; ++k) {
      point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += length;
    // Points beyond 16 bits become a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD83D
    // and 0xDE00. wine_escape then escapes the halves separately.
    if (point >= 0x10000) {
      point -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(point));
    }
  }
  return out;
}

bool is_hex(char16_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string wine_escape(const std::string& utf8, const std::string& specials) {
  // Indexed by the control character's code, with a dot where no letter escape exists: entry 10 is
  // n, so a newline becomes \n.
  static const char escapes[33] = ".......abtnvfr.............e....";
  const std::u16string units = utf16(utf8);
  std::string out;
  char buffer[16];
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t c = units[i];
    const bool hex_follows = i + 1 < units.size() && units[i + 1] < 128 && is_hex(units[i + 1]);
    if (c > 127) {
      // Padding keeps a following hex digit out of the number: 0xE9 before "a" gives \x00e9a,
      // before "z" just \xe9z.
      std::snprintf(buffer, sizeof buffer, hex_follows ? "\\x%04x" : "\\x%x", unsigned{c});
      out += buffer;
    } else if (c < 32) {
      const bool octal_follows = i + 1 < units.size() && units[i + 1] >= '0' && units[i + 1] <= '7';
      if (escapes[c] != '.') {
        out += '\\';
        out += escapes[c];
      } else {
        // Octal has the same problem: code 1 before "2" gives \0012, since \12 would read as code
        // 10.
        std::snprintf(buffer, sizeof buffer, octal_follows ? "\\%03o" : "\\%o", unsigned{c});
        out += buffer;
      }
    } else {
      if (c == '\\' || specials.find(static_cast<char>(c)) != std::string::npos) out += '\\';
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string system_reg_text(const WinePrefixSpec& plan) {
  std::string text = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
  if (plan.win64) text += "#arch=win64\n";
  // Keys in the order of their first value, each key once.
  std::vector<std::string> keys;
  // The map sorts its keys, so the separate vector keeps the order. The pointers refer into
  // plan.values and hold only while the plan lives.
  std::map<std::string, std::vector<const RegistryString*>> by_key;
  for (const RegistryString& value : plan.values) {
    if (!by_key.count(value.key)) keys.push_back(value.key);
    by_key[value.key].push_back(&value);
  }
  // A fixed start, raised by one per key, makes equal plans give equal text.
  long time = 1700000000;
  for (const std::string& key : keys) {
    text += "\n[" + wine_escape(key, "[]") + "] " + std::to_string(time++) + "\n";
    text += "#time=1da1b2c3d4e5f60\n";
    for (const RegistryString* value : by_key[key]) {
      text += "\"" + wine_escape(value->name, "\"") + "\"=";
      text += value->expand ? "str(2):\"" : "\"";
      text += wine_escape(value->value, "\"") + "\"\n";
    }
  }
  return text;
}

void write_wine_prefix(const std::filesystem::path& prefix, const WinePrefixSpec& plan) {
  namespace fs = std::filesystem;
  fs::create_directories(prefix / "dosdevices");
  fs::create_directories(prefix / "drive_c");
  for (const std::string& folder : plan.folders) fs::create_directories(prefix / folder);
  for (const auto& [drive, target] : plan.drives) {
    const fs::path link = prefix / "dosdevices" / (std::string(1, drive) + ":");
    // create_symlink fails when the name exists, so an old link goes first, which lets a prefix be
    // written twice. Removing a missing link does nothing.
    fs::remove(link);
    fs::create_symlink(target, link);
  }
  write_text_file(prefix / "system.reg", system_reg_text(plan));
}

}  // namespace zkv::testkit
