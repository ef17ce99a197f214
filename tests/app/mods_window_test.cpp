// "Mods…": the changes since the backup exported as a mod, and a mod opened
// as a table of its changes with their state (applies, already applied,
// conflict in red), applied as one history entry, over conflicts only after
// a question.
#include "app/mods_window.h"

#include <QLabel>
#include <QTableWidget>

#include "app/editor_fixture.h"
#include "gamefile/save_history.h"
#include "qt/qt_text.h"
#include "records/mod_file.h"
#include "support/read_only_tree.h"

namespace zkv {
namespace {

using testing::EditorTest;

// These tests drive the Mods window against the demo game through scripted dialogs. A test queues
// in dialogs_ the answers it expects, in the order they will be asked for, then presses buttons
// from inside the callback given to InModsWindow, and afterwards checks the game files and the
// history. Mod files are written to files_, apart from the game folder in dir_, and the table is
// compared as plain text through Rows.
class ModsWindowTest : public EditorTest {
 protected:
  std::string ModPath(const std::string& name) const { return (files_.path() / name).string(); }

  // A mod file of the demo game with these changes.
  std::string WriteMod(const std::string& name, const std::string& title,
                       const std::string& changes) const {
    const std::string path = ModPath(name);
    // The title and the changes are pasted in as they are: changes must be JSON objects separated
    // by commas, and a quote or backslash in the title would have to come already escaped.
    testing::WriteFileText(path, R"({"format": "zkvedit-mod", "version": 1, "title": ")" + title +
                                     R"(", "game": "Umbrex", "changes": [)" + changes + "]}");
    return path;
  }

  // Opens the Mods window ("Mods…", or with `by_key` Ctrl+Shift+M), runs
  // `steps` in it and closes it.
  void InModsWindow(const std::function<void(ModsWindow&)>& steps, bool by_key = false) {
    bool opened = false;
    // The hook is set before the click or key press because the dialog runs inside that call: by
    // the time it returns, the steps are done and opened has its final value.
    on_modal_ = [&](QDialog& dialog) {
      // A failed ASSERT leaves only this lambda, so opened stays false and the check at the end
      // fails too. The object name is also all that vouches for the unchecked cast below.
      ASSERT_EQ(dialog.objectName(), "ModsWindow");
      opened = true;
      steps(static_cast<ModsWindow&>(dialog));
    };
    if (by_key) {
      Activate();
      PressKey("ComboBox1", Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    } else {
      Click("ModsButton");
    }
    // The hook holds references to this function's locals and to steps, so it must not outlive the
    // call.
    on_modal_ = nullptr;
    EXPECT_TRUE(opened);
  }

  static void Press(QDialog& window, const char* button) {
    testing::WidgetDriver(&window).Click(button);
  }
  static bool Enabled(QDialog& window, const char* button) {
    return testing::WidgetDriver(&window).Button(button)->isEnabled();
  }
  // Each row: state, kind, record, field, from, to, now.
  static std::vector<std::vector<std::string>> Rows(const QTableWidget& table) {
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
      std::vector<std::string> cells;
      for (int column = 0; column < table.columnCount(); ++column) {
        // QTableWidget::item returns null for a cell that was never given an item, so this relies
        // on the window filling every column of each row.
        cells.push_back(Ss(table.item(row, column)->text()));
      }
      rows.push_back(cells);
    }
    return rows;
  }

  // Goes through form_ on each call, so it needs a Start before it.
  SaveHistory& History() const { return *form_->editor().history; }

  testing::TempDir files_;
};

TEST_F(ModsWindowTest, ExportWritesTheChangesSinceTheBackupAsAMod) {
  Start(true);
  Choose("ComboBox1", "Kestrel");
  SetText("Edit15", "640");
  Click("Button2");
  const std::string path = ModPath("faster.zkm");
  InModsWindow([&](ModsWindow& window) {
    dialogs_.ExpectPrompt("Title of the mod:", "Faster Kestrel");
    dialogs_.ExpectSaveFile("Export mod", path);
    // The first start's own bookkeeping since the backup is no field.
    dialogs_.ExpectMessage(
        "1 file is left out of the mod, wholly or in part, since a mod holds field changes only. "
        "uxinfo.dat: its settings [Info] AskBackup changed, and a mod holds no settings.\nWrote 1 "
        "change of 1 record to " +
        path + ".");
    Press(window, "ExportModButton");
    // The save dialog offers mod files named after the title and asks before replacing one.
    const FileDialogOptions& options = dialogs_.seen()[dialogs_.seen().size() - 2].options;
    // The message about the result came last, which makes the save dialog the last but one seen.
    // This is read before the next press brings up further dialogs.
    EXPECT_EQ(options.default_suffix, "zkm");
    EXPECT_EQ(options.file_name, "Faster Kestrel.zkm");
    EXPECT_TRUE(options.confirm_overwrite);
    // Cancelled at the file dialog, or at the title: nothing is written.
    dialogs_.ExpectPrompt("Title of the mod:", "Other");
    dialogs_.ExpectSaveFile("Export mod", std::nullopt);
    Press(window, "ExportModButton");
    // No file dialog is queued after this prompt: cancelling the title has to end the export
    // there.
    dialogs_.ExpectPromptCancel("Title of the mod:");
    Press(window, "ExportModButton");
  });
  Mod expected;
  expected.title = "Faster Kestrel";
  expected.game = "Umbrex";
  expected.changes = {{"ship", "Kestrel", "speed_max", "520", "640"}};
  // Read after both cancelled exports, so it also shows that the first file still stands, with its
  // own title rather than "Other". The AskBackup setting named in the message is not among the
  // changes.
  EXPECT_EQ(ReadModFile(path), expected);
}

