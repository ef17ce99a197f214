// "&Restore all files" on the About page, in a running main window.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "app/main_window.h"
#include "app/startup.h"
#include "gamefile/ini_file.h"
#include "gamefile/numbers.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/demo_game.h"
#include "testkit/files.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRestoreQuestion =
    "Are you sure you want to restore all files. This will overwrite all changes made by ZKVEdit?";

class RestoreAllFilesTest : public ::testing::Test {
 protected:
  // The first start of the demo game with a backup; returns the started window.
  std::unique_ptr<TForm1> StartWithBackup() {
    testkit::DemoOptions options;
    options.setup_folder = false;
    const testkit::DemoGame game = testkit::writeDemoGame(dir_.path(), options);
    for (const std::string& name : game.files) {
      originals_.emplace_back(name, testkit::read_file(testkit::game_path(dir_.path(), name)));
    }
    dialogs_.ExpectQuestion(kBackupQuestion, true).ExpectMessage("Data.tre patched successfully.");
    auto form = Start();
    EXPECT_TRUE(dialogs_.Done());
    return form;
  }
  std::unique_ptr<TForm1> Start() {
    CommandLine line;
    line.executable = "zkvedit";
    auto form = std::make_unique<TForm1>(GameDir(dir_.str()), line, dialogs_, launcher_);
    EXPECT_EQ(form->FormCreate(), TForm1::StartOutcome::kRun);
    form->show();
    return form;
  }
  // Changes a ship file, removes the language folder and changes the settings file.
  void ChangeTheGame() {
    for (const auto& [name, bytes] : originals_) {
      if (name.rfind("Ships\\", 0) == 0) {
        testkit::write_file(testkit::game_path(dir_.path(), name), testkit::raw("changed"));
        break;
      }
    }
    fs::remove_all(dir_.path() / "language");
    info_.WriteString("Info", "ZK", "changed");
  }
  void Click(TForm1& form) {
    QTest::mouseClick(form.findChild<QPushButton*>("Button31"), Qt::LeftButton);
  }

  testing::TempDir dir_;
  testing::ScriptedDialogs dialogs_;
  testing::RecordingLauncher launcher_;
  IniFile info_{dir_ / "uxinfo.dat"};
  std::vector<std::pair<std::string, testkit::Bytes>> originals_;
};

TEST_F(RestoreAllFilesTest, EveryBackedUpFileComesBackAndTheEditorCloses) {
  const auto form = StartWithBackup();
  ChangeTheGame();

  dialogs_.ExpectQuestion(kRestoreQuestion, true)
      .ExpectMessage("All files restored. ZKVEdit will now be closed.");
  Click(*form);
  EXPECT_FALSE(form->isVisible());
  // The settings file comes back too; only AskBackup and the window's place are written after.
  EXPECT_EQ(info_.ReadString("Info", "ZK", ""), "Zelkar Umbrex");
  EXPECT_FALSE(info_.ReadBool("Info", "AskBackup", true));
  int restored = 0;
  for (const auto& [name, bytes] : originals_) {
    const std::string lower = LowerAscii(name);
    const bool iff = lower.size() > 4 && lower.substr(lower.size() - 4) == ".iff";
    const bool backed_up =
        lower.rfind("ships\\", 0) == 0 || lower.rfind("language\\", 0) == 0 ||
        ((lower.rfind("game\\", 0) == 0 || lower.rfind("cockpits\\", 0) == 0) && iff);
    if (!backed_up) continue;
    const fs::path file = testkit::game_path(dir_.path(), name);
    ASSERT_TRUE(fs::exists(file)) << name;
    EXPECT_EQ(testkit::read_file(file), bytes) << name;
    ++restored;
  }
  EXPECT_GT(restored, 10);
}

TEST_F(RestoreAllFilesTest, NoOrARejectedArchiveChangesNothing) {
  const auto form = StartWithBackup();
  ChangeTheGame();
  dialogs_.ExpectQuestion(kRestoreQuestion, false);
  Click(*form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(fs::exists(dir_.path() / "language"));

  testkit::write_file(dir_.path() / "backup.dat", testkit::raw("not an archive"));
  info_.WriteBool("Info", "AskBackup", true);
  dialogs_.ExpectQuestion(kRestoreQuestion, true).ExpectMessage("Wrong format or version!");
  Click(*form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(info_.ReadBool("Info", "AskBackup", false));  // not written after a rejection
  EXPECT_EQ(info_.ReadString("Info", "ZK", ""), "changed");
}

}  // namespace
}  // namespace zkv
