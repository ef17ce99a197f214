// What start-up opens for the whole run: the game folder, the settings and
// catalogue file and the three companion settings files, the dialogs and the
// program launcher.
#pragma once

#include <string>

#include "gamefile/errors.h"
#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"
#include "session/dialogs.h"
#include "session/launcher.h"

namespace zkv {

struct GameSession {
  GameSession(const GameDir& game_dir, const std::string& info_file_name, Dialogs& dialogs,
              Launcher& launcher);

  GameDir game;
  ErrorGameFolder messages_folder;  // error messages name files inside it by their game path
  std::string info_file_name;       // "zkvinfo.dat" or "uxinfo.dat"
  IniFile info;                     // the settings and catalogue file
  IniFile switches;                 // Ships\switch.dat
  IniFile gun_defaults;             // Game\bullet.def
  IniFile missile_defaults;         // Game\missile.def
  Dialogs& dialogs;
  Launcher& launcher;
  std::string game_executable;  // chosen at start-up, relative to the game folder
  // Where the game's bookkeeping cannot be written (ReadOnlyPlace: the game
  // folder or the settings file); empty when it can. Then nothing writes
  // bookkeeping files (defaults files, the catalogue) on its own.
  std::string read_only;
};

}  // namespace zkv
