/*
 * Checks the decisions taken at program start: which settings file and game executable go with a
 * folder, and that the missing-game warning and the backup question are not repeated once they are
 * settled. Each case works in a fresh temporary folder. What one call leaves for the next is kept
 * in the settings file, under IgnoreGameNotFound and AskBackup in its Info section. The dialogs
 * are scripted, so an expected message or question has to be queued before the call that shows it.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace zkv {
namespace {

TEST(StartupTest, SettingsFileAndGameExecutableFollowTheExecutablesPresent) {
  struct Case {
    std::vector<const char*> exes;
    const char* info;
    const char* game;
  };
  // With both executables present umbrex.exe wins. With neither, the settings file is still
  // uxinfo.dat, and the name is a text for the warning rather than a file.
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
    const IniFile info(dir / c.info);
    EXPECT_EQ(ChooseInfoFileName(game), c.info);
    EXPECT_EQ(ChooseGameExecutable(game, info), c.game);
  }
  testing::TempDir dir;
  testing::WriteFileText(dir / "uxinfo.dat", "[Info]\nRun=bin\\game.exe\n");
  // The Run key is returned as it stands and goes before any search: the folder holds no
  // executable at all.
  EXPECT_EQ(ChooseGameExecutable(GameDir(dir.str()), IniFile(dir / "uxinfo.dat")), "bin\\game.exe");
  EXPECT_EQ(MissingSettingsMessage("zkvinfo.dat"),
            "Couldn't find file zkvinfo.dat. This file must be in the same directory as "
            "zkvedit.exe");
}

TEST(StartupTest, MissingGameWarningComesOnce) {
  testing::TempDir dir;
  const GameDir game(dir.str());
  IniFile info(dir / "uxinfo.dat");
  testing::ScriptedDialogs dialogs;
  dialogs.ExpectMessage(
      "vorune.exe or umbrex.exe not found. It is recommended to install ZKVEdit into the folder "
      "where ZKV or UX is installed!");
  WarnIfGameMissing(game, info, dialogs, "vorune.exe or umbrex.exe");
  // Only one message is scripted, so the second call has to stay silent on the strength of the key
  // the first one wrote.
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
    dialogs.ExpectQuestion(kBackupQuestion, yes);
    int backups = 0;
    AskBackupOnce(game, info, dialogs, [&] { ++backups; });
    AskBackupOnce(game, info, dialogs, [&] { ++backups; });
    EXPECT_EQ(backups, yes ? 1 : 0);
    EXPECT_EQ(FileExists(dir / "backup.dat"), yes);  // No deletes an existing backup
    // The default passed is true, so false can only come from a stored value: both Yes and No
    // settle the question.
    EXPECT_FALSE(info.ReadBool("Info", "AskBackup", true));
  }
}

TEST(StartupTest, AFailedBackupIsShownAndOfferedAgainAtTheNextStart) {
  testing::TempDir dir;
  IniFile info(dir / "uxinfo.dat");
  testing::ScriptedDialogs dialogs;
  dialogs.ExpectQuestion(kBackupQuestion, true).ExpectError("Disk full");
  // The error is shown and not passed on to the caller, and the key is not switched off, which is
  // why the next call asks again.
  AskBackupOnce(GameDir(dir.str()), info, dialogs, [] { throw IoError(kIoDiskFull); });
  EXPECT_TRUE(info.ReadBool("Info", "AskBackup", true));
  dialogs.ExpectQuestion(kBackupQuestion, true);
  int backups = 0;
  AskBackupOnce(GameDir(dir.str()), info, dialogs, [&] { ++backups; });
  EXPECT_EQ(backups, 1);
  EXPECT_FALSE(info.ReadBool("Info", "AskBackup", true));
  EXPECT_TRUE(dialogs.Done());
}

}  // namespace
}  // namespace zkv
