// The history of saves in the running editor: every writer leaves an entry
// that says what changed and can be reverted byte for byte, "History…" lists
// the entries and reverts one, Ctrl+Z reverts the last save of the record shown.
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include "app/changes_window.h"
#include "app/editor_fixture.h"
#include "app/history_window.h"
#include "gamefile/fault_injection.h"
#include "gamefile/history_text.h"
#include "gamefile/ini_file.h"
#include "gamefile/save_history.h"
#include "qt/qt_text.h"
#include "records/field_diff.h"
#include "testkit/backup_archive.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;
using testing::EditorTest;
using testing::Lower;
using Files = std::map<std::string, testkit::Bytes>;  // relative, lower case → bytes

// Compares the two files position by position and counts the whole tail of the longer one as
// differing. Files of 10 and 12 bytes with one mismatch among the first ten give 2 + 1 = 3.
// Nothing is realigned, so a byte inserted near the start makes every later position count
// wherever the shifted bytes differ.
std::int64_t DifferingBytes(const testkit::Bytes& a, const testkit::Bytes& b) {
  const std::size_t common = std::min(a.size(), b.size());
  std::int64_t count = static_cast<std::int64_t>(std::max(a.size(), b.size()) - common);
  for (std::size_t i = 0; i < common; ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}

// A user's action that writes game files, and what its entry must say.
struct Writer {
  // Compared exactly with the title of the entry, and printed as the trace of a failing case.
  const char* action;
  std::function<void(EditorTest&)> act;
  // Compared as a whole set with the files of the entry, so a file too many fails as well as a
  // missing one. The recorded names pass through Lower first, which is why these must be lower
  // case.
  std::set<std::string> files;  // lower case
  // Compared in order with the records of each file in the entry, so all files of one action must
  // carry the same list.
  std::vector<std::string> records;
  bool backup = false;  // the game starts with a backup
  // Files written again after the action by what the history leaves out
  // (the window placement written when the window closes).
  std::set<std::string> written_later = {};
  // A field the action changed, as the entry must name it: file (lower
  // case), record, field and its new value ("" when not checked).
  std::vector<std::string> changed = {};
};

// All conditions must hold for one and the same field change. Requiring the old value to differ
// from the new one keeps an entry from passing by listing a field that the action left as it was.
bool Names(const FileChanges& changes, const std::string& record, const std::string& field,
           const std::string& new_value) {
  return std::any_of(changes.fields.begin(), changes.fields.end(), [&](const FieldChange& c) {
    return c.name == record && c.field == field && c.new_value == new_value &&
           c.old_value != c.new_value;
  });
}

// Adds what the history tests share: a snapshot of the game folder to compare bytes with, the
// history of the running editor, and a small save that leaves one entry.
class HistoryTest : public EditorTest {
 public:
  // Every file of the game folder but the history's own.
  Files GameFiles() const {
    // Keys take the form the writer table uses: "Ships/kestrel.iff" on disk becomes
    // "ships\kestrel.iff". Without that, neither the table nor names taken from history entries
    // would find their bytes here.
    Files files;
    for (const auto& item : fs::recursive_directory_iterator(dir_->path())) {
      if (!item.is_regular_file()) continue;
      std::string relative = fs::relative(item.path(), dir_->path()).generic_string();
      // Searching from position 0 only makes this a test of the prefix. The history's own files
      // must stay out, because each save and each revert adds to them and no two snapshots would
      // then agree.
      if (relative.rfind(kHistoryFolder, 0) == 0) continue;
      std::replace(relative.begin(), relative.end(), '/', '\\');
      files[Lower(relative)] = testkit::read_file(item.path());
    }
    return files;
  }
  // Valid once Start() has made the window. The history belongs to that window's editor, so a
  // reference to it must not be kept across another Start(), which replaces the window.
  SaveHistory& History() const { return *form_->editor().history; }

  // Chooses no gun, so the save goes to the one the page shows, which is Ion Pulse on a fresh demo
  // game. Each call with a new speed leaves one entry, and the tests rely on the first call being
  // entry 1 and the second entry 2.
  void ChangeGunSpeed(const std::string& speed) {
    ShowPage(4);
    SetText("Edit30", speed);
    Click("Button7");
  }
};

// Every action goes through the widgets, so the save takes the same path as a user's. A row that
// ends early takes the defaults of the remaining members: no backup, nothing written later, no
// single field checked.
std::vector<Writer> Writers() {
  return {
      {"Ships: Save Modifications",
       [](EditorTest& t) {
         t.Choose("ComboBox1", "Kestrel");
         t.SetText("Edit15", "640");
         t.Click("Button2");
       },
       {"ships\\kestrel.iff"},
       {"Kestrel"},
       false,
       {},
       {"ships\\kestrel.iff", "Kestrel", "speed_max", "640"}},
      {"Mesh: Save",
       [](EditorTest& t) {
         t.ShowPage(1);
         t.Choose("ComboBox8", "Kestrel");
         t.ClickRow("ListBoxHards", 1);
         t.SetText("Edit50", "-250");
         // The two clicks belong to one action: the test asks for exactly one new entry after the
         // whole of it, so a click that left an entry of its own would fail the case.
         t.Click("Button17");
         t.Click("Button16");
       },
       {"mesh\\kestrel.iff"},
       {"Kestrel"}},
      {"Mesh: Save",
       [](EditorTest& t) {
         t.ShowPage(1);
         t.Choose("ComboBox8", "Ember Wisp");
         t.ClickRow("ListBoxCones", 0);
         t.SetText("Edit55", "77");
         t.Click("Button15");
         t.Click("Button18");
       },
       {"ships\\ember.iff"},
       {"Ember Wisp"}},
      {"Add Guns: Save Modifications",
       [](EditorTest& t) {
         t.ShowPage(2);
         t.Choose("ComboBox6", "Kestrel");
         t.ClickRow("ListBox3", 0);
         // This action writes the ship file and uxinfo.dat under a single entry, so one revert has
         // to bring both files back.
         t.Click("Button13");
         t.Click("Button14");
       },
       {"ships\\kestrel.iff", "uxinfo.dat"},
       {"Kestrel"}},
      {"Ship Switcher: < Swap >",
       [](EditorTest& t) {
         t.ShowPage(3);
         t.ClickRow("ListBox4", 2);  // Kestrel
         t.ClickRow("ListBox5", 0);  // Ember Wisp
         // One click changes three files, and each of them must list both ships, in the order in
         // which they were picked.
         t.Click("Button10");
       },
       {"ships\\kestrel.iff", "ships\\ember.iff", "ships\\switch.dat"},
       {"Kestrel", "Ember Wisp"},
       false,
       {},
       // The swap table by section and key.
       {"ships\\switch.dat", "swships", "Kestrel", "Ember Wisp"}},
      {"Guns: Save Modifications",
       [](EditorTest& t) {
         t.ShowPage(4);
         t.SetText("Edit30", "4321");
         t.Click("Button7");
       },
       {"game\\bullet.iff"},
       {"Ion Pulse"},
       false,
       {},
       {"game\\bullet.iff", "Ion Pulse", "speed", "4321"}},
      {"Guns: SetDefaults",
       [](EditorTest& t) {
         t.ShowPage(4);
         // The same typing as in the row before, but the entry must hold bullet.def alone and name
         // no record. An entry that listed bullet.iff too would fail the comparison of the file
         // sets.
         t.SetText("Edit30", "4321");
         t.Click("Button32");
       },
       {"game\\bullet.def"},
       {}},
      {"Missiles: Save Modifications",
       [](EditorTest& t) {
         t.ShowPage(5);
         // Picked by position, counted from 0: index 1 is the second missile, Hornet IR, which the
         // entry must name.
         t.Find<QComboBox>("ComboBox5")->setCurrentIndex(1);
         t.SetText("Edit37", "4321");
         t.Click("Button8");
       },
       {"game\\missile.iff"},
       {"Hornet IR"},
       false,
       {},
       {"game\\missile.iff", "Hornet IR", "speed", "4321"}},
      {"Pilots: Save",
       [](EditorTest& t) {
         t.ShowPage(6);
         // The entry's record list calls this pilot "pilot 2", while the field change names the
         // record just "2". The expectations below therefore spell the same pilot in two ways.
         t.SetText("Edit58", "2");
         t.SetText("Edit60", "-5");
         t.Click("Button21");
       },
       {"pilots\\pilots.iff"},
       {"pilot 2"},
       false,
       {},
       {"pilots\\pilots.iff", "2", "value_2", "-5"}},
      {"About: Restore all files",
       [](EditorTest& t) {
         // Saved after the backup, then everything is put back.
         t.Choose("ComboBox1", "Kestrel");
         t.SetText("Edit15", "640");
         t.Click("Button2");
         t.ShowPage(8);
         // Both dialogs are queued before the click, because the button's handler asks and reports
         // before the click returns.
         t.dialogs_.ExpectQuestion(
             "Are you sure you want to restore all files. This will overwrite all changes made "
             "by ZKVEdit?",
             true);
         t.dialogs_.ExpectMessage("All files restored. ZKVEdit will now be closed.");
         t.Click("Button31");
       },
       {"ships\\kestrel.iff", "uxinfo.dat"},
       {},
       true,
       {"uxinfo.dat"}},
  };
}

// Each writer runs on a new game, so neither entries nor changed bytes carry over from one case to
// the next. The entry is first checked against snapshots from before and after the action, then
// reverted and the folder compared once more.
TEST_F(HistoryTest, EveryWriterLeavesAnEntryThatRevertsByteForByte) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.action);
    Start(w.backup);
    // Taken after Start(), so that whatever start-up writes is not mistaken for the work of the
    // action.
    const Files before = GameFiles();
    // The restore's own entry comes after the save it undoes.
    const std::size_t earlier = w.backup ? 1 : 0;
    w.act(*this);
    const Files after = GameFiles();
    const std::vector<HistoryEntry> entries = History().Entries();
    // One entry for an ordinary writer, two for the restore, which makes a save of its own first.
    // The newest comes first, so entries[0] is the action under test in both cases.
    ASSERT_EQ(entries.size(), earlier + 1);
    const HistoryEntry& entry = entries[0];
    EXPECT_EQ(entry.action, w.action);
    std::set<std::string> files;
    for (const HistoryFile& f : entry.files) files.insert(Lower(f.file));
    EXPECT_EQ(files, w.files);

    for (const HistoryFile& f : entry.files) {
      SCOPED_TRACE(f.file);
      const std::string name = Lower(f.file);
      EXPECT_EQ(f.records, w.records);
      // These writers change files that existed before and still exist afterwards. The test stops
      // here if no copy was kept, since the lines below read that copy.
      ASSERT_TRUE(f.existed && f.exists && f.kept);
      // The stored name is appended to Folder() as it stands; no separator is added here.
      const testkit::Bytes kept = testkit::read_file(History().Folder() + f.stored);
      // A restore overwrites a file that the save just before it had already changed. Its kept
      // copy is that state in between, which neither snapshot holds, so only the other writers are
      // compared with the bytes from before.
      if (!w.backup) {
        EXPECT_EQ(kept, before.at(name));
      }
      EXPECT_EQ(f.old_size, static_cast<std::int64_t>(kept.size()));
      // The snapshot already contains the later write, so neither its bytes nor its size can be
      // held against the entry. The records and the kept copy have been checked by now.
      if (w.written_later.count(name) != 0) continue;
      // Fields are named; only the bytes no field covers are counted, so a
      // file described by no field has every differing byte counted.
      const std::int64_t differing = DifferingBytes(kept, after.at(name));
      // The test for an empty list comes first because all_of is true for no elements. Only when
      // there are fields and all are of the kind for undescribed files must the count of other
      // bytes equal the full difference.
      const bool only_size =
          !f.changes.fields.empty() &&
          std::all_of(f.changes.fields.begin(), f.changes.fields.end(),
                      [](const FieldChange& c) { return c.kind == std::string(kOtherFileKind); });
      if (only_size) {
        EXPECT_EQ(f.changes.other_bytes, differing);
      } else {
        // Bytes covered by a named field are left out of the count, so the full difference is only
        // an upper limit. If two bytes differ and both belong to one field, differing is 2 and
        // other_bytes may be 0.
        EXPECT_LE(f.changes.other_bytes, differing);
      }
      // Only the file named in the row is searched for the field. In the swap, for example, that
      // is switch.dat, and the two ship files pass without this check.
      if (!w.changed.empty() && w.changed[0] == name) {
        EXPECT_TRUE(Names(f.changes, w.changed[1], w.changed[2], w.changed[3]))
            << w.changed[1] << " " << w.changed[2] << " → " << w.changed[3] << " in "
            << ::testing::PrintToString(ChangeLines(f));
      }
      EXPECT_EQ(f.new_size, static_cast<std::int64_t>(after.at(name).size()));
    }

    // Read before the revert, so that nothing the revert does in the history folder can alter the
    // bytes expected after it.
    const std::map<std::string, testkit::Bytes> kept_bytes = [&] {
      std::map<std::string, testkit::Bytes> k;
      for (const HistoryFile& f : entry.files) {
        k[Lower(f.file)] = testkit::read_file(History().Folder() + f.stored);
      }
      return k;
    }();
    History().Revert(entry);
    const Files reverted = GameFiles();
    for (const auto& [name, bytes] : kept_bytes) EXPECT_EQ(reverted.at(name), bytes) << name;
    // Files outside the entry must look as they did after the action, not before it: a revert
    // touches its own files and no others. A file that has vanished makes at() throw, which also
    // fails the test.
    for (const auto& [name, bytes] : after) {
      if (kept_bytes.count(name) == 0) {
        EXPECT_EQ(reverted.at(name), bytes) << name;
      }
    }
  }
}

