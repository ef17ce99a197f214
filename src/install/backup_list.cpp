/*
 * Chooses which game files go into the backup and restores them from backup.dat. The list reflects
 * what exists at the time of the call, with the large game archives last and only after a
 * question. During a restore a callback notes the names written, which tells whether ship files
 * came back without their swap table. In that case the table is reset, also when the restore
 * throws.
 */
#include "install/backup_list.h"

#include <algorithm>
#include <utility>

#include "gamefile/file_access.h"
#include "gamefile/numbers.h"
#include "gamefile/settings_keys.h"

namespace zkv {

namespace {

void AddFolder(const GameDir& game, const std::string& folder, const std::string& pattern,
               std::vector<std::string>& names) {
  for (const std::string& name : ListFolder(game.Path(folder), pattern)) {
    names.push_back(folder + "\\" + name);
  }
}

}  // namespace

std::string IncludeDataTreQuestion(std::int64_t size) {
  // The division rounds down: 250,000,000 bytes give 244, and anything below 1,024,000 gives 0.
  return "You you want to include data.tre into the backup. This will take about " +
         std::to_string(size / 1024000) + " MB?";
}

std::vector<std::string> BackupFileList(const GameDir& game, Dialogs& dialogs) {
  std::vector<std::string> names;
  for (const char* info : {"uxinfo.dat", "zkvinfo.dat"}) {
    if (FileExists(game.Path(info))) names.push_back(info);
  }
  AddFolder(game, "ships", "*", names);
  AddFolder(game, "game", "*.iff", names);
  AddFolder(game, "cockpits", "*.iff", names);
  AddFolder(game, "language", "*", names);
  // The Mesh and Pilots pages change these too; without them a restore could
  // not undo a hardpoint, flame or pilot edit.
  AddFolder(game, "mesh", "*.iff", names);
  if (FileExists(game.Path("pilots\\pilots.iff"))) names.push_back("pilots\\pilots.iff");

  const std::string tre = game.Path("data.tre");
  if (!FileExists(game.Path("umbrex.exe")) && FileExists(tre)) {
    // One answer covers both archives: language.tre gets no question of its own and is never
    // listed without data.tre.
    if (dialogs.Question(IncludeDataTreQuestion(FileSize(tre)))) {
      names.push_back(FileNamePart(tre));
      if (FileExists(game.Path("language.tre"))) names.push_back("language.tre");
    }
  }
  return names;
}

RestoreResult RestoreGameFiles(BackupProgress& progress, const GameDir& game, Dialogs& dialogs) {
  bool ship_files = false;
  bool switch_table = false;
  auto note = [&](const std::string& name) {
    std::string key = LowerAscii(name);
    // Lower case and a single separator make "Ships/Switch.dat" match the name compared below.
    std::replace(key.begin(), key.end(), '/', '\\');
    if (key == "ships\\switch.dat") {
      switch_table = true;
    } else if (key.rfind("ships\\", 0) == 0) {
      ship_files = true;
    }
  };
  auto reset_table = [&] {
    if (!ship_files || switch_table) return;
    IniFile switches(game.Path("Ships\\switch.dat"));
    ResetSwitchTable(switches);
  };
  RestoreResult result;
  try {
    result = RestoreBackupArchive(progress, game.Path("backup.dat"), game.str(), true,
                                  "Restoring files...", dialogs, note);
  } catch (...) {
    // Files written before the failure stay restored, so the table has to fit them before the
    // error goes on to the caller. For a rejected archive no name was noted and the reset does
    // nothing.
    reset_table();
    throw;
  }
  reset_table();
  return result;
}

void ResetSwitchTable(IniFile& switches) {
  // The pairs are collected first and written in one call, so an entry mapping ship A to ship B
  // becomes A to A together with the others.
  std::vector<std::pair<std::string, std::string>> identity;
  for (const std::string& ship : switches.ReadSection(settings::kSwitchShips))
    identity.emplace_back(ship, ship);
  if (!identity.empty()) switches.WriteStrings(settings::kSwitchShips, identity);
}

}  // namespace zkv
