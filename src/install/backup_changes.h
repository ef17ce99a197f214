// What changed since the backup: every file of backup.dat compared with the
// game folder by a describer (field by field where field tables know the
// file), and a file put back as the backup holds it. The archive is only
// read; a file is put back by one whole-file replacement, which the save
// history keeps like any other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamefile/field_change.h"
#include "gamefile/game_paths.h"

namespace zkv {

// A file of the archive that differs from the game folder.
struct BackupChange {
  std::string file;     // relative game path as the folder spells it ("Ships\kestrel.iff"),
                        // the archive's name when the folder lacks the file
  std::string stored;   // the name the archive holds it under
  bool present = true;  // false: the game folder lacks the file
  std::int64_t backup_size = 0;
  std::int64_t current_size = 0;
  FileChanges changes;  // from the backed-up version to the folder's
};

struct BackupComparison {
  std::vector<BackupChange> changes;
  // Why the archive ended before its last file (a backup that stopped part
  // way holds only the files before it), or "" when it is whole.
  std::string cut_short;
};

// The files of `archive` that differ from their game folder version, in the
// archive's order; of an archive cut short, those of its whole records. A
// name the archive holds that would lie outside the game folder is left out.
// Raises Error for an archive of another format.
BackupComparison ChangesSinceBackup(const GameDir& game, const std::string& archive,
                                    const DescribeFileChanges& describe);

// Puts the archive's file `stored` back into the game folder byte for byte
// (creating its folder), as one replacement. Raises Error when the archive
// holds no such file.
void PutBackFromBackup(const GameDir& game, const std::string& archive, const std::string& stored);

}  // namespace zkv