// Two saves take the same field from 1800 to 2000 to 2100. Reverting the older one must lead back
// to 1800 and not to the state between them.
TEST_F(HistoryTest, TheHistoryWindowListsTheSavesNewestFirstAndRevertsOne) {
  Start();
  const testkit::Bytes table = FileBytes("Game\\bullet.iff");
  ChangeGunSpeed("2000");
  const testkit::Bytes first = FileBytes("Game\\bullet.iff");
  ChangeGunSpeed("2100");
  std::vector<std::vector<std::string>> shown;
  // Runs inside ShowHistory(), because the fixture hands the dialog to this function instead of
  // running it. The rows are collected in a local and compared after the call, which also proves
  // that the window was opened.
  on_modal_ = [&](QDialog& dialog) {
    auto& window = static_cast<HistoryWindow&>(dialog);
    QTreeWidget* list = window.list();
    // The rows are read before the revert, which puts an entry of its own on top of the list.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = list->topLevelItem(i);
      ASSERT_EQ(item->childCount(), 1);  // the one file
      QTreeWidgetItem* file = item->child(0);
      EXPECT_EQ(file->childCount(), 1);  // the field, and no count of other bytes
      shown.push_back({item->text(1).toStdString(), item->text(2).toStdString(),
                       file->text(1).toStdString(), file->child(0)->text(1).toStdString()});
    }
    // The older save is reverted; the later one is undone with it.
    list->setCurrentItem(list->topLevelItem(1)->child(0));
    // Entry numbers count up from 1 as saves are made, while the list runs from new to old. The
    // row selected above, row 1, is thus entry 1, and row 0 is entry 2.
    const std::string time = LocalTime(History().Find(1)->time);
    const std::string later = LocalTime(History().Find(2)->time);
    dialogs_.ExpectQuestion("Revert \"Guns: Save Modifications\" of " + time +
                                "? Game\\bullet.iff goes back to how it was before it. The "
                                "later changes to it (\"Guns: Save Modifications\" of " +
                                later + ") are undone too.",
                            true);
    // A second driver is needed because the fixture's own one looks for widgets in the main
    // window, not in this dialog.
    WidgetDriver(&window).Click("RevertButton");
    // The open window shows the revert at once as its newest row. A revert is an entry like any
    // other.
    EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(),
              "Revert: Guns: Save Modifications (undoes entry 1)");
  };
  form_->ShowHistory();
  // The field as the page calls it, with its old and new value; no other byte changed.
  const std::vector<std::vector<std::string>> expected = {
      {"Guns: Save Modifications", "Ion Pulse", "Game\\bullet.iff", "Ion Pulse: Speed 2000 → 2100"},
      {"Guns: Save Modifications", "Ion Pulse", "Game\\bullet.iff", "Ion Pulse: Speed 1800 → 2000"},
  };
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(FileBytes("Game\\bullet.iff"), table);
  EXPECT_EQ(Find<QLineEdit>("Edit30")->text(), "1800") << "the page shows the file again";
  // Proves that the first save changed the file at all; otherwise the comparison with the starting
  // bytes would say little.
  EXPECT_NE(first, table);
}

