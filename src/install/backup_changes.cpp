/*
 * Compares a backup with the present game folder and puts single files back from it. Both
 * functions walk the archive from its start with an ArchiveReader and check each name they use
 * against the game folder. The comparison unpacks one record at a time into a scratch file, so
 * that the caller's describe function can read both versions as files; putting back copies
 * straight from the archive into the game file.
 */
#include "install/backup_changes.h"

#ifdef _WIN32
#include "gamefile/posix_on_windows.h"
#else
#include <unistd.h>
#endif

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "install/backup_archive.h"
#include "install/safe_path.h"

namespace zkv {

namespace {

// A file of its own in the temporary folder for the backed-up version of
// one file at a time, removed at the end.
class ScratchFile {
 public:
  ScratchFile() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zkvedit-backup-XXXXXX").string();
    // mkstemp creates the file and writes its real name over the X's in pattern, which is why
    // path_ is set afterwards. The descriptor is closed because ExtractData opens the file by
    // name.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) ThrowIoFromErrno(errno, pattern);
    ::close(fd);
    path_ = pattern;
  }
  ~ScratchFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // The record's bytes as the whole scratch file.
  const std::string& Hold(const ArchiveReader& archive, const ArchiveRecord& record) {
    archive.ExtractData(record, path_);
    return path_;
  }

 private:
  std::string path_;
};

// Needed before the first Next, which returns nothing for a file without the mark: a wrong file
// would look like a backup without changes.
void CheckArchiveMark(const ArchiveReader& reader) {
  if (!reader.HasArchiveMark()) {
    throw Error(reader.name() + " is not a backup archive (Wrong format or version!).");
  }
}

// The relative game path of a file of the folder, as the folder spells it.
std::string RelativeGamePath(const GameDir& game, const std::string& path) {
  std::string relative =
      std::filesystem::path(path).lexically_relative(std::filesystem::path(game.str())).string();
  for (char& c : relative) {
    if (c == '/') c = '\\';
  }
  return relative;
}

}  // namespace

BackupComparison ChangesSinceBackup(const GameDir& game, const std::string& archive,
                                    const DescribeFileChanges& describe) {
  ArchiveReader reader(archive);
  CheckArchiveMark(reader);
  ScratchFile scratch;
  BackupComparison comparison;
  for (;;) {
    std::optional<ArchiveRecord> record;
    try {
      record = reader.Next();
    } catch (const ArchiveError& e) {
      // A damaged archive does not discard the result: the changes found so far are returned with
      // the reason.
      comparison.cut_short = e.what();
      break;
    }
    if (!record) break;
    const std::optional<std::string> path = PathInsideFolder(game.str(), record->name);
    if (!path) continue;
    BackupChange change;
    change.stored = record->name;
    change.present = FileExists(*path);
    change.file = change.present ? RelativeGamePath(game, *path) : record->name;
    change.backup_size = record->size;
    change.current_size = change.present ? FileSize(*path) : 0;
    change.changes =
        describe(change.file, scratch.Hold(reader, *record), change.present ? *path : "");
    // Equal sizes alone do not prove equal content, so describe must have found nothing as well. A
    // missing file is always listed.
    if (change.present && change.backup_size == change.current_size &&
        change.changes == FileChanges{}) {
      continue;
    }
    comparison.changes.push_back(std::move(change));
  }
  return comparison;
}

void PutBackFromBackup(const GameDir& game, const std::string& archive, const std::string& stored) {
  ArchiveReader reader(archive);
  CheckArchiveMark(reader);
  while (const std::optional<ArchiveRecord> record = reader.Next()) {
    // The name must match exactly as stored, case and "\" included. The first match is used; a
    // later record of the same name is not reached.
    if (record->name != stored) continue;
    const std::optional<std::string> path = PathInsideFolder(game.str(), record->name);
    if (!path) break;
    const std::string folder = FolderPart(*path);
    if (!folder.empty() && !DirectoryExists(folder)) ForceDirectories(folder);
    AtomicFile out(*path);
    reader.CopyData(*record, out, [](std::int64_t) {});
    out.Commit(NoContentCheck);
    return;
  }
  throw Error("The backup " + archive + " holds no file " + stored + " inside the game folder.");
}

}  // namespace zkv
