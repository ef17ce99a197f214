// "&Restore all files" on the About page, in a running main window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "app/main_window.h"
#include "gamefile/ini_file.h"
#include "gamefile/numbers.h"
#include "session/startup.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/widget_driver.h"
#include "testkit/backup_archive.h"
#include "testkit/demo_game.h"
#include "testkit/files.h"

namespace zkv {
namespace {

// The program's own texts, spelled out so that a changed text fails here.
constexpr const char* kBackupQuestionText =
    "ZKVEdit can now backup all necessairy file so that you can restore your original setup "
    "should anything go wrong. Do you wish to create a backup?";

namespace fs = std::filesystem;

// Asked before a restore starts: a scripted true lets it go on, a scripted false must leave the
// game as it is.
constexpr const char* kRestoreQuestion =
    "Are you sure you want to restore all files. This will overwrite all changes made by ZKVEdit?";

// Each test gets its own temporary game folder and a window whose dialogs are answered from a
// script. Expected dialogs have to be scripted before the call that opens them, because the answer
// is taken while that call runs.
class RestoreAllFilesTest : public ::testing::Test {
 protected:
  // The first start of the demo game with a backup; returns the started window.
  std::unique_ptr<TForm1> StartWithBackup() {
    // The bytes are read before Start(), since the first start already patches Data.tre.
    // originals_ therefore holds the game as it was before the editor touched it.
    testkit::DemoOptions options;
    options.setup_folder = false;
    const testkit::DemoGame game = testkit::writeDemoGame(dir_.path(), options);
    for (const std::string& name : game.files) {
      originals_.emplace_back(name, testkit::read_file(testkit::game_path(dir_.path(), name)));
    }
    // Both dialogs come up inside Start(), in this order. Done() afterwards shows that neither was
    // left out.
    dialogs_.ExpectQuestion(kBackupQuestionText, true)
        .ExpectMessage("Data.tre patched successfully.");
    auto form = Start();
    EXPECT_TRUE(dialogs_.Done());
    return form;
  }
  std::unique_ptr<TForm1> Start() {
    CommandLine line;
    line.executable = "zkvedit";
    // FormCreate() has to report kRun before the window is shown. The window gets the fixture's
    // dialogs and launcher, which outlive it because the tests hold it in a local variable.
    auto form = std::make_unique<TForm1>(GameDir(dir_.str()), line, dialogs_, launcher_);
    EXPECT_EQ(form->FormCreate(), TForm1::StartOutcome::kRun);
    form->show();
    return form;
  }
  // Changes a ship file, removes the language folder and changes the settings file.
  void ChangeTheGame() {
    for (const auto& [name, bytes] : originals_) {
      // rfind with position 0 is a prefix test: it gives 0 for a name that begins with "Ships\"
      // and npos for the others. One changed ship file is enough, so the loop stops at the first.
      if (name.rfind("Ships\\", 0) == 0) {
        testkit::write_file(testkit::game_path(dir_.path(), name), testkit::raw("changed"));
        break;
      }
    }
    fs::remove_all(dir_.path() / "language");
    info_.WriteString("Info", "ZK", "changed");
  }
  // Swaps the first two ships on the Ship Switcher page.
  static void SwapFirstTwoShips(TForm1& form) {
    // Row 0 in one list and row 1 in the other pick two different ships; the button then carries
    // out the exchange.
    const testing::WidgetDriver window(&form);
    window.ClickRow("ListBox4", 0);
    window.ClickRow("ListBox5", 1);
    window.Click("Button10");
  }
  // Each ship of the catalogue and what the swap table maps it to.
  std::vector<std::pair<std::string, std::string>> SwapTable() const {
    IniFile switches(dir_ / "Ships/switch.dat");
    std::vector<std::pair<std::string, std::string>> table;
    for (const std::string& ship : info_.ReadSection("ships")) {
      // A ship without an entry reads as "", which differs from its own name, so a missing or
      // incomplete table does not pass for the identity table.
      table.emplace_back(ship, switches.ReadString("swships", ship, ""));
    }
    return table;
  }
  // The table with no ship exchanged: each ship is mapped to itself.
  std::vector<std::pair<std::string, std::string>> IdentityTable() const {
    std::vector<std::pair<std::string, std::string>> table;
    for (const std::string& ship : info_.ReadSection("ships")) table.emplace_back(ship, ship);
    return table;
  }
  // The ship files and their bytes.
  std::vector<std::pair<std::string, testkit::Bytes>> ShipFiles() const {
    std::vector<std::pair<std::string, testkit::Bytes>> files;
    for (const auto& entry : fs::directory_iterator(dir_.path() / "Ships")) {
      if (entry.path().extension() == ".iff") {
        files.emplace_back(entry.path().filename().string(), testkit::read_file(entry.path()));
      }
    }
    // Directory iteration has no fixed order. Without the sort two snapshots of the same files
    // could compare as different.
    std::sort(files.begin(), files.end());
    return files;
  }
  // "Restore all files" on the About page.
  static void RestoreAll(TForm1& form) { testing::WidgetDriver(&form).Click("Button31"); }