TEST_F(HistoryTest, TheHistoryWindowNamesEveryFieldAsItsPageDoes) {
  Start();
  struct Save {
    int page;
    const char* chooser;
    const char* record;
    const char* edit;
    const char* button;
    const char* value;
    const char* caption;  // what the page shows beside the edit
  };
  // The first two saves go to the same ship. The second must list Hitpoints alone, because Max
  // speed already stood at 640 in the file when it was made.
  const Save saves[] = {
      {0, "ComboBox1", "Kestrel", "Edit15", "Button2", "640", "Max speed"},
      {0, "ComboBox1", "Kestrel", "Edit27", "Button2", "400", "Hitpoints"},
      {4, "ComboBox4", "Ion Pulse", "Edit44", "Button7", "500", "Charging time (ms)"},
  };
  std::vector<std::string> want;
  for (const Save& s : saves) {
    ShowPage(s.page);
    Choose(s.chooser, s.record);
    // Read once the record is chosen and before the typing, so it is the value the history must
    // show on the left of the arrow.
    const std::string old_value = Ss(Find<QLineEdit>(s.edit)->text());
    // Checks the caption on the page itself, so that a renamed caption is told apart from a
    // history line that names the field wrongly.
    EXPECT_EQ(Ss(Find<QLineEdit>(s.edit)->accessibleName()), s.caption) << s.edit;
    SetText(s.edit, s.value);
    Click(s.button);
    // Put in front because the window lists the newest save first: the expected order ends up as
    // Charging time, Hitpoints, Max speed.
    want.insert(want.begin(),
                std::string(s.record) + ": " + s.caption + " " + old_value + " \u2192 " + s.value);
  }
  std::vector<std::string> lines;
  on_modal_ = [&](QDialog& dialog) {
    QTreeWidget* list = static_cast<HistoryWindow&>(dialog).list();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* file = list->topLevelItem(i)->child(0);
      for (int k = 0; k < file->childCount(); ++k) lines.push_back(Ss(file->child(k)->text(1)));
    }
  };
  form_->ShowHistory();
  EXPECT_EQ(lines, want);
}

