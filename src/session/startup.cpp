/*
 * Finds the game folder and works out which settings file and executable belong to it, then deals
 * with the prompts and clean-up that come before editing. The functions keep no state in memory:
 * what must last until the next start goes through IniFile. Both one-time prompts rely on this,
 * since they read their flag first and write it only after the prompt is dealt with, so an
 * exception in between leaves the prompt due again.
 */
#include "session/startup.h"

#include <stdlib.h>

#include "gamefile/atomic_file.h"
#include "gamefile/file_access.h"
#include "gamefile/folder_lock.h"
#include "gamefile/settings_keys.h"
#include "platform/game_registry.h"
#include "platform/wine_registry.h"
#include "session/session.h"

namespace zkv {

GameSession::GameSession(const GameDir& game_dir, const std::string& info_file_name_,
                         Dialogs& dialogs_, Launcher& launcher_)
    : game(game_dir),
      messages_folder(game_dir.str()),
      info_file_name(info_file_name_),
      info(game_dir.Path(info_file_name_)),
      switches(game_dir.Path("Ships\\switch.dat")),
      gun_defaults(game_dir.Path("Game\\bullet.def")),
      missile_defaults(game_dir.Path("Game\\missile.def")),
      dialogs(dialogs_),
      launcher(launcher_) {}

std::string ChooseInfoFileName(const GameDir& game) {
  std::string name;
  // The order of the two tests carries the precedence: the second assignment overwrites the first,
  // so swapping them would change the result for a folder with both programs.
  if (FileExists(game.Path("vorune.exe"))) name = "zkvinfo.dat";
  if (FileExists(game.Path("umbrex.exe"))) name = "uxinfo.dat";
  return name.empty() ? "uxinfo.dat" : name;
}

std::optional<std::string> ChooseGameFolder(Dialogs& dialogs, const std::string& start_folder) {
  FileDialogOptions options;
  options.title = kChooseGameTitle;
  options.folder = start_folder;
  // Any letter case: the game's own files are often in capitals.
  options.filters = {{"Game settings: uxinfo.dat or zkvinfo.dat (*.dat *.DAT)", "*.dat *.DAT"},
                     {"All files (*)", "*"}};
  options.must_exist = true;
  const std::optional<std::string> file = dialogs.OpenFile(options);
  if (!file) return std::nullopt;
  // Only the folder of the picked file counts, its name is not checked. "/games/UX/uxinfo.dat"
  // gives "/games/UX/", with the slash kept.
  const std::size_t slash = file->find_last_of('/');
  if (slash == std::string::npos) return std::string("./");
  return file->substr(0, slash + 1);
}

std::string GameFolderSearchStart() {
  for (const char* key : {kUmbrexKey, kVoruneKey}) {
    const std::string folder = RegisteredGameFolder(key);
    // A registered folder may have been deleted since, so it must still exist; otherwise the next
    // key is tried.
    if (!folder.empty() && DirectoryExists(folder)) return folder;
  }
  // Trailing slashes are cut before "/drive_c" is appended: "/home/.wine//" becomes "/home/.wine".
  std::string prefix = WinePrefixFolder();
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  if (!prefix.empty() && DirectoryExists(prefix + "/drive_c")) return prefix + "/drive_c";
  const char* home = ::getenv("HOME");
  if (home && *home && DirectoryExists(home)) return home;
  return ".";
}

void RemoveLeftoverTempFiles(const GameDir& game) {
  const std::optional<std::filesystem::file_time_type> locked = FolderLockTakenAt(game);
  RemoveLeftoverReplacementFiles(game.str(), locked);
  RemoveLeftoverReplacementFiles(game.Path("Ships"), locked);
}

std::string ChooseGameExecutable(const GameDir& game, const IniFile& info) {
  // A name from the settings is returned without a look at the disk; WarnIfGameMissing does that
  // test.
  std::string name = info.ReadString(settings::kInfo, settings::kRun, "");
  if (name.empty()) {
    if (FileExists(game.Path("vorune.exe"))) name = "vorune.exe";
    if (FileExists(game.Path("umbrex.exe"))) name = "umbrex.exe";
  }
  return name.empty() ? "vorune.exe or umbrex.exe" : name;
}

void WarnIfGameMissing(const GameDir& game, IniFile& info, Dialogs& dialogs,
                       const std::string& game_executable) {
  if (FileExists(game.Path(game_executable))) return;
  if (info.ReadBool(settings::kInfo, settings::kIgnoreGameNotFound, false)) return;
  dialogs.Message(game_executable +
                  " not found. It is recommended to install ZKVEdit into the folder where ZKV or "
                  "UX is installed!");
  info.WriteBool(settings::kInfo, settings::kIgnoreGameNotFound, true);
}

void AskBackupOnce(const GameDir& game, IniFile& info, Dialogs& dialogs,
                   const std::function<void()>& backup) {
  // A missing flag reads as true, so a new settings file leads to the question.
  if (info.ReadBool(settings::kInfo, settings::kAskBackup, true)) {
    if (dialogs.Question(kBackupQuestion)) {
      // A failed backup is reported and start-up goes on; the next start
      // offers the backup again.
      if (!Guarded(dialogs, backup)) return;
    } else {
      DeleteFileIfExists(game.Path("backup.dat"));
    }
  }
  info.WriteBool(settings::kInfo, settings::kAskBackup, false);
}

}  // namespace zkv
