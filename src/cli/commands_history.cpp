// history and undo: the save history the window shows, and its revert.
#include "cli/commands.h"
#include "cli/json_output.h"
#include "gamefile/history_text.h"

namespace zkv::cli {

namespace {

// The count of other bytes stands beside the changes here, whereas diff adds it to the list as a
// change of its own.
Json FileJson(const HistoryFile& file) {
  return {{"file", file.file},
          {"records", file.records},
          {"existed", file.existed},
          {"exists", file.exists},
          {"kept", file.kept},
          {"changes", ChangesJson(file.changes.fields)},
          {"other_bytes", file.changes.other_bytes}};
}

Json EntryJson(const HistoryEntry& entry) {
  // Starting from an explicit array makes an entry without files come out as [] instead of null.
  Json files = Json::array();
  for (const HistoryFile& file : entry.files) files.push_back(FileJson(file));
  Json json = {{"id", entry.id}, {"time", entry.time}, {"action", entry.action}};
  // Present only on an entry that reverts another, so a reader must test for the key rather than
  // expect 0.
  if (entry.reverts != 0) json["reverts"] = entry.reverts;
  json["files"] = std::move(files);
  return json;
}

}  // namespace

int HistoryCommand(Context& context) {
  const std::vector<HistoryEntry> entries = context.History().Entries();
  if (context.options.json) {
    Json list = Json::array();
    for (const HistoryEntry& entry : entries) list.push_back(EntryJson(entry));
    PrintJson(context.out, list);
    return kExitDone;
  }
  // Text mode prints the entry's line with tabs, its files indented by two spaces and their
  // changes by four. The time is made local here, while the JSON keeps the stored value.
  for (const HistoryEntry& entry : entries) {
    context.out << entry.id << "\t" << LocalTime(entry.time) << "\t" << EntryAction(entry) << "\n";
    for (const HistoryFile& file : entry.files) {
      context.out << "  " << FileLine(file) << "\n";
      for (const std::string& line : ChangeLines(file)) context.out << "    " << line << "\n";
    }
  }
  return kExitDone;
}

int UndoCommand(Context& context) {
  SaveHistory& history = context.History();
  const std::int64_t id = context.options.entry;
  // Ids start above 0, so the option's default of 0, like a negative number, selects the last
  // change.
  const std::optional<HistoryEntry> entry = id > 0 ? history.Find(id) : history.LastChange();
  if (!entry) {
    throw Error(id > 0 ? "There is no history entry " + std::to_string(id) + "."
                       : std::string("There is no change to undo."));
  }
  // The question is built from the entry and the changes made after it before --yes is tested, so
  // a refusal shows what the revert would involve.
  const std::string question = RevertQuestion(*entry, history.LaterChanges(*entry));
  if (!context.options.yes) throw Error(question + " Give --yes to revert; nothing was changed.");
  const RevertResult result = history.Revert(*entry);
  std::vector<std::string> messages = context.dialogs.Take();
  // A revert that put something back has an entry of its own, looked up here for the closing text;
  // a null pointer stands in when it is not found.
  const std::optional<HistoryEntry> revert =
      result.entry > 0 ? history.Find(result.entry) : std::nullopt;
  messages.push_back(result.entry > 0 ? UndoneText(*entry, revert ? &*revert : nullptr)
                                      : "Nothing to put back: the files are as they were.");
  if (const std::string report = RevertReport(result); !report.empty()) messages.push_back(report);
  if (context.options.json) {
    // The entry given is the one the revert made, not the one undone: if undoing 7 creates 8, this
    // is 8.
    PrintJson(context.out, {{"messages", messages}, {"entry", result.entry}});
  } else {
    for (const std::string& message : messages) context.out << message << "\n";
  }
  return kExitDone;
}

}  // namespace zkv::cli