TEST_F(HistoryTest, CtrlZRevertsTheLastSaveOfTheRecordShownOneAtATime) {
  Start();
  Activate();
  const testkit::Bytes table = FileBytes("Game\\bullet.iff");
  ChangeGunSpeed("2000");
  const testkit::Bytes first = FileBytes("Game\\bullet.iff");
  ChangeGunSpeed("2100");
  // The key goes to the gun chooser and not to an edit, since an edit uses Ctrl+Z for its own
  // typing, as the end of this test shows.
  const auto undo = [&] { PressKey("ComboBox4", Qt::Key_Z, Qt::ControlModifier); };
  // Always the short form of the question. Each save is the latest still standing when it is
  // offered, so there are no later changes to warn about.
  const auto question = [&](std::int64_t id) {
    return "Revert \"Guns: Save Modifications\" of " + LocalTime(History().Find(id)->time) +
           "? Game\\bullet.iff goes back to how it was before it.";
  };
  // Declined first: the page keeps 2100, and the next press must offer the same entry again.
  dialogs_.ExpectQuestion(question(2), false);
  undo();
  EXPECT_EQ(Find<QLineEdit>("Edit30")->text(), "2100");
  dialogs_.ExpectQuestion(question(2), true);
  undo();
  EXPECT_EQ(FileBytes("Game\\bullet.iff"), first);
  EXPECT_EQ(Find<QLineEdit>("Edit30")->text(), "2000");
  // The revert just made is an entry too, yet the next press offers entry 1. Repeated presses step
  // back through the saves and do not undo the last revert.
  dialogs_.ExpectQuestion(question(1), true);
  undo();
  EXPECT_EQ(FileBytes("Game\\bullet.iff"), table);
  EXPECT_EQ(Find<QLineEdit>("Edit30")->text(), "1800");
  // With both saves undone a message replaces the question, although the history still holds
  // entries.
  dialogs_.ExpectMessage("There is no save of Ion Pulse to revert.");
  undo();

  // Typing is undone by the edit itself first.
  Type("Edit30", "5");
  // Expects no question: the edit takes the key for its own text and goes back to 1800.
  PressKey("Edit30", Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text("Edit30"), "1800");
}

