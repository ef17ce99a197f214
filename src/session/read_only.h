// What of a game folder cannot be written, file by file. Whatever replaces
// game files needs the game folder (the history of saves lives in it), the
// folder of each file (a replacement is renamed into it) and each file that
// is there. The window disables a control whose files cannot be written,
// with the reason as its tooltip, and zkv refuses such a command with the
// same reason, both before anything is written; what can be written stays
// usable beside it.
#pragma once

#include <string>
#include <vector>

#include "gamefile/game_paths.h"
#include "session/session.h"

namespace zkv {

// The first place that keeps `files` (relative game paths, or full paths
// inside the game folder) from being written, as messages name it ("the game folder /g/", "the
// folder /g/Ships", "the file /g/Ships/kestrel.iff"); "" when nothing does.
std::string UnwritablePlace(const GameDir& game, const std::vector<std::string>& files);

// "Read-only: <place> cannot be written."
std::string ReadOnlyReason(const std::string& place);

// Raises the I/O error a write would meet (5 "File access denied", naming
// the place and the action in force) when the files cannot be written,
// before anything is.
void RefuseUnwritable(const GameDir& game, const std::vector<std::string>& files);

// Whether what a load writes on its own (a defaults file) is written: only
// where the game's bookkeeping can be written and so can that file.
bool MayKeep(const GameSession& session, const std::string& file);

}  // namespace zkv
