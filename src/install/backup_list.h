// The files the editor may touch, as the backup packs them: the settings
// file(s), every file of ships\ (the swap table ships\switch.dat among them),
// the IFF files of game\ and cockpits\, every file of language\, and on
// request the game archive; and their restore.
#pragma once

#include <string>
#include <vector>

#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"
#include "install/backup_archive.h"
#include "session/dialogs.h"

namespace zkv {

// The question about data.tre; megabytes = its size div 1,024,000.
std::string IncludeDataTreQuestion(std::int64_t size);

// The names to back up, relative to the game folder, in backup order. Asks
// whether data.tre is to be included (only for the base game: never when
// umbrex.exe exists).
std::vector<std::string> BackupFileList(const GameDir& game, Dialogs& dialogs);

// "&Restore all files": backup.dat unpacked over the game folder. The swap
// table comes back with the ship files; when ship files were restored but the
// archive held no table (older archives), every ship maps to itself again, as
// the restored files are unswapped. Also done when the restore stops part way.
RestoreResult RestoreGameFiles(BackupProgress& progress, const GameDir& game, Dialogs& dialogs);

// Every entry of the swap table maps its ship to itself.
void ResetSwitchTable(IniFile& switches);

}  // namespace zkv
