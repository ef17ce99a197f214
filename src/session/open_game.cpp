/*
 * Opens a game folder in a fixed order: the folder and its settings file are checked, the session
 * is built, its read-only state is found, and the save history is started with the session's
 * describer. Either check that fails throws GameFolderError with a text built here. The place
 * ReadOnlyPlace finds is stored in the session, and the two message functions later word it for
 * the user.
 */
#include "session/open_game.h"

#include "gamefile/file_access.h"
#include "gamefile/ini_file.h"
#include "session/read_only.h"
#include "session/startup.h"

namespace zkv {

namespace {

std::string Hint(const std::string& program) {
  return "Start " + program + " in the game's folder or give it with --game-dir DIR.";
}

}  // namespace

std::string MissingFolderMessage(const std::string& program, const std::string& folder) {
  return "The game folder " + folder +
         (FileExists(folder) ? " is a file, not a folder.\n" : " does not exist.\n") +
         Hint(program);
}

std::string MissingSettingsMessage(const std::string& program, const std::string& info_file_name,
                                   const std::string& folder) {
  return "Couldn't find file " + info_file_name + ".\nThe folder looked in: " + folder + "\n" +
         Hint(program);
}

std::string ReadOnlyPlace(const GameDir& game, const std::string& info_file_name) {
  // An empty list of files leaves only the game folder to check. It comes first because a folder
  // that cannot be written blocks every save, while the settings file blocks less.
  if (std::string place = UnwritablePlace(game, {}); !place.empty()) return place;
  const std::string info = game.Path(info_file_name);
  if (FileExists(info) && !MayWrite(info)) return "the settings file " + info;
  return {};
}

std::string ReadOnlyMessage(const GameSession& session) {
  // Tells the two cases apart by the words ReadOnlyPlace puts before the path, so both texts must
  // change together. substr(4) drops "the " so that the sentence can begin with "The settings
  // file".
  if (session.read_only.rfind("the settings file ", 0) == 0) {
    return "The " + session.read_only.substr(4) +
           " is read-only.\nWhat would write it is skipped or disabled (the backup offer, the "
           "archive patch, new defaults files, the catalogue check, adding and removing ships, "
           "the window placement); every page whose files can be written saves as usual.";
  }
  return "This game cannot be changed: " + session.read_only +
         " is read-only.\nEvery value is shown, but nothing can be saved; the steps of start-up "
         "that write (the backup offer, the archive patch, new defaults files, the catalogue "
         "check, the window placement) are skipped.";
}

std::string ReadOnlyReason(const GameSession& session) { return ReadOnlyReason(session.read_only); }

OpenedGame OpenGameFolder(const std::string& folder, const std::string& program, Dialogs& dialogs,
                          Launcher& launcher, DescriberOf describer) {
  // An empty name means the current folder, and the messages then show it as ".".
  const std::string named = folder.empty() ? std::string(".") : folder;
  if (!DirectoryExists(named)) throw GameFolderError(MissingFolderMessage(program, named));
  const GameDir game(named);
  const std::string info_name = ChooseInfoFileName(game);
  if (!FileExists(game.Path(info_name))) {
    throw GameFolderError(MissingSettingsMessage(program, info_name, game.str()));
  }
  for (const char* name : {"Ships\\switch.dat", "Game\\bullet.def", "Game\\missile.def"}) {
    FlushIniFile(game.Path(name));
  }
  FlushIniFile(game.Path(info_name));

  OpenedGame opened;
  // The session is held by pointer, so it stays at the same address when OpenedGame is moved, and
  // a reference the describer keeps to it remains good.
  opened.session = std::make_unique<GameSession>(game, info_name, dialogs, launcher);
  opened.session->read_only = ReadOnlyPlace(game, info_name);
  opened.describe = describer(*opened.session);
  opened.history = std::make_unique<SaveHistory>(game, HistoryOptions{.describe = opened.describe});
  return opened;
}

}  // namespace zkv