  // dir_ must stay ahead of info_: members are initialised in the order of declaration, and info_
  // takes its path from dir_.
  testing::TempDir dir_;
  testing::ScriptedDialogs dialogs_;
  testing::RecordingLauncher launcher_;
  IniFile info_{dir_ / "uxinfo.dat"};
  std::vector<std::pair<std::string, testkit::Bytes>> originals_;
};

// Damages the game in three ways (a changed file, a missing folder, a changed setting), restores
// it and compares the files with the bytes kept from before the first start.
TEST_F(RestoreAllFilesTest, EveryBackedUpFileComesBackAndTheEditorCloses) {
  const auto form = StartWithBackup();
  ChangeTheGame();

  dialogs_.ExpectQuestion(kRestoreQuestion, true)
      .ExpectMessage("All files restored. ZKVEdit will now be closed.");
  RestoreAll(*form);
  EXPECT_FALSE(form->isVisible());
  // The settings file comes back too; only AskBackup and the window's place are written after.
  EXPECT_EQ(info_.ReadString("Info", "ZK", ""), "Zelkar Umbrex");
  // The default is the opposite of the expected value, so a missing key fails the check as well.
  EXPECT_FALSE(info_.ReadBool("Info", "AskBackup", true));
  int restored = 0;
  for (const auto& [name, bytes] : originals_) {
    const std::string lower = LowerAscii(name);
    const bool iff = lower.size() > 4 && lower.substr(lower.size() - 4) == ".iff";
    // Everything below ships and language is in the backup, but from game and cockpits just the
    // .iff files. "Game\x.iff" is compared, "Game\x.txt" is skipped. The length test above keeps
    // size() - 4 from wrapping round on short names.
    const bool backed_up =
        lower.rfind("ships\\", 0) == 0 || lower.rfind("language\\", 0) == 0 ||
        ((lower.rfind("game\\", 0) == 0 || lower.rfind("cockpits\\", 0) == 0) && iff);
    if (!backed_up) continue;
    const fs::path file = testkit::game_path(dir_.path(), name);
    ASSERT_TRUE(fs::exists(file)) << name;
    EXPECT_EQ(testkit::read_file(file), bytes) << name;
    ++restored;
  }
  // Keeps the test from passing on an empty loop: at least 11 files must really have been
  // compared.
  EXPECT_GT(restored, 10);
}

TEST_F(RestoreAllFilesTest, NoOrARejectedArchiveChangesNothing) {
  const auto form = StartWithBackup();
  ChangeTheGame();
  dialogs_.ExpectQuestion(kRestoreQuestion, false);
  RestoreAll(*form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(fs::exists(dir_.path() / "language"));

  // The window is still open after the No, so the same one is used for the second attempt, now
  // with a backup.dat that is no archive.
  testkit::write_file(dir_.path() / "backup.dat", testkit::raw("not an archive"));
  // The first start left AskBackup at false. Setting it to true makes a write of false by the
  // rejected restore visible.
  info_.WriteBool("Info", "AskBackup", true);
  dialogs_.ExpectQuestion(kRestoreQuestion, true).ExpectMessage("Wrong format or version!");
  RestoreAll(*form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(info_.ReadBool("Info", "AskBackup", false));  // not written after a rejection
  EXPECT_EQ(info_.ReadString("Info", "ZK", ""), "changed");
}

TEST_F(RestoreAllFilesTest, ARestoreUndoesTheShipSwapsWithTheShipFiles) {
  // The backup of the first start holds the swap table; an older archive does not.
  for (const bool table_in_archive : {true, false}) {
    // The second round needs a first start again, so the folder is emptied. originals_ is cleared
    // too, because StartWithBackup() appends to it.
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove_all(entry.path());
    originals_.clear();
    auto form = StartWithBackup();
    const auto records = testkit::read_backup_archive(testkit::read_file(dir_ / "backup.dat"));
    ASSERT_TRUE(records);
    auto table = std::find_if(records->begin(), records->end(), [](const testkit::PackedFile& f) {
      return LowerAscii(f.name) == "ships\\switch.dat";
    });
    ASSERT_NE(table, records->end());
    if (!table_in_archive) {
      std::vector<testkit::PackedFile> older = *records;
      // table points into *records and cannot be used on the copy, so its distance from the start
      // is carried over: a table at index 5 is erased at older.begin() + 5.
      older.erase(older.begin() + (table - records->begin()));
      testkit::write_file(dir_.path() / "backup.dat", testkit::build_backup_archive(older));
    }
    const auto ship_files = ShipFiles();
    EXPECT_EQ(SwapTable(), IdentityTable());

    SwapFirstTwoShips(*form);
    // Proves that the swap changed both the table and the ship files. Otherwise the comparisons
    // after the restore would hold even if nothing had been restored.
    ASSERT_NE(SwapTable(), IdentityTable());
    ASSERT_NE(ShipFiles(), ship_files);
    dialogs_.ExpectQuestion(kRestoreQuestion, true)
        .ExpectMessage("All files restored. ZKVEdit will now be closed.");
    RestoreAll(*form);
    // The old window is destroyed before the files are compared, so whatever it writes on its way
    // out is included, and before the next start opens the same game.
    form.reset();
    EXPECT_EQ(ShipFiles(), ship_files) << table_in_archive;
    EXPECT_EQ(SwapTable(), IdentityTable()) << table_in_archive;

    // The next start lists no exchanged ship.
    form = Start();
    const auto* ships = form->findChild<QComboBox*>("ComboBox1");
    // An exchanged ship would be listed with a '=' in its text.
    for (int i = 0; i < ships->count(); ++i) {
      EXPECT_FALSE(ships->itemText(i).contains('=')) << ships->itemText(i).toStdString();
    }
  }
}

}  // namespace
}  // namespace zkv
