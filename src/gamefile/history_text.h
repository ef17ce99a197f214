// How the save history is shown: the lines of the History window and of
// `zkv history`, and the texts around a revert.
#pragma once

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
// The changes of a file, a line each: "Kestrel: speed_max 600 → 640", then
// "3 other bytes changed" (nothing when the file was not compared).
std::vector<std::string> ChangeLines(const HistoryFile& file);
// The question before a revert of `entry` (which may list only some of its
// files); `later` are the later entries that changed those files.
std::string RevertQuestion(const HistoryEntry& entry, const std::vector<HistoryEntry>& later);
// What a revert could not do, or "" when it put every file back.
std::string RevertReport(const RevertResult& result);

}  // namespace zkv
