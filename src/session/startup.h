// The steps of start-up that decide from the game folder and the settings
// file alone; the main window runs them in order with its own steps.
#pragma once

#include <optional>
#include <string>

#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"
#include "session/dialogs.h"

namespace zkv {

// "zkvinfo.dat" when vorune.exe exists, "uxinfo.dat" when umbrex.exe exists
// (it wins when both do), "uxinfo.dat" when neither does.
std::string ChooseInfoFileName(const GameDir& game);

// The game folder picked through its settings file (uxinfo.dat or
// zkvinfo.dat) in an open dialog that starts in start_folder; nothing when
// the dialog is cancelled.
std::optional<std::string> ChooseGameFolder(Dialogs& dialogs, const std::string& start_folder);

// Where that dialog starts: the folder the add-on, else the base game, was
// installed to (as the installer finds them), else the drive_c folder of the
// Wine prefix (the games run under wine), else the home folder, else the
// current folder.
std::string GameFolderSearchStart();

inline constexpr const char* kChooseGameTitle = "Choose the game's settings file";

// Deletes the temporary files of replacements that an earlier run, ended in
// the middle of one (a backup, a save), left in the game folder and Ships\.
// Under the folder's lock, only those written before it was taken go: no
// live writer owns them.
void RemoveLeftoverTempFiles(const GameDir& game);

// Info/Run, else vorune.exe or umbrex.exe (umbrex.exe wins when both exist),
// else the text "vorune.exe or umbrex.exe".
std::string ChooseGameExecutable(const GameDir& game, const IniFile& info);

// Warns once per installation that the game executable is missing.
void WarnIfGameMissing(const GameDir& game, IniFile& info, Dialogs& dialogs,
                       const std::string& game_executable);

// The backup question of the first start. Yes runs backup; No deletes
// backup.dat. The question is not asked again, unless the backup failed.
void AskBackupOnce(const GameDir& game, IniFile& info, Dialogs& dialogs,
                   const std::function<void()>& backup);

inline constexpr const char* kBackupQuestion =
    "ZKVEdit can now backup all necessairy file so that you can restore your original setup "
    "should anything go wrong. Do you wish to create a backup?";

}  // namespace zkv
