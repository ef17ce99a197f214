// mod export, check and apply: a modder's field changes as a .zkm file,
// made, checked and applied by the core's mods.
#include <algorithm>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/terminal_progress.h"
#include "gamefile/file_access.h"
#include "install/backup_changes.h"
#include "records/field_diff.h"
#include "records/mod_file.h"

namespace zkv::cli {

namespace {

constexpr const char* kBackupFile = "backup.dat";

std::vector<ChangedFile> ChangesSinceTheBackup(Context& context) {
  GameSession& session = context.Session();
  const std::string archive = session.game.Path(kBackupFile);
  if (!FileExists(archive)) {
    throw Error("There is no backup archive " + archive + "; zkv backup makes one.");
  }
  const BackupComparison comparison =
      ChangesSinceBackup(session.game, archive, MakeFileDescriber(session));
  if (!comparison.cut_short.empty()) context.err << "zkv: " << comparison.cut_short << "\n";
  std::vector<ChangedFile> files;
  for (const BackupChange& change : comparison.changes) {
    files.push_back({change.file, change.changes});
  }
  return files;
}

// The files of the entries, oldest entry first.
std::vector<ChangedFile> ChangesOfEntries(Context& context) {
  std::vector<std::int64_t> ids = context.options.entries;
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::vector<ChangedFile> files;
  for (const std::int64_t id : ids) {
    const std::optional<HistoryEntry> entry = context.History().Find(id);
    if (!entry) throw Error("There is no history entry " + std::to_string(id) + ".");
    for (const HistoryFile& file : entry->files) files.push_back({file.file, file.changes});
  }
  return files;
}

std::size_t RecordCount(const Mod& mod) {
  std::vector<std::pair<std::string, std::string>> records;
  for (const ModChange& change : mod.changes) records.emplace_back(change.kind, change.name);
  std::sort(records.begin(), records.end());
  return static_cast<std::size_t>(std::unique(records.begin(), records.end()) - records.begin());
}

std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

Json CheckJson(const ModCheck& check) {
  const ModChange& c = check.change;
  Json json = {{"kind", c.kind},
               {"name", c.name},
               {"field", c.field},
               {"from", JsonValue(c.from)},
               {"to", JsonValue(c.to)},
               {"state", ModStateText(check.state)},
               {"found", JsonValue(check.found)}};
  if (!check.reason.empty()) json["reason"] = check.reason;
  return json;
}

Json ReportJson(const ModReport& report) {
  Json checks = Json::array();
  for (const ModCheck& check : report.checks) checks.push_back(CheckJson(check));
  return {{"game", report.game},
          {"other_game", report.other_game},
          {"applies", report.Clean()},
          {"changes", std::move(checks)}};
}

}  // namespace

int ModExportCommand(Context& context) {
  const Options& o = context.options;
  if (o.since_backup && !o.entries.empty()) {
    throw UsageError("Give --since-backup or --entry, not both.");
  }
  if (FileExists(o.file) && !o.yes) {
    throw Error(o.file + " already exists. Give --yes to replace it; nothing was written.");
  }
  const std::vector<ChangedFile> files =
      o.entries.empty() ? ChangesSinceTheBackup(context) : ChangesOfEntries(context);
  ModExport made = MakeMod(context.Session(), files);
  made.mod.title = o.title;
  made.mod.author = o.author;
  made.mod.description = o.description;
  std::vector<std::string> messages;
  if (const std::string left_out = LeftOutText(made.left_out); !left_out.empty()) {
    messages.push_back(left_out);
  }
  if (made.mod.changes.empty()) {
    for (const std::string& message : messages) context.err << "zkv: " << message << "\n";
    throw Error(o.entries.empty() ? "No field changed since the backup; no mod was written."
                                  : "Those entries changed no field; no mod was written.");
  }
  WriteModFile(o.file, made.mod);
  messages.push_back("Wrote " + Counted(made.mod.changes.size(), "change", "changes") + " of " +
                     Counted(RecordCount(made.mod), "record", "records") + " to " + o.file + ".");
  if (o.json) {
    PrintJson(context.out, {{"messages", messages}});
  } else {
    for (const std::string& message : messages) context.out << message << "\n";
  }
  return kExitDone;
}

int ModCheckCommand(Context& context) {
  const Mod mod = ReadModFile(context.options.file);
  const ModReport report = CheckMod(context.Session(), mod);
  if (context.options.json) {
    PrintJson(context.out, ReportJson(report));
  } else {
    for (const ModCheck& check : report.checks) {
      context.out << ModStateText(check.state) << "\t" << ModCheckLine(check) << "\n";
    }
    context.out << ModSummary(report) << "\n";
  }
  return report.Clean() ? kExitDone : kExitRefused;
}

int ModApplyCommand(Context& context) {
  const Options& o = context.options;
  const Mod mod = ReadModFile(o.file);
  ModApplied applied;
  {
    TerminalProgress progress(context.err, context.err_is_terminal);
    ModApplyOptions options{o.force, o.dry_run};
    if (!o.dry_run) {
      options.progress = [&](std::size_t, std::size_t, const std::string& name) {
        progress.ShowFile(name);
      };
      progress.Begin("Applying", false);
    }
    try {
      applied = ApplyMod(context.Session(), context.History(), mod, o.file, options);
    } catch (const ModRefused& e) {
      progress.Finish();
      context.err << "zkv: " << e.what() << "\n";
      if (!o.force && !e.report().Blocked()) {
        context.err << "zkv: give --force to set the conflicting fields to the mod's values.\n";
      }
      return kExitRefused;
    } catch (...) {
      progress.Finish();
      throw;
    }
    progress.Finish();
  }
  std::vector<std::string> messages;
  for (const ModCheck& check : applied.overridden) {
    messages.push_back((o.dry_run ? "Would override: " : "Overrode: ") + ModCheckLine(check));
  }
  if (applied.report.other_game) messages.push_back(ModSummary(applied.report));
  if (applied.already > 0) {
    messages.push_back(Counted(applied.already, "change is", "changes are") +
                       " applied already and passed over.");
  }
  if (applied.written.empty()) {
    messages.push_back("Every change of the mod is applied already; nothing was written.");
  } else if (!o.dry_run) {
    messages.push_back("Applied \"" + ModAction(mod, o.file) +
                       "\": " + Counted(applied.written.size(), "field", "fields") + " of " +
                       Counted(applied.records, "record", "records") +
                       ", one history entry (zkv undo takes it back).");
  }
  if (o.json) {
    PrintJson(context.out, {{"changes", ChangesJson(applied.written)}, {"messages", messages}});
  } else {
    for (const FieldChange& change : applied.written) context.out << ChangeLine(change) << "\n";
    for (const std::string& message : messages) context.out << message << "\n";
  }
  if (o.dry_run) context.err << "zkv: dry run, nothing was written.\n";
  return kExitDone;
}

}  // namespace zkv::cli
