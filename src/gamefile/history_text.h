// How the save history is shown: the lines of the History window and of
// `zkv history`, and the texts around a revert.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gamefile/save_history.h"

namespace zkv {

// The entry's time in the local time zone, "2026-12-22 09:38:41" (the stored
// text when it cannot be read).
std::string LocalTime(const std::string& utc);
// "Ships\kestrel.iff", followed by " (new file)", " (deleted)" or
// " (earlier version not kept)".
std::string FileLine(const HistoryFile& file);
// The entry's action, with the ships it exchanged and, for a revert, the
// entry it undid: "zkv swap: Kestrel and Tarn Gunboat exchanged ship files",
// "Revert: zkv set (undoes entry 2)".
std::string EntryAction(const HistoryEntry& entry);

// How a field is named: by its command-line name when this is empty (zkv),
// or as the page shows it (the window passes the field tables' captions).
using FieldNamer = std::function<std::string(const FieldChange&)>;
// One change: "Kestrel: speed_max 600 → 640", or for a key of a settings
// file "[Info] AskBackup: 1 → 0" ("(none)" for a value not there).
std::string ChangeText(const FieldChange& change, const FieldNamer& name = {});
// The changes of a file, a line each, then "3 other bytes changed" (nothing
// when the file was not compared). Two ships that took each other's ship
// file in the swap table are one line: "Kestrel and Tarn Gunboat exchanged
// ship files" (or "... exchanged ship files back" when that undid it).
std::vector<std::string> ChangeLines(const HistoryFile& file, const FieldNamer& name = {});
// After a revert: "Undid entry 2 "zkv set": " + the first three changes the
// revert made (its own entry, when it made one), "; " between them, then
// "and 4 more changes".
std::string UndoneText(const HistoryEntry& undone, const HistoryEntry* revert);
// The question before a revert of `entry` (which may list only some of its
// files); `later` are the later entries that changed those files.
std::string RevertQuestion(const HistoryEntry& entry, const std::vector<HistoryEntry>& later);
// What a revert could not do, or "" when it put every file back.
std::string RevertReport(const RevertResult& result);

}  // namespace zkv
