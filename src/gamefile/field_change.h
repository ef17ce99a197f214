// What changed between two versions of a game file, in the words of the field
// tables: one entry per field of a named record whose shown value differs (or
// per key of a settings file), and a count of the other bytes that differ.
// The command line prints these (its diff and dry runs), the history journal
// keeps them with each save.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zkv {

// The kind of a key of a settings file: its section is the change's name,
// the key its field ("uxinfo.dat", "Info", "AskBackup").
inline constexpr const char* kSettingKind = "setting";
// The kind of a change of a whole file that no field table describes (its
// size, its other bytes); the file is its name.
inline constexpr const char* kOtherFileKind = "file";

struct FieldChange {
  std::string kind;       // "ship", "gun", "missile", "pilot", "hardpoint", "flame", "setting"
  std::string name;       // the record's name as the pages list it
  std::string file;       // the game file, as a relative game path ("Ships\\fighter.iff")
  std::string field;      // the field's command-line name ("speed_max")
  std::string old_value;  // as the page shows it
  std::string new_value;

  bool operator==(const FieldChange&) const = default;
};

struct FileChanges {
  std::vector<FieldChange> fields;
  // Bytes that differ outside every known field (a file of another length
  // counts every byte beyond the shorter one).
  std::int64_t other_bytes = 0;

  bool operator==(const FileChanges&) const = default;
};

// The records the changes name, each once, in their order (a key of a
// settings file or a whole file names none).
inline std::vector<std::string> ChangedRecords(const FileChanges& changes) {
  std::vector<std::string> names;
  for (const FieldChange& c : changes.fields) {
    if (c.kind == kSettingKind || c.kind == kOtherFileKind || c.name.empty()) continue;
    if (std::find(names.begin(), names.end(), c.name) == names.end()) names.push_back(c.name);
  }
  return names;
}

// Describes the change from old_file to new_file (paths on disk), both
// versions of the game file `relative` (a relative game path). Either path may
// be empty for a file that did not exist before or does not exist after.
using DescribeFileChanges = std::function<FileChanges(
    const std::string& relative, const std::string& old_file, const std::string& new_file)>;

}  // namespace zkv
