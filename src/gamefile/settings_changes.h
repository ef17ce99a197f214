// What changed between two versions of a settings file, key by key: a key's
// value changed, a key added ("(none)" before) or removed ("(none)" after),
// by section and key as reads see them (through the settings-file reader, so
// letter case, quotes, UTF-16 and repeated sections count as they do for
// the program). The lines no read sees are counted as other bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gamefile/field_change.h"

namespace zkv {

// Whether the game file `relative` is one of the settings files (".dat",
// ".def" or ".ini", the backup archive backup.dat aside).
bool IsSettingsFile(std::string_view relative);

// The changes from old_file to new_file (paths on disk; an empty path, or a
// missing file, stands for a file that is not there), each a FieldChange of
// kind kSettingKind: the section as its name, the key as its field. Nothing
// when either version is no text, or when no read would see a difference
// (the bytes alone then tell what changed).
std::optional<FileChanges> DescribeSettingsChanges(const std::string& relative,
                                                   const std::string& old_file,
                                                   const std::string& new_file);

}  // namespace zkv
