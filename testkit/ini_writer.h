// Plain INI text: "[Section]" lines and "key=value" lines, in the order given.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zkv::testkit {

using IniEntries = std::vector<std::pair<std::string, std::string>>;

struct IniSection {
  std::string name;
  IniEntries entries;  // key order matters, so no map
};

using IniDocument = std::vector<IniSection>;

enum class LineEnd { kCrLf, kLf };

std::string ini_text(const IniDocument& doc, LineEnd line_end = LineEnd::kCrLf);
void write_ini(const std::filesystem::path& path, const IniDocument& doc,
               LineEnd line_end = LineEnd::kCrLf);

}  // namespace zkv::testkit
