// The files the editor may touch, as the backup packs them: the settings
// file(s), every file of ships\ and language\, the IFF files of game\ and
// cockpits\, and on request the game archive.
#pragma once

#include <string>
#include <vector>

#include "app/dialogs.h"
#include "gamefile/game_paths.h"

namespace zkv {

// The question about data.tre; megabytes = its size div 1,024,000.
std::string IncludeDataTreQuestion(std::int64_t size);

// The names to back up, relative to the game folder, in backup order. Asks
// whether data.tre is to be included (only for the base game: never when
// umbrex.exe exists).
std::vector<std::string> BackupFileList(const GameDir& game, Dialogs& dialogs);

}  // namespace zkv