TEST_F(HistoryTest, CtrlHOpensTheHistoryAndCtrlKKeepsTheFileItDeletes) {
  Start();
  Activate();
  const testkit::Bytes marrow = FileBytes("Ships\\marrow.iff");
  const Files before = GameFiles();
  Choose("ComboBox1", "Marrow Lancer");
  dialogs_.ExpectQuestion("Do you want to remove the ship \"Marrow Lancer\"?\nIts ship file " +
                              GamePath("Ships\\marrow.iff") + " will be deleted.",
                          true);
  PressKey("ComboBox1", Qt::Key_K, Qt::ControlModifier);
  // Stops the test if the ship file is still there, because the comparisons after the revert would
  // then pass without any revert.
  ASSERT_FALSE(FileExists(GamePath("Ships\\marrow.iff")));

  std::vector<std::string> opened;
  on_modal_ = [&](QDialog& dialog) {
    opened.push_back(dialog.objectName().toStdString());
    auto& window = static_cast<HistoryWindow&>(dialog);
    QTreeWidget* list = window.list();
    // Removing the ship touches its file, the swap table and uxinfo.dat, but must leave a single
    // entry.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Remove ship and its file");
    list->setCurrentItem(list->topLevelItem(0));
    dialogs_.ExpectQuestion(RevertQuestion(*History().Find(1), {}),
                            true);  // checked word for word elsewhere
    WidgetDriver(&window).Click("RevertButton");
  };
  PressKey("ComboBox1", Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(opened, std::vector<std::string>{"HistoryWindow"});
  // The file and the catalogue entries are back, and the ship can be chosen again.
  EXPECT_EQ(FileBytes("Ships\\marrow.iff"), marrow);
  EXPECT_GE(Find<QComboBox>("ComboBox1")->findText("Marrow Lancer"), 0);
  const Files after = GameFiles();
  // The three files the removal changed must match the snapshot from before it, byte for byte.
  for (const char* name : {"ships\\marrow.iff", "ships\\switch.dat", "uxinfo.dat"}) {
    EXPECT_EQ(after.at(name), before.at(name)) << name;
  }

  // The button opens it too.
  on_modal_ = [&](QDialog& dialog) { opened.push_back(dialog.objectName().toStdString()); };
  // The handler set above only notes the name. The earlier one would fail by now, since the list
  // holds the removal and its revert.
  Click("HistoryButton");
  EXPECT_EQ(opened.size(), 2u);
}

// A save made from the question about unsaved changes is the save button's:
// the history names it alike.
TEST_F(HistoryTest, ASaveFromTheQuestionIsNamedAsTheButtonNamesIt) {
  Start();
  Activate();
  ShowPage(4);
  SetText("Edit30", "2100");
  dialogs_.ExpectSaveChanges("Save the changes to Ion Pulse?", SaveChoice::kSave);
  // Choosing another gun while the speed is unsaved brings up the question, and its answer saves
  // Ion Pulse before the choice goes on.
  Choose("ComboBox4", 1);
  const std::vector<HistoryEntry> entries = History().Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front().action, "Guns: Save Modifications");
}

