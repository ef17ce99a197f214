// Whether the game of a game folder is running: the game may overwrite or
// ignore what is written while it runs, so writers look first.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"
#include "platform/process_list.h"

namespace zkv {

// The folder's game executables, relative to it: Info/Run when set, and
// those of vorune.exe and umbrex.exe that exist.
std::vector<std::string> GameExecutables(const GameDir& game, const IniFile& info);

// The names of the executables, for the process list (ListProcesses).
std::vector<std::string> ExecutableNames(const std::vector<std::string>& executables);

// The first process that runs one of the executables of this folder. Its
// program may show as a Unix path (it must be this folder's file), as a
// Windows path as wine shows it ("C:\Games\Umbrex\umbrex.exe": mapped onto
// the disk through the Wine prefix of the folder or the default one, and
// taken for this folder's file when no prefix maps its drive), or by its name
// alone (letter case does not matter).
std::optional<RunningProcess> FindRunningGame(const GameDir& game,
                                              const std::vector<std::string>& executables,
                                              const std::vector<RunningProcess>& processes);

}  // namespace zkv
