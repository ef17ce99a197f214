// export, import, swap, backup, restore, patch and unpatch: the editor's
// file operations, with the window's questions answered by flags.
#include <algorithm>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/terminal_progress.h"
#include "gamefile/file_access.h"
#include "gamefile/settings_keys.h"
#include "install/archive_patch.h"
#include "install/backup_archive.h"
#include "install/backup_list.h"
#include "records/field_diff.h"
#include "records/ship_records.h"
#include "session/read_only.h"
#include "ships/catalogue.h"
#include "ships/ship_exchange.h"
#include "ships/ship_lists.h"
#include "ships/ship_swap.h"

namespace zkv::cli {

namespace {

// The archive's name inside the game folder. Backup writes it, restore reads it, and diff opens
// the same name when --against is not given.
constexpr const char* kBackupFile = "backup.dat";
constexpr const char* kRestoreQuestion =
    "Are you sure you want to restore all files. This will overwrite all changes made by ZKVEdit?";

// Prints what the core reported, and a closing line of the command's own.
int Done(Context& context, const std::string& closing) {
  // Take empties the dialogs' list, so the core's messages come first and the closing line last.
  // With an empty closing, as unpatch passes, the output is the core's messages alone.
  std::vector<std::string> messages = context.dialogs.Take();
  if (!closing.empty()) messages.push_back(closing);
  if (context.options.json) {
    PrintJson(context.out, {{"messages", messages}});
  } else {
    for (const std::string& message : messages) context.out << message << "\n";
  }
  return kExitDone;
}

RecordEntry ShipEntry(Context& context, const std::string& name) {
  return FindRecordEntry(ShipRecords(), context.Session(), name);
}

// The value changes of a ship from one version of its file to the next.
std::vector<FieldChange> ShipChanges(Context& context, const RecordEntry& ship,
                                     const std::vector<FieldValue>& before) {
  // The ship is loaded again here, so this must run after the write, with `before` taken ahead of
  // it.
  const std::vector<FieldValue> after = ShipRecords().Load(context.Session(), ship)->Fields();
  std::vector<FieldChange> changes;
  for (const FieldValue& value : after) {
    // Fields are paired by name, not by position, so a version that lists them in another order
    // does not show false changes.
    const auto old = std::find_if(before.begin(), before.end(),
                                  [&](const FieldValue& v) { return v.field == value.field; });
    // A field the earlier version lacked counts as empty: a new field holding 5 is reported as a
    // change from "" to 5, while a new field that is itself empty is not reported.
    const std::string old_value = old == before.end() ? std::string() : old->value;
    if (old_value != value.value) {
      changes.push_back({"ship", ship.name, ship.file, value.field, old_value, value.value});
    }
  }
  return changes;
}

}  // namespace

int ExportCommand(Context& context) {
  const RecordEntry ship = ShipEntry(context, context.options.name);
  const std::string path = ExportFilePath(context.options.file);
  // The test is made on the path ExportFilePath returned, not on the raw option, so the file that
  // is checked is the one that gets written.
  if (FileExists(path) && !context.options.yes) {
    throw Error(path + " already exists. Give --yes to replace it; nothing was written.");
  }
  const ErrorAction exporting("exporting " + ship.name);
  ExportShipExchange(context.Session(), ship, path);
  return Done(context, "Exported " + ship.name + " to " + path + ".");
}

int ImportCommand(Context& context) {
  const RecordEntry ship = ShipEntry(context, context.options.name);
  // Taken before the import, which replaces the values; afterwards there would be nothing left to
  // compare with.
  const std::vector<FieldValue> before = ShipRecords().Load(context.Session(), ship)->Fields();
  {
    const ErrorAction importing("importing " + context.options.file + " into " + ship.name);
    // This stands ahead of both the history record and the import, so a ship whose files are
    // refused gets neither.
    RefuseUnwritable(context.Session().game, ShipRecords().SavedFiles(ship));
    // The record carries the ship's name and lives to the end of this block. The import has to
    // stay inside it to be recorded, and the values are read back only after it has closed.
    const SaveHistory::Record named(&context.History(), {ship.name});
    ImportShipExchange(context.Session(), ship, context.options.file);
  }
  const std::vector<FieldChange> changes = ShipChanges(context, ship, before);
  // The result is the list of changed fields rather than a closing line. An import that alters no
  // value prints no lines in text mode and still exits with 0.
  if (context.options.json) {
    PrintJson(context.out, ChangesJson(changes));
  } else {
    for (const FieldChange& change : changes) context.out << ChangeLine(change) << "\n";
  }
  return kExitDone;
}

int SwapCommand(Context& context) {
  GameSession& session = context.Session();
  const RecordEntry a = ShipEntry(context, context.options.name);
  const RecordEntry b = ShipEntry(context, context.options.second_name);
  // The switcher's lists: the ship names, exchanged ones as "A = B".
  const ShipLists lists = BuildShipLists(session.info, session.switches);
  // The index found among the ship names is also used to index the switcher's labels, so the two
  // lists must keep the same order.
  auto position = [&](const std::string& name) {
    return static_cast<int>(std::find(lists.ships.begin(), lists.ships.end(), name) -
                            lists.ships.begin());
  };
  const int left = position(a.name);
  const int right = position(b.name);
  // The check gets both the positions and the labels, since an exchange already made shows in a
  // label such as "A = B". Either refusal throws before the history record is opened and before
  // any swap.
  switch (CheckSwap(left, right, lists.switcher[static_cast<std::size_t>(left)],
                    lists.switcher[static_cast<std::size_t>(right)])) {
    case SwapCheck::kSameShip:
      throw Error(kSameShipMessage);
    case SwapCheck::kAlreadySwapped:
      throw Error(std::string(kAlreadySwappedMessage) +
                  " An exchange is undone by swapping its two ships again.");
    case SwapCheck::kGoesAhead:
      break;
  }
  {
    // One record names both ships, so the exchange appears in the history as a single action.
    const SaveHistory::Record named(&context.History(), {a.name, b.name});
    SwapShips(session.game, session.info, session.switches, a.name, b.name);
  }
  return Done(context, "Swapped " + a.name + " and " + b.name + ".");
}

int BackupCommand(Context& context) {
  GameSession& session = context.Session();
  const ErrorAction doing("writing the backup");
  const std::string archive = session.game.Path(kBackupFile);
  // A complete backup holds the files as they were before the first change;
  // only the records of a backup that stopped part way are made whole.
  if (ArchiveIsComplete(archive)) {
    throw Error(archive +
                " exists already. It is kept, since it holds the files as they were before the "
                "first change; move it away first to make a new backup.");
  }
  // As at the first start, the swap table exists before the backup, so that a
  // restore brings it back with the ship files.
  MakeSwapTable(session);

  bool asked_about_tre = false;
  // The rule stays set while the archive is written, too. A question that does not mention
  // data.tre gets no answer, which makes the dialogs raise instead of going on.
  context.dialogs.SetAnswerRule([&](const std::string& question) -> std::optional<bool> {
    // The question is recognised by its text alone. If its wording in the core dropped the file
    // name, the backup would be refused rather than answered by the flag.
    if (question.find("data.tre") == std::string::npos) return std::nullopt;
    asked_about_tre = true;
    return context.options.include_data_tre;
  });
  const std::vector<std::string> names = BackupFileList(session.game, context.dialogs);
  if (asked_about_tre && !context.options.include_data_tre) {
    context.err << "zkv: data.tre is left out of the backup; give --include-data-tre to pack it.\n";
  }

  // The first start would offer a backup again, and its No deletes
  // backup.dat: the offer is switched off first, so that the archive holds
  // the settings file as it stays.
  const bool had_key = session.info.ValueExists(settings::kInfo, settings::kAskBackup);
  const std::string ask_backup = session.info.ReadString(settings::kInfo, settings::kAskBackup, "");
  session.info.WriteBool(settings::kInfo, settings::kAskBackup, false);
  // Whatever stops the archive, including a refused question, puts the key back as it was: the old
  // text if there was one, otherwise no key at all. The bare throw then passes the same error on.
  try {
    TerminalProgress progress(context.err, context.err_is_terminal, names.size());
    WriteBackupArchive(progress, names, archive, session.game.str(), false, "Backing up files...",
                       context.dialogs);
  } catch (...) {
    if (had_key) {
      session.info.WriteString(settings::kInfo, settings::kAskBackup, ask_backup);
    } else {
      session.info.DeleteKey(settings::kInfo, settings::kAskBackup);
    }
    throw;
  }
  return Done(context, "Backup written to " + archive + ".");
}

int RestoreCommand(Context& context) {
  GameSession& session = context.Session();
  const ErrorAction doing("restoring the backup");
  const std::string archive = session.game.Path(kBackupFile);
  if (!FileExists(archive)) throw Error("There is no backup " + archive + " to restore.");
  // Both refusals come before anything is written. Without --yes the window's own question becomes
  // the error text, and the command exits with 1.
  if (!context.options.yes) {
    throw Error(std::string(kRestoreQuestion) + " Give --yes to restore; nothing was changed.");
  }
  // As "&Restore all files" does: the swap table comes back with the ship files.
  TerminalProgress progress(context.err, context.err_is_terminal);
  if (RestoreGameFiles(progress, session.game, context.dialogs) == RestoreResult::kRejected) {
    throw Error(archive + " is not a backup archive; nothing was restored.");
  }
  // Reached only when the archive was accepted; a rejected one throws above and leaves this key
  // alone.
  session.info.WriteBool(settings::kInfo, settings::kAskBackup, false);
  return Done(context, "All files restored.");
}

int PatchCommand(Context& context) {
  GameSession& session = context.Session();
  const ErrorAction doing("patching data.tre");
  const std::int32_t count = session.info.ReadInteger(settings::kInstallData, settings::kCount, 0);
  // The last entry is numbered one below the count: a count of 3 reads key "2". With no count the
  // key is "-1", and a missing key reads as 0, which means nothing is configured. Widening to 64
  // bits keeps the subtraction from overflowing at the lowest 32-bit count.
  if (session.info.ReadInteger(settings::kInstallData, std::to_string(std::int64_t{count} - 1),
                               0) == 0) {
    return Done(context, "No patch of data.tre is configured ([InstallData] in " +
                             session.info_file_name + ").");
  }
  DataTreIsPatched(session.game, session.info, context.dialogs);
  // The outcome is told by the messages, not by the call's return value: none means there was
  // nothing left to patch. They are looked at before Done takes them out of the dialogs.
  return Done(context, context.dialogs.messages().empty() ? "data.tre is patched already." : "");
}

int UnpatchCommand(Context& context) {
  GameSession& session = context.Session();
  const ErrorAction doing("undoing the patch of data.tre");
  UninstallDataTre(session.game, context.dialogs);
  return Done(context, "");
}

}  // namespace zkv::cli
