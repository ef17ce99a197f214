#include "install/backup_list.h"

#include "gamefile/file_access.h"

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

  const std::string tre = game.Path("data.tre");
  if (!FileExists(game.Path("umbrex.exe")) && FileExists(tre)) {
    if (dialogs.Question(IncludeDataTreQuestion(FileSize(tre)))) {
      names.push_back(FileNamePart(tre));
      if (FileExists(game.Path("language.tre"))) names.push_back("language.tre");
    }
  }
  return names;
}

}  // namespace zkv
