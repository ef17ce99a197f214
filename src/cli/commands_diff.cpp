// diff: every file of the backup archive against the game folder, described
// field by field by the core's field diff. The archive is only read: each
// record's bytes go to a scratch file for the comparison and nothing of the
// game folder is written.
#include <stdlib.h>

#include <filesystem>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/terminal_progress.h"
#include "gamefile/file_access.h"
#include "install/backup_archive.h"
#include "install/safe_path.h"
#include "records/field_diff.h"

namespace zkv::cli {

namespace {

constexpr const char* kOtherBytesField = "other_bytes";

// A folder of its own for the old versions, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zkv-diff-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) ThrowIoFromErrno(errno, pattern);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The record's bytes as a file of their own.
  std::string Extract(const ArchiveReader& archive, const ArchiveRecord& record) const {
    const std::string copy = (path_ / "old").string();
    archive.ExtractData(record, copy);
    return copy;
  }

 private:
  std::filesystem::path path_;
};

// The game path of a file as the folder spells it ("Ships\kestrel.iff" for
// the archive's "ships\kestrel.iff"), or the archive's name when it is gone.
std::string GamePathOf(const GameDir& game, const std::string& path, const std::string& stored) {
  if (!FileExists(path)) return stored;
  std::string relative =
      std::filesystem::path(path).lexically_relative(std::filesystem::path(game.str())).string();
  for (char& c : relative) {
    if (c == '/') c = '\\';
  }
  return relative;
}

void PrintText(std::ostream& out, const std::vector<FieldChange>& changes) {
  for (const FieldChange& change : changes) {
    if (change.field == kOtherBytesField) {
      out << change.file << ": " << change.new_value
          << (change.new_value == "1" ? " other byte differs\n" : " other bytes differ\n");
    } else if (change.kind == kOtherFileKind) {
      out << change.file << ": size " << (change.old_value.empty() ? "(none)" : change.old_value)
          << " \u2192 " << (change.new_value.empty() ? "(none)" : change.new_value) << "\n";
    } else {
      out << ChangeLine(change) << "\n";
    }
  }
}

}  // namespace

int DiffCommand(Context& context) {
  GameSession& session = context.Session();
  const bool own = context.options.against.empty();
  const std::string archive = own ? session.game.Path("backup.dat") : context.options.against;
  if (!FileExists(archive)) {
    throw Error("There is no backup archive " + archive + (own ? "; zkv backup makes one." : "."));
  }
  ArchiveReader reader(archive);
  if (!reader.HasArchiveMark()) {
    throw Error(archive + " is not a backup archive (Wrong format or version!).");
  }

  const ScratchFolder scratch;
  FileDescriber describer(session);
  TerminalProgress progress(context.err, context.err_is_terminal,
                            static_cast<std::size_t>(std::max(reader.RecordCount(), 0)));
  progress.Begin("Comparing", false);
  std::vector<FieldChange> changes;
  while (const std::optional<ArchiveRecord> record = reader.Next()) {
    progress.ShowFile(record->name);
    const std::optional<std::string> path = PathInsideFolder(session.game.str(), record->name);
    if (!path) {
      context.err << "zkv: the archive's file \"" << record->name
                  << "\" would lie outside the game folder; it is not compared.\n";
      continue;
    }
    const std::string relative = GamePathOf(session.game, *path, record->name);
    const FileChanges file = describer.Describe(relative, scratch.Extract(reader, *record), *path);
    changes.insert(changes.end(), file.fields.begin(), file.fields.end());
    if (file.other_bytes > 0) {
      changes.push_back({kOtherFileKind, relative, relative, kOtherBytesField, "",
                         std::to_string(file.other_bytes)});
    }
  }
  progress.Finish();

  if (context.options.json) {
    PrintJson(context.out, ChangesJson(changes));
  } else {
    PrintText(context.out, changes);
  }
  return kExitDone;
}

}  // namespace zkv::cli