// A revert that fails says which file and what was being done; one that
// cannot write its files is not offered.
TEST_F(HistoryTest, AFailedRevertNamesTheFileAndTheEntry) {
  Start();
  Activate();
  ChangeGunSpeed("2000");
  const std::string question = "Revert \"Guns: Save Modifications\" of " +
                               LocalTime(History().Find(1)->time) +
                               "? Game\\bullet.iff goes back to how it was before it.";
  const std::string table = GamePath("Game\\bullet.iff");
  // The failing revert brings two dialogs in this order. The error gives the file as the game
  // names it, then its path on disk, then the action being reverted.
  dialogs_.ExpectQuestion(question, true)
      .ExpectError("Disk full\nGame\\bullet.iff (" + table +
                   ") while reverting \"Guns: Save Modifications\"");
  // Set after the save and reset with 0 right after the key press, so that the failure falls
  // within the revert alone.
  zkv::testing::FailAfter(1, zkv::testing::Counted::kWritesAndSyncs);
  PressKey("ComboBox4", Qt::Key_Z, Qt::ControlModifier);
  zkv::testing::FailAfter(0, zkv::testing::Counted::kWritesAndSyncs);
  EXPECT_TRUE(dialogs_.Done());

  // Takes away only the three write bits, so the file can still be read. The next Ctrl+Z must then
  // give a message in place of the question.
  std::filesystem::permissions(table,
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  dialogs_.ExpectMessage("Read-only: the file " + table + " cannot be written.");
  PressKey("ComboBox4", Qt::Key_Z, Qt::ControlModifier);
  std::filesystem::permissions(table, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

TEST_F(HistoryTest, ReversionAsksAboutUnsavedChangesFirst) {
  Start();
  Activate();
  ChangeGunSpeed("2000");
  // Another field than the saved one, so the two can be told apart below: Edit31 shows that the
  // typing survived, and Edit30 would be back at 1800 if the revert had run.
  SetText("Edit31", "1");  // not saved
  dialogs_.ExpectSaveChanges("Save the changes to Ion Pulse?", SaveChoice::kCancel);
  PressKey("ComboBox4", Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Find<QLineEdit>("Edit31")->text(), "1");
  EXPECT_EQ(Find<QLineEdit>("Edit30")->text(), "2000");
}

TEST_F(HistoryTest, ChangesSinceBackupListsWhatDiffersAndPutsAFileBack) {
  Start(true);
  Activate();
  // Read with the test kit's own reader, so the list expected of the window does not come from the
  // window itself.
  const std::optional<std::vector<testkit::PackedFile>> archive =
      testkit::read_backup_archive(FileBytes("backup.dat"));
  ASSERT_TRUE(archive);
  Choose("ComboBox1", "Kestrel");
  const std::string speed = Ss(Find<QLineEdit>("Edit15")->text());
  SetText("Edit15", "640");
  Click("Button2");
  // Kept for the end of the test, where reverting the put back must lead to this saved state and
  // not to the backup.
  const testkit::Bytes saved = FileBytes("Ships\\kestrel.iff");
  // What the table must list: the archive's files that differ now.
  std::set<std::string> differing;
  for (const testkit::PackedFile& f : *archive) {
    if (FileBytes(f.name) != f.data) differing.insert(Lower(f.name));
  }
  // Makes sure the save really shows as a difference before the window is asked about it.
  ASSERT_EQ(differing.count("ships\\kestrel.iff"), 1u);

  std::vector<std::string> opened;
  on_modal_ = [&](QDialog& dialog) {
    opened.push_back(dialog.objectName().toStdString());
    QTableWidget* table = static_cast<ChangesWindow&>(dialog).table();
    // A set, because a file with several changed fields takes several rows, while the expected
    // list holds each file once.
    std::set<std::string> listed;
    int kestrel = -1;
    std::vector<std::vector<std::string>> kestrel_rows;
    for (int row = 0; row < table->rowCount(); ++row) {
      listed.insert(Lower(Ss(table->item(row, 0)->text())));
      // A file no field describes is one row of its differing bytes, not also one of its size.
      EXPECT_NE(Ss(table->item(row, 2)->text()), kSizeField) << Ss(table->item(row, 0)->text());
      if (Lower(Ss(table->item(row, 0)->text())) != "ships\\kestrel.iff") continue;
      if (kestrel < 0) kestrel = row;
      std::vector<std::string> cells;
      // Column 0 is the file, already matched above. The remaining four are record, field,
      // backed-up value and present value.
      for (int column = 1; column < table->columnCount(); ++column) {
        cells.push_back(Ss(table->item(row, column)->text()));
      }
      kestrel_rows.push_back(cells);
    }
    // The saved field by record and name, backed-up value and now; the save
    // changed no byte outside the fields.
    const std::vector<std::vector<std::string>> expected_rows = {
        {"Kestrel", "Max speed", speed, "640"}};
    EXPECT_EQ(kestrel_rows, expected_rows);
    EXPECT_EQ(listed, differing);
    ASSERT_GE(kestrel, 0);
    table->selectRow(kestrel);
    // Declined first: nothing changes.
    dialogs_.ExpectQuestion(
        "Put Ships\\kestrel.iff back as backup.dat holds it? Kestrel goes back to the backed-up "
        "values, with every other change to the file since the backup.",
        false);
    WidgetDriver(&dialog).Click("PutBackButton");
    EXPECT_EQ(Find<QLineEdit>("Edit15")->text(), "640");
    dialogs_.ExpectQuestion(
        "Put Ships\\kestrel.iff back as backup.dat holds it? Kestrel goes back to the backed-up "
        "values, with every other change to the file since the backup.",
        true);
    WidgetDriver(&dialog).Click("PutBackButton");
    // The same open table is read again: once the file is put back, its rows must be gone without
    // reopening the window.
    for (int row = 0; row < table->rowCount(); ++row) {
      EXPECT_NE(Lower(Ss(table->item(row, 0)->text())), "ships\\kestrel.iff");
    }
  };
  PressKey("ComboBox1", Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(opened, std::vector<std::string>{"ChangesWindow"});
  EXPECT_GE(Find<QComboBox>("ComboBox1")->findText("Kestrel"), 0) << "Ctrl+D removed nothing";
  for (const testkit::PackedFile& f : *archive) {
    if (Lower(f.name) == "ships\\kestrel.iff") {
      EXPECT_EQ(FileBytes(f.name), f.data);
    }
  }
  EXPECT_EQ(Find<QLineEdit>("Edit15")->text(), Qs(speed)) << "the page shows the file again";

  // The put back is an entry of the history, which can be reverted.
  const std::vector<HistoryEntry> entries = History().Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].action, "Changes since backup: Put back");
  // Undoing the put back brings the saved 640 back, so a put back loses nothing that the history
  // cannot return.
  History().Revert(entries[0]);
  EXPECT_EQ(FileBytes("Ships\\kestrel.iff"), saved);

  // The button opens it too; without a backup there is nothing to compare.
  on_modal_ = [&](QDialog& dialog) { opened.push_back(dialog.objectName().toStdString()); };
  Click("ChangesButton");
  EXPECT_EQ(opened.size(), 2u);
  // With the backup gone the button gives a message and opens no window, so the number of opened
  // windows stays at 2.
  DeleteFileIfExists(GamePath("backup.dat"));
  dialogs_.ExpectMessage("There is no backup (backup.dat) of this game folder to compare with.");
  Click("ChangesButton");
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(HistoryTest, ASettingsFileIsListedByKeyAndAKeyIsPutBackAlone) {
  Start(true);
  // What a user changes in the settings file after the backup, as the
  // program writes it: a value and two keys more.
  IniFile info(GamePath("uxinfo.dat"));
  // The backup holds the file from before the backup question was answered.
  const std::string ask_backup = "1";
  ASSERT_EQ(info.ReadString("Info", "AskBackup", ""), "0");
  // One key differs from the backup and two are new to it. AskBackup and Top are put back later;
  // Left is never touched and shows that the other lines stay.
  info.WriteStrings("Info", {{"AskBackup", "7"}, {"Top", "12"}, {"Left", "40"}});
  // Keeps the rows of uxinfo.dat and drops the file column, leaving section, key, backed-up value
  // and present value.
  const auto rows = [](QTableWidget* table) {
    std::vector<std::vector<std::string>> found;
    for (int row = 0; row < table->rowCount(); ++row) {
      if (Ss(table->item(row, 0)->text()) != "uxinfo.dat") continue;
      std::vector<std::string> cells;
      for (int column = 1; column < table->columnCount(); ++column) {
        cells.push_back(Ss(table->item(row, column)->text()));
      }
      found.push_back(cells);
    }
    return found;
  };
  const auto select = [](QTableWidget* table, const std::string& key) {
    for (int row = 0; row < table->rowCount(); ++row) {
      if (Ss(table->item(row, 0)->text()) == "uxinfo.dat" && Ss(table->item(row, 2)->text()) == key)
        table->selectRow(row);
    }
  };
  std::vector<std::vector<std::string>> before, after;
  on_modal_ = [&](QDialog& dialog) {
    QTableWidget* table = static_cast<ChangesWindow&>(dialog).table();
    before = rows(table);
    select(table, "AskBackup");
    dialogs_.ExpectQuestion("Put [Info] AskBackup in uxinfo.dat back to " + ask_backup +
                                ", as backup.dat holds it? The file's other lines stay as they "
                                "are.",
                            true);
    WidgetDriver(&dialog).Click("PutBackButton");
    // The row is looked up afresh by its key, because the first put back has taken a row out of
    // the table and positions may have moved.
    select(table, "Top");
    dialogs_.ExpectQuestion(
        "Remove [Info] Top from uxinfo.dat, as backup.dat has no such key? The file's other "
        "lines stay as they are.",
        true);
    WidgetDriver(&dialog).Click("PutBackButton");
    after = rows(table);
  };
  form_->ShowChangesSinceBackup();
  // Key by key, not as bytes; the backed-up value, or "(none)" for a key it lacks.
  ASSERT_GE(before.size(), 3u);
  const std::vector<std::string> changed = {"[Info]", "AskBackup", ask_backup, "7"};
  const std::vector<std::string> top = {"[Info]", "Top", "(none)", "12"};
  const std::vector<std::string> left = {"[Info]", "Left", "(none)", "40"};
  for (const auto& row : {changed, top, left}) {
    EXPECT_NE(std::find(before.begin(), before.end(), row), before.end())
        << ::testing::PrintToString(row) << " in " << ::testing::PrintToString(before);
  }
  // Every row of this file must start with a section in brackets, so none of them may describe it
  // by its bytes.
  for (const auto& row : before) EXPECT_EQ(row[0].front(), '[') << row[0];
  // Each put back changed its key alone.
  EXPECT_EQ(std::find(after.begin(), after.end(), changed), after.end());
  EXPECT_EQ(std::find(after.begin(), after.end(), top), after.end());
  EXPECT_NE(std::find(after.begin(), after.end(), left), after.end());
  EXPECT_EQ(info.ReadString("Info", "AskBackup", ""), ask_backup);
  // Asks whether the key exists: reading it with "" as the default could not tell a removed key
  // from one left empty.
  EXPECT_FALSE(info.ValueExists("Info", "Top"));
  EXPECT_EQ(info.ReadString("Info", "Left", ""), "40");
  // Each is an entry of the history, which names the key.
  const std::vector<HistoryEntry> entries = History().Entries();
  ASSERT_GE(entries.size(), 2u);
  // Index 1 is the first put back, of AskBackup; the removal of Top came later and stands at index
  // 0. Its line reads from the value replaced to the one put back, 7 to 1.
  EXPECT_EQ(entries[1].action, "Changes since backup: Put back");
  ASSERT_EQ(entries[1].files.size(), 1u);
  EXPECT_EQ(ChangeLines(entries[1].files[0]),
            std::vector<std::string>{"[Info] AskBackup: 7 \u2192 " + ask_backup});
}

}  // namespace
}  // namespace zkv
