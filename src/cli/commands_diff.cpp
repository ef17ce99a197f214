// diff: every file of the backup archive against the game folder, described
// field by field by the core's field diff. The archive is only read: each
// record is compared where it lies in it (read once into memory when the
// record readers read it, else as it streams), and nothing is written.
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

// The name under which a record's version is read as a file of its own
// (StretchAsFile) while it is compared: no file on disk has it.
std::string BackedUpName(const ArchiveReader& reader, const ArchiveRecord& record) {
  return reader.name() + ":" + std::to_string(record.index) + ":" + record.name;
}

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
    const StretchAsFile stored(BackedUpName(reader, *record),
                               {archive, record->data_at, record->size});
    const FileChanges file = describer.Describe(relative, stored.name(), *path);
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