TEST_F(ModsWindowTest, TheTableShowsTheThreeStatesAndAppliesOverAConflictOnlyAfterTheQuestion) {
  Start();
  // One change for each state, by what the demo game holds now: damage is 45, the mod's old value,
  // so it applies; speed_max is 520, the new value, so it is already applied; hit_points is 380,
  // neither 1 nor 400, so it conflicts.
  const std::string path =
      WriteMod("three.zkm", "Three states",
               R"({"kind": "gun", "name": "Mass Driver", "field": "damage", "from": 45, "to": 50},
         {"kind": "ship", "name": "Kestrel", "field": "speed_max", "from": 400, "to": 520},
         {"kind": "ship", "name": "Kestrel", "field": "hit_points", "from": 1, "to": 400})");
  // The gun's damage is the change that applies, and it lives in this file, so its bytes tell
  // whether the mod was written.
  const testkit::Bytes bullets = FileBytes("Game\\bullet.iff");
  const std::string question =
      "1 change of the mod conflicts with this game folder: its field has neither the mod's old "
      "value nor its new one. Apply it anyway and set every field it names to the mod's value?";
  InModsWindow([&](ModsWindow& window) {
    EXPECT_FALSE(Enabled(window, "ApplyModButton"));
    dialogs_.ExpectOpenFile("Open mod", path);
    Press(window, "OpenModButton");
    const std::vector<std::vector<std::string>> rows = {
        {"applies", "gun", "Mass Driver", "damage", "45", "50", "45"},
        {"already applied", "ship", "Kestrel", "speed_max", "400", "520", "520"},
        {"conflict", "ship", "Kestrel", "hit_points", "1", "400", "380"}};
    EXPECT_EQ(Rows(*window.table()), rows);
    // The conflict in red, the others not.
    const QColor red = window.table()->item(2, 0)->foreground().color();
    // Bounds instead of an exact colour let the shade of red change without breaking the test.
    EXPECT_GT(red.red(), 150);
    EXPECT_LT(red.green(), 60);
    EXPECT_NE(window.table()->item(0, 0)->foreground().color(), red);
    EXPECT_NE(window.table()->item(1, 0)->foreground().color(), red);
    EXPECT_NE(Ss(window.findChild<QLabel*>("ModsSummary")->text())
                  .find("Of 3 changes, 1 applies, 1 is already applied and 1 conflicts."),
              std::string::npos);
    EXPECT_FALSE(Enabled(window, "ApplyModButton")) << "a conflict remains";
    EXPECT_TRUE(Enabled(window, "ApplyAnywayButton"));

    // Declined: nothing is written.
    dialogs_.ExpectQuestion(question, false);
    Press(window, "ApplyAnywayButton");
    EXPECT_EQ(FileBytes("Game\\bullet.iff"), bullets);

    // The same question is expected again, count included: declining left the conflict as it was.
    dialogs_.ExpectQuestion(question, true);
    // Two fields are written, damage and the overridden hit_points; speed_max already has its
    // value and is counted apart. The override line gives the mod's old value, 1, beside the 380
    // really found.
    dialogs_.ExpectMessage(
        "Overrode: ship \"Kestrel\" hit_points: 1 \u2192 400; expected 1, found 380\n"
        "1 change is applied already and passed over.\n"
        "Applied \"mod: Three states\": 2 fields of 2 records, as one history entry. "
        "History\u2026 reverts it.");
    Press(window, "ApplyAnywayButton");
    for (const std::vector<std::string>& row : Rows(*window.table())) {
      EXPECT_EQ(row[0], "already applied") << row[2];
    }
    EXPECT_FALSE(Enabled(window, "ApplyModButton"));
    EXPECT_FALSE(Enabled(window, "ApplyAnywayButton"));
  });
  EXPECT_NE(FileBytes("Game\\bullet.iff"), bullets);
  const std::vector<HistoryEntry> entries = History().Entries();
  // An ASSERT, since the next line indexes the first entry. Changes to a gun and a ship still make
  // a single entry.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].action, "mod: Three states");
  // The page shows the applied values.
  Choose("ComboBox1", "Kestrel");
  EXPECT_EQ(Text("Edit15"), "520");
}

