/*
 * Checks the decisions taken when the editor starts: which settings file and executable belong to
 * the game, whether to warn of a missing game or offer a backup, and where the search for a game
 * folder begins. Answers already given are kept in the Info section, so two calls with one IniFile
 * stand for two starts. The expected dialogs and their answers are scripted before the calls that
 * show them.
 */
#include "session/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "support/env_scope.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/wine_prefix.h"

namespace zkv {
namespace {

// The program's own texts, spelled out so that a changed text fails here.
constexpr const char* kBackupQuestionText =
    "ZKVEdit can now backup all necessairy file so that you can restore your original setup "
    "should anything go wrong. Do you wish to create a backup?";

TEST(StartupTest, SettingsFileAndGameExecutableFollowTheExecutablesPresent) {
  struct Case {
    std::vector<const char*> exes;
    const char* info;
    const char* game;
  };
  // When both executables are present umbrex.exe decides. With neither, the settings file is still
  // uxinfo.dat, and the game's name becomes a phrase naming both, which fits into the warning for
  // a missing game.
  const Case cases[] = {
      {{"vorune.exe"}, "zkvinfo.dat", "vorune.exe"},
      {{"umbrex.exe"}, "uxinfo.dat", "umbrex.exe"},
      {{"vorune.exe", "umbrex.exe"}, "uxinfo.dat", "umbrex.exe"},
      {{}, "uxinfo.dat", "vorune.exe or umbrex.exe"},
      {{"Vorune.EXE"}, "zkvinfo.dat", "vorune.exe"},  // found regardless of case
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    for (const char* exe : c.exes) testing::WriteFileText(dir / exe, "MZ");
    const GameDir game(dir.str());
    // No such file has been written, so no Run entry can interfere and the executables alone
    // decide.
    const IniFile info(dir / c.info);
    EXPECT_EQ(ChooseInfoFileName(game), c.info);
    EXPECT_EQ(ChooseGameExecutable(game, info), c.game);
  }
  testing::TempDir dir;
  // The Run entry is returned as it stands, although neither this program nor a known executable
  // exists in the folder.
  testing::WriteFileText(dir / "uxinfo.dat", "[Info]\nRun=bin\\game.exe\n");
  EXPECT_EQ(ChooseGameExecutable(GameDir(dir.str()), IniFile(dir / "uxinfo.dat")), "bin\\game.exe");
}

TEST(StartupTest, MissingGameWarningComesOnce) {
  testing::TempDir dir;
  const GameDir game(dir.str());
  IniFile info(dir / "uxinfo.dat");
  testing::ScriptedDialogs dialogs;
  // One message is scripted for two calls: the first stores IgnoreGameNotFound, and the second
  // finds it and stays silent.
  dialogs.ExpectMessage(
      "vorune.exe or umbrex.exe not found. It is recommended to install ZKVEdit into the folder "
      "where ZKV or UX is installed!");
  WarnIfGameMissing(game, info, dialogs, "vorune.exe or umbrex.exe");
  WarnIfGameMissing(game, info, dialogs, "vorune.exe or umbrex.exe");
  EXPECT_TRUE(info.ReadBool("Info", "IgnoreGameNotFound", false));
}

TEST(StartupTest, BackupQuestionOnceWhateverTheAnswer) {
  for (const bool yes : {true, false}) {
    testing::TempDir dir;
    testing::WriteFileText(dir / "backup.dat", "old");
    const GameDir game(dir.str());
    IniFile info(dir / "uxinfo.dat");
    testing::ScriptedDialogs dialogs;
    dialogs.ExpectQuestion(kBackupQuestionText, yes);
    int backups = 0;
    // The callback only counts, so after a Yes the old backup.dat is still there; the second call
    // must neither ask nor count again.
    AskBackupOnce(game, info, dialogs, [&] { ++backups; });
    AskBackupOnce(game, info, dialogs, [&] { ++backups; });
    EXPECT_EQ(backups, yes ? 1 : 0);
    EXPECT_EQ(FileExists(dir / "backup.dat"), yes);  // No deletes an existing backup
    // Read with true as the default, so false proves that the answer was stored.
    EXPECT_FALSE(info.ReadBool("Info", "AskBackup", true));
  }
}

TEST(StartupTest, AFailedBackupIsShownAndOfferedAgainAtTheNextStart) {
  testing::TempDir dir;
  IniFile info(dir / "uxinfo.dat");
  testing::ScriptedDialogs dialogs;
  dialogs.ExpectQuestion(kBackupQuestionText, true).ExpectError("Disk full");
  // The error does not leave AskBackupOnce; it is shown as a dialog and the question is not marked
  // as answered. The next call therefore asks again, and only the backup that succeeds settles it.
  AskBackupOnce(GameDir(dir.str()), info, dialogs, [] { throw IoError(kIoDiskFull); });
  EXPECT_TRUE(info.ReadBool("Info", "AskBackup", true));
  dialogs.ExpectQuestion(kBackupQuestionText, true);
  int backups = 0;
  AskBackupOnce(GameDir(dir.str()), info, dialogs, [&] { ++backups; });
  EXPECT_EQ(backups, 1);
  EXPECT_FALSE(info.ReadBool("Info", "AskBackup", true));
  EXPECT_TRUE(dialogs.Done());
}

TEST(StartupTest, TheGameFolderIsTheFolderOfTheChosenSettingsFile) {
  testing::ScriptedDialogs dialogs;
  dialogs.ExpectOpenFile(kChooseGameTitle, "/games/Umbrex/UXINFO.DAT")
      .ExpectOpenFile(kChooseGameTitle, std::nullopt);
  // The result is the folder part of the chosen file with its closing slash. The options are read
  // before the second call, which would put its own dialog at the back of the list.
  EXPECT_EQ(ChooseGameFolder(dialogs, "/games"), "/games/Umbrex/");
  EXPECT_EQ(dialogs.seen().back().options.folder, "/games");
  EXPECT_TRUE(dialogs.seen().back().options.must_exist);
  EXPECT_EQ(ChooseGameFolder(dialogs, "/games"), std::nullopt);  // cancelled
}

#ifndef _WIN32
TEST(StartupTest, TheChooserStartsInTheInstalledGameElseThePrefixsDriveElseAtHome) {
  testing::TempDir prefix;
  testing::TempDir home;
  const std::string home_path = home.path().string();
  // An empty temporary folder serves as home, so the real one of whoever runs the test plays no
  // part.
  const testing::EnvScope home_env("HOME", home_path.c_str());
  const testing::EnvScope prefix_env("WINEPREFIX", prefix.str().c_str());  // with its "/"
  EXPECT_EQ(GameFolderSearchStart(), home_path);  // the prefix has no drive_c
  std::filesystem::create_directories(prefix.path() / "drive_c");
  const std::string drive = prefix.path().string() + "/drive_c";
  EXPECT_EQ(GameFolderSearchStart(), drive);

  testkit::WinePrefixSpec plan;
  // The registry values below name two installed games, but only the Vorune folder is created, so
  // the Umbrex entry points to nothing at first.
  plan.folders = {"drive_c/Games/Vorune"};
  plan.values = {
      {"Software\\Kelvane\\Zelkar Vorune", "Installed To:", "C:\\Games\\Vorune"},
      {"Software\\Kelvane\\Zelkar Umbrex", "Installed To:", "C:\\Games\\Umbrex"},
  };
  testkit::write_wine_prefix(prefix.path(), plan);
  // Resolves links in the path of the temporary folder, so that the expected text can equal the
  // folder found.
  const std::string games = std::filesystem::canonical(prefix.path() / "drive_c/Games").string();
  EXPECT_EQ(GameFolderSearchStart(), games + "/Vorune/");  // the add-on's folder is gone
  std::filesystem::create_directories(prefix.path() / "drive_c/Games/Umbrex");
  // Both folders exist now, and the add-on's goes before the base game's.
  EXPECT_EQ(GameFolderSearchStart(), games + "/Umbrex/");
}
#endif

}  // namespace
}  // namespace zkv
