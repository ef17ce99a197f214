// mod export, check and apply: a modder's field changes as a .zkm file,
// made, checked and applied by the core's mods.
#include <algorithm>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/terminal_progress.h"
#include "gamefile/file_access.h"
#include "records/field_diff.h"
#include "records/mod_file.h"

namespace zkv::cli {

namespace {

// The files of the entries, oldest entry first.
std::vector<ChangedFile> ChangesOfEntries(Context& context) {
  // The ids are sorted first because std::unique drops only neighbouring repeats. Entries 7, 3, 7
  // become 3, 7, so an id given twice adds its files once.
  std::vector<std::int64_t> ids = context.options.entries;
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::vector<ChangedFile> files;
  for (const std::int64_t id : ids) {
    const std::optional<HistoryEntry> entry = context.History().Find(id);
    // One unknown id ends the whole export. ModExportCommand calls this before WriteMadeMod, so
    // the mod file has not been touched by then.
    if (!entry) throw Error("There is no history entry " + std::to_string(id) + ".");
    // A file that several entries changed appears here once per entry, in the order of the ids.
    // The order matters to whoever combines the changes of one field.
    for (const HistoryFile& file : entry->files) files.push_back({file.file, file.changes});
  }
  return files;
}

// One checked change as JSON. The key "reason" is left out when there is none, so a reader of the
// output must not count on it.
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

// The "applies" value comes from the same Clean() that decides the exit status of ModCheckCommand,
// so the two agree.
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
  // Both refusals stand before the first use of the session, so a wrong command line fails before
  // any export work begins.
  if (o.since_backup && !o.entries.empty()) {
    throw UsageError("Give --since-backup or --entry, not both.");
  }
  if (FileExists(o.file) && !o.yes) {
    throw Error(o.file + " already exists. Give --yes to replace it; nothing was written.");
  }
  ModExport made;
  // The list of entries alone decides here: with neither option given, the export also takes the
  // changes since the backup.
  if (o.entries.empty()) {
    made = ModSinceBackup(context.Session(), MakeFileDescriber(context.Session()));
  } else {
    made = MakeMod(context.Session(), ChangesOfEntries(context));
  }
  // These are set after the branches because each branch assigns the whole of made and would
  // overwrite them.
  made.mod.title = o.title;
  made.mod.author = o.author;
  made.mod.description = o.description;
  const std::vector<std::string> messages = WriteMadeMod(o.file, made);
  if (o.json) {
    PrintJson(context.out, {{"messages", messages}});
  } else {
    for (const std::string& message : messages) context.out << message << "\n";
  }
  return kExitDone;
}

// The exit status tells the result in both output forms: kExitDone for a clean report, else
// kExitRefused, so a script need not read the text.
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
    // A dry run gets no progress callback and shows no caption. Finish is still called on each
    // path below.
    if (!o.dry_run) {
      options.progress = [&](std::size_t, std::size_t, const std::string& name) {
        progress.ShowFile(name);
      };
      progress.Begin("Applying", false);
    }
    try {
      applied = ApplyMod(context.Session(), context.History(), mod, o.file, options);
    } catch (const ModRefused& e) {
      // The progress line and the message share standard error, so the line is ended before the
      // message is written.
      progress.Finish();
      context.err << "zkv: " << e.what() << "\n";
      // The hint is left out when --force was already given or when the report is blocked.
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
  std::vector<std::string> messages = ModAppliedText(applied, ModAction(mod, o.file), o.dry_run);
  // The hint joins the last message, so ModAppliedText must return at least one whenever something
  // was written.
  if (!o.dry_run && !applied.written.empty()) messages.back() += " zkv undo takes it back.";
  if (o.json) {
    PrintJson(context.out, {{"changes", ChangesJson(applied.written)}, {"messages", messages}});
  } else {
    for (const FieldChange& change : applied.written) context.out << ChangeLine(change) << "\n";
    for (const std::string& message : messages) context.out << message << "\n";
  }
  // The note goes to standard error, which keeps the JSON on standard output parseable.
  if (o.dry_run) context.err << "zkv: dry run, nothing was written.\n";
  return kExitDone;
}

}  // namespace zkv::cli