TEST_F(ModsWindowTest, AModWithoutConflictsAppliesAndOneThatIsNoModIsRefused) {
  Start();
  const std::string path = WriteMod(
      "clean.zkm", "Clean",
      R"({"kind": "gun", "name": "Mass Driver", "field": "damage", "from": 45, "to": 50})");
  const std::string broken = ModPath("broken.zkm");
  testing::WriteFileText(broken, "{\"format\": \"zkvedit-mod\",\n \"version\" 1}");
  const testkit::Bytes bullets = FileBytes("Game\\bullet.iff");
  InModsWindow(
      [&](ModsWindow& window) {
        dialogs_.ExpectOpenFile("Open mod", path);
        Press(window, "OpenModButton");
        EXPECT_TRUE(Enabled(window, "ApplyModButton"));
        EXPECT_FALSE(Enabled(window, "ApplyAnywayButton"));
        dialogs_.ExpectMessage(
            "Applied \"mod: Clean\": 1 field of 1 record, as one history entry. History\u2026 "
            "reverts it.");
        Press(window, "ApplyModButton");
        EXPECT_EQ(Rows(*window.table())[0][0], "already applied");

        // The first mod is still in the table at this point, so the checks below show that a
        // refused file clears it and does not leave the old rows to be applied.
        dialogs_.ExpectOpenFile("Open mod", broken);
        dialogs_.ExpectError(
            broken +
            ", line 2, column 12: this is no JSON (syntax error while parsing object "
            "separator - unexpected number literal; expected ':'). Nothing was "
            "changed.");
        Press(window, "OpenModButton");
        EXPECT_EQ(window.table()->rowCount(), 0);
        EXPECT_FALSE(Enabled(window, "ApplyModButton"));
      },
      /*by_key=*/true);
  // Still one entry after the refused file: only the applied mod was recorded.
  ASSERT_EQ(History().Entries().size(), 1u);
  // One step takes the whole mod back.
  History().Revert(History().Entries()[0]);
  EXPECT_EQ(FileBytes("Game\\bullet.iff"), bullets);
}

// The side windows follow the pages' rule: what would write files that
// cannot be written is disabled, with the reason as its tooltip, before
// anything is tried.
TEST_F(ModsWindowTest, OnAReadOnlyGameNothingOffersToWrite) {
  Start(true);
  Choose("ComboBox1", "Kestrel");
  SetText("Edit15", "640");
  Click("Button2");  // an entry of the history, a change since the backup
  // The second change conflicts, as hit_points is 380, which would disable ApplyModButton even on
  // a writable game. ApplyAnywayButton would be enabled by that conflict, so it is the one whose
  // tooltip is checked for the read-only reason.
  const std::string path =
      WriteMod("clean.zkm", "Clean",
               R"({"kind": "gun", "name": "Mass Driver", "field": "damage", "from": 45, "to": 50},
         {"kind": "ship", "name": "Kestrel", "field": "hit_points", "from": 1, "to": 400})");
  // Made only after the save above, which has to write to the game folder, and kept to the end of
  // the test so that the history and changes windows meet the same read-only files.
  const testing::ReadOnlyTree read_only(dir_->path());
  const QString bullets =
      Qs("Read-only: the file " + GamePath("Game\\bullet.iff") + " cannot be written.");
  InModsWindow([&](ModsWindow& window) {
    dialogs_.ExpectOpenFile("Open mod", path);
    Press(window, "OpenModButton");
    for (const char* button : {"ApplyModButton", "ApplyAnywayButton"}) {
      EXPECT_FALSE(Enabled(window, button)) << button;
    }
    EXPECT_EQ(testing::WidgetDriver(&window).Button("ApplyAnywayButton")->toolTip(), bullets);
  });
  // Set directly because InModsWindow accepts only the Mods window. One hook serves both windows
  // opened below and picks the button by the dialog's name.
  on_modal_ = [&](QDialog& dialog) {
    const char* button = dialog.objectName() == "HistoryWindow" ? "RevertButton" : "PutBackButton";
    const QPushButton* control = testing::WidgetDriver(&dialog).Button(button);
    EXPECT_FALSE(control->isEnabled()) << button;
    EXPECT_NE(control->toolTip(), "") << button;
    EXPECT_TRUE(control->toolTip().startsWith(QStringLiteral("Read-only: "))) << button;
  };
  Click("HistoryButton");
  Click("ChangesButton");
  on_modal_ = nullptr;
}

}  // namespace
}  // namespace zkv
