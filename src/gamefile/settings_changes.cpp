/*
 * Compares two versions of a settings file after both have gone through the ini reader, and builds
 * one FileChanges from the result. Keys are matched by section and name: first those of the new
 * version, in its order, then the keys a surviving section lost, then whole sections that went.
 * Lines the reader reports as unread are compared as raw text and add only to a byte count. The
 * functions share no state.
 */
#include "gamefile/settings_changes.h"

#include <algorithm>

#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"
#include "gamefile/numbers.h"

namespace zkv {

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// The result points into `contents`, which must outlive it and stay unmodified. The first match in
// order wins.
const IniContents::Section* SectionNamed(const IniContents& contents, const std::string& name) {
  for (const IniContents::Section& section : contents.sections) {
    if (EqualsNoCase(section.name, name)) return &section;
  }
  return nullptr;
}

const std::pair<std::string, std::string>* KeyNamed(const Keys& keys, const std::string& name) {
  for (const auto& key : keys) {
    if (EqualsNoCase(key.first, name)) return &key;
  }
  return nullptr;
}

// An absent version becomes default contents without reaching the reader.
IniContents Read(const std::string& path) {
  if (path.empty() || !FileExists(path)) return {};
  return ReadIniContents(path);
}

// The bytes of the lines that only one version has: lines taken out and put
// in at the same place count the bytes by which they differ, the rest whole.
std::int64_t UnreadBytes(std::vector<std::string> old_lines, std::vector<std::string> new_lines) {
  // Each match removes one copy from both lists, so a line that only moved costs nothing, while
  // duplicates cancel one for one: two copies against one leave a single line to count.
  for (auto line = old_lines.begin(); line != old_lines.end();) {
    const auto same = std::find(new_lines.begin(), new_lines.end(), *line);
    if (same == new_lines.end()) {
      ++line;
      continue;
    }
    new_lines.erase(same);
    line = old_lines.erase(line);
  }
  std::int64_t bytes = 0;
  const std::size_t paired = std::min(old_lines.size(), new_lines.size());
  for (std::size_t i = 0; i < paired; ++i) {
    const std::string& a = old_lines[i];
    const std::string& b = new_lines[i];
    const std::size_t common = std::min(a.size(), b.size());
    // Positions are compared without realigning: "abc" against "abXde" gives 1 differing byte here
    // plus 2 for the longer tail, 3 in all.
    for (std::size_t k = 0; k < common; ++k) bytes += a[k] != b[k] ? 1 : 0;
    bytes += static_cast<std::int64_t>(std::max(a.size(), b.size()) - common);
  }
  for (std::size_t i = paired; i < old_lines.size(); ++i)
    bytes += static_cast<std::int64_t>(old_lines[i].size());
  for (std::size_t i = paired; i < new_lines.size(); ++i)
    bytes += static_cast<std::int64_t>(new_lines[i].size());
  return bytes;
}

}  // namespace

bool IsSettingsFile(std::string_view relative) {
  const std::string name = LowerAscii(FileNamePart(relative));
  if (name == "backup.dat") return false;
  for (const char* extension : {".dat", ".def", ".ini"}) {
    const std::string_view end(extension);
    // The strict size test demands something before the extension, so a file named just ".ini"
    // does not count.
    if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0) {
      return true;
    }
  }
  return false;
}

std::optional<FileChanges> DescribeSettingsChanges(const std::string& relative,
                                                   const std::string& old_file,
                                                   const std::string& new_file) {
  const IniContents before = Read(old_file);
  const IniContents after = Read(new_file);
  if (!before.text || !after.text) return std::nullopt;
  FileChanges changes;
  const auto add = [&](const std::string& section, const std::string& key,
                       const std::string& old_value, const std::string& new_value) {
    changes.fields.push_back({kSettingKind, section, relative, key, old_value, new_value});
  };
  // Every key the new version has, in its order; then what it lost.
  for (const IniContents::Section& section : after.sections) {
    const IniContents::Section* old_section = SectionNamed(before, section.name);
    for (const auto& [key, value] : section.keys) {
      const auto* old_key = old_section ? KeyNamed(old_section->keys, key) : nullptr;
      if (!old_key) {
        add(section.name, key, "", value);
      } else if (old_key->second != value) {
        // Names match regardless of case but values must be identical, so "run=1" turned into
        // "Run=1" adds no field.
        add(section.name, key, old_key->second, value);
      }
    }
    if (!old_section) continue;
    for (const auto& [key, value] : old_section->keys) {
      if (!KeyNamed(section.keys, key)) add(section.name, key, value, "");
    }
  }
  for (const IniContents::Section& section : before.sections) {
    // Sections found in both versions had their lost keys added above; skipping them here keeps
    // those from being listed twice.
    if (SectionNamed(after, section.name)) continue;
    for (const auto& [key, value] : section.keys) add(section.name, key, value, "");
  }
  changes.other_bytes = UnreadBytes(before.unread_lines, after.unread_lines);
  if (changes == FileChanges{}) return std::nullopt;
  return changes;
}

}  // namespace zkv
