// Every page with a Save button knows its unsaved changes: choosing another
// record, leaving the page and closing the window ask first, the caption
// shows them, and a save says so on its button.
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cctype>

#include "app/editor_fixture.h"
#include "gamefile/save_history.h"
#include "qt/qt_text.h"

namespace zkv {
namespace {

using testing::EditorTest;
using testing::Lower;

constexpr const char* kCaption = "ZKVEdit 1.8";
constexpr const char* kChangedCaption = "ZKVEdit 1.8 *";

// A page with a Save button: how the user shows a record on it, changes it
// without saving, and chooses another record.
struct PageCase {
  const char* page;
  // The tab's index in the page control, as ShowPage takes it.
  int position;
  // Object name of the widget that picks the record: a combo box, or on the Pilots page the line
  // edit Edit58.
  const char* chooser;
  std::string record;  // as the question names it
  std::string shown;   // the chooser's text for it
  std::function<void(EditorTest&)> show;
  std::function<void(EditorTest&)> change;
  std::function<void(EditorTest&)> choose_other;
  std::string other;  // the chooser's text for the other record
  std::string file;   // the file the record is saved into
};

// Drives every page through the same steps. Pages() describes how each is operated, and
// ChangeRecord() brings one to the state "shown and changed", from which a test scripts the
// expected question and then chooses another record.
class UnsavedChangesTest : public EditorTest {
 protected:
  // Guns and Missiles have an empty `show`, as their first record is already shown when the page
  // opens; index 1 is then the other record. The question's name and the chooser's text differ
  // only for Pilots, "pilot 1" against "1". Ships and Add Guns save into the same ship file.
  static std::vector<PageCase> Pages() {
    return {
        {"Ships", 0, "ComboBox1", "Kestrel", "Kestrel",
         [](EditorTest& t) { t.Choose("ComboBox1", "Kestrel"); },
         [](EditorTest& t) { t.SetText("Edit15", "777"); },
         [](EditorTest& t) { t.Choose("ComboBox1", "Ember Wisp"); }, "Ember Wisp",
         "Ships\\kestrel.iff"},
        {"Mesh", 1, "ComboBox8", "Kestrel", "Kestrel",
         [](EditorTest& t) { t.Choose("ComboBox8", "Kestrel"); },
         [](EditorTest& t) {
           // The order matters: a row is chosen, its field is set, and Button17 is clicked last.
           // Only after all three does ChangeRecord expect the page to count as changed.
           t.ClickRow("ListBoxHards", 0);
           t.SetText("Edit52", "999");
           t.Click("Button17");
         },
         [](EditorTest& t) { t.Choose("ComboBox8", "Ember Wisp"); }, "Ember Wisp",
         "mesh\\kestrel.iff"},
        {"Add Guns", 2, "ComboBox6", "Kestrel", "Kestrel",
         [](EditorTest& t) { t.Choose("ComboBox6", "Kestrel"); },
         [](EditorTest& t) {
           t.ClickRow("ListBox3", 0);
           t.Click("Button13");  // Copy
         },
         [](EditorTest& t) { t.Choose("ComboBox6", "Ember Wisp"); }, "Ember Wisp",
         "Ships\\kestrel.iff"},
        {"Guns", 4, "ComboBox4", "Ion Pulse", "Ion Pulse", [](EditorTest&) {},
         [](EditorTest& t) { t.SetText("Edit30", "4321"); },
         [](EditorTest& t) { t.Find<QComboBox>("ComboBox4")->setCurrentIndex(1); }, "Flak Repeater",
         "Game\\bullet.iff"},
        {"Missiles", 5, "ComboBox5", "Dart", "Dart", [](EditorTest&) {},
         [](EditorTest& t) { t.SetText("Edit37", "4321"); },
         [](EditorTest& t) { t.Find<QComboBox>("ComboBox5")->setCurrentIndex(1); }, "Hornet IR",
         "Game\\missile.iff"},
        {"Pilots", 6, "Edit58", "pilot 1", "1",
         [](EditorTest& t) { t.SetText("Edit58", "1"); },  // loads as it is typed
         [](EditorTest& t) { t.SetText("Edit59", "4242"); },
         [](EditorTest& t) { t.SetText("Edit58", "2"); }, "2", "pilots\\pilots.iff"},
    };
  }

  // A fresh game with the case's record shown and changed.
  void ChangeRecord(const PageCase& c) {
    // Starting anew for each answer keeps them apart. Otherwise a save made by one case would
    // still be in the file and the history when the next one counts entries.
    Start();
    ShowPage(c.position);
    c.show(*this);
    ASSERT_EQ(ChooserText(c.chooser), c.shown);
    // Showing a record must not count as changing it. If it did, the check after `change` would
    // prove nothing.
    ASSERT_FALSE(Shown()->HasUnsavedChanges());
    ASSERT_EQ(Caption(), kCaption);
    // Taken before the change, so that the tests can tell an untouched file (Cancel, Discard) from
    // a written one (Save).
    before_ = FileBytes(c.file);
    c.change(*this);
    ASSERT_TRUE(Shown()->HasUnsavedChanges());
  }

  // The bytes of the case's file before the change, set anew by each ChangeRecord call.
  testkit::Bytes before_;
};

TEST_F(UnsavedChangesTest, ChoosingAnotherRecordAsksAndEachAnswerDoesWhatItSays) {
  for (const PageCase& c : Pages()) {
    SCOPED_TRACE(c.page);
    const std::string question = "Save the changes to " + c.record + "?";

    ChangeRecord(c);
    EXPECT_EQ(Caption(), kChangedCaption);
    // The question is scripted before the choice that triggers it, since the dialog is answered
    // while choose_other is still running.
    dialogs_.ExpectSaveChanges(question, SaveChoice::kCancel);
    c.choose_other(*this);
    EXPECT_EQ(ChooserText(c.chooser), c.shown) << "Cancel shows the old record again";
    EXPECT_TRUE(Shown()->HasUnsavedChanges()) << "and keeps its changes";
    EXPECT_EQ(Caption(), kChangedCaption);
    EXPECT_EQ(FileBytes(c.file), before_);

    ChangeRecord(c);
    dialogs_.ExpectSaveChanges(question, SaveChoice::kDiscard);
    c.choose_other(*this);
    EXPECT_EQ(ChooserText(c.chooser), c.other);
    EXPECT_FALSE(Shown()->HasUnsavedChanges());
    EXPECT_EQ(Caption(), kCaption);
    EXPECT_EQ(FileBytes(c.file), before_);
    // The game was started afresh and Discard saves nothing, so the history has no entry at all.
    EXPECT_TRUE(form_->editor().history->Entries().empty());

    ChangeRecord(c);
    dialogs_.ExpectSaveChanges(question, SaveChoice::kSave);
    c.choose_other(*this);
    EXPECT_EQ(ChooserText(c.chooser), c.other);
    EXPECT_FALSE(Shown()->HasUnsavedChanges());
    EXPECT_EQ(Caption(), kCaption);
    EXPECT_NE(FileBytes(c.file), before_);
    // The save is the old record's, into its own file.
    const std::vector<HistoryEntry> entries = form_->editor().history->Entries();
    // Exactly one entry: the save makes one, and showing the other record afterwards adds none.
    ASSERT_EQ(entries.size(), 1u);
    const auto saved =
        std::find_if(entries[0].files.begin(), entries[0].files.end(),
                     [&](const HistoryFile& f) { return Lower(f.file) == Lower(c.file); });
    ASSERT_NE(saved, entries[0].files.end());
    // The history names the record just as the question does, so a pilot appears here as "pilot 1"
    // and not as "1".
    EXPECT_EQ(saved->records, std::vector<std::string>{c.record});
  }
}

TEST_F(UnsavedChangesTest, ASaveThatFailsKeepsTheOldRecordAndItsChanges) {
  Start();
  ShowPage(4);
  SetText("Edit30", "x");  // pasted text is not filtered
  dialogs_.ExpectSaveChanges("Save the changes to Ion Pulse?", SaveChoice::kSave)
      .ExpectError("\"Speed\": 'x' is not a valid integer value. Nothing was saved.");
  // Two dialogs follow in the scripted order, first the question and then the error of the failed
  // save. The choice of entry 1 is then taken back, and the bad text stays in the field for the
  // user to correct.
  Find<QComboBox>("ComboBox4")->setCurrentIndex(1);
  EXPECT_EQ(ChooserText("ComboBox4"), "Ion Pulse");
  EXPECT_EQ(Find<QLineEdit>("Edit30")->text(), "x");
}

TEST_F(UnsavedChangesTest, LeavingAPageWithChangesAsks) {
  Start();
  ShowPage(4);
  // Read before any edit; both the Discard and the Save step below are measured against these
  // bytes.
  const testkit::Bytes table = FileBytes("Game\\bullet.iff");
  SetText("Edit30", "4321");
  dialogs_.ExpectSaveChanges("Save the changes to Ion Pulse?", SaveChoice::kCancel);
  // The tab change is what asks. After Cancel the page control has to be back on index 4 with the
  // typed value still in place.
  ShowPage(5);
  EXPECT_EQ(form_->PageControl()->currentIndex(), 4);
  EXPECT_EQ(Find<QLineEdit>("Edit30")->text(), "4321");

  // Discard shows the record as the file holds it, so nothing stays behind.
  dialogs_.ExpectSaveChanges("Save the changes to Ion Pulse?", SaveChoice::kDiscard);
  ShowPage(5);
  EXPECT_EQ(form_->PageControl()->currentIndex(), 5);
  // The field is read while its page is hidden: 4321 has been replaced by the file's 1800 on
  // leaving, not on the next visit.
  EXPECT_EQ(Find<QLineEdit>("Edit30")->text(), "1800");
  EXPECT_EQ(FileBytes("Game\\bullet.iff"), table);

  // No question is scripted for coming back, because the discarded page holds no change any more.
  ShowPage(4);
  SetText("Edit30", "4321");
  dialogs_.ExpectSaveChanges("Save the changes to Ion Pulse?", SaveChoice::kSave);
  // Another target than before: the question belongs to the page that is left, not to the one that
  // is opened.
  ShowPage(0);
  EXPECT_EQ(form_->PageControl()->currentIndex(), 0);
  EXPECT_NE(FileBytes("Game\\bullet.iff"), table);
  EXPECT_EQ(Caption(), kCaption);
}

TEST_F(UnsavedChangesTest, ExitEscAndClosingTheWindowAsk) {
  Start();
  Activate();
  const testkit::Bytes ship = FileBytes("Ships\\ember.iff");
  // No page or record is chosen first: Start already shows Ember Wisp, whose file is ember.iff.
  SetText("Edit27", "1");
  const std::string question = "Save the changes to Ember Wisp?";
  // Each way is answered with Cancel, which leaves the window open and the change in place, so the
  // next way starts from the same state.
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Exit", [this] { Click("Exit"); }},
      {"Esc", [this] { QTest::keyClick(Find<QWidget>("Edit27"), Qt::Key_Escape); }},
      {"close", [this] { form_->close(); }},
  };
  for (const auto& [way, close] : ways) {
    SCOPED_TRACE(way);
    dialogs_.ExpectSaveChanges(question, SaveChoice::kCancel);
    close();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(Find<QLineEdit>("Edit27")->text(), "1");
  }
  // Discard comes last and only for one way, since the window is gone afterwards.
  dialogs_.ExpectSaveChanges(question, SaveChoice::kDiscard);
  Click("Exit");
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(FileBytes("Ships\\ember.iff"), ship);
  // Only the window's placement was written, and it is no change to revert.
  EXPECT_TRUE(form_->editor().history->Entries().empty());
}

TEST_F(UnsavedChangesTest, ASaveShowsSavedOnItsButtonForAWhile) {
  Start();
  ShowPage(4);
  SetText("Edit30", "4321");
  EXPECT_EQ(Caption(), kChangedCaption);
  QPushButton* save = Find<QPushButton>("Button7");
  // Measured before the click. "Saved" is shorter than "Save Modifications", and the button must
  // not shrink while it shows the shorter text.
  const int width = save->width();
  Click("Button7");
  EXPECT_EQ(save->text(), "Saved");
  EXPECT_EQ(save->width(), width);
  EXPECT_EQ(Caption(), kCaption);
  // The timer is found as a child of the button under the name savedTimer, so both the parent and
  // the name matter here.
  auto* timer = save->findChild<QTimer*>("savedTimer");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 2000);
  // Restarting with 0 replaces the 2000 ms interval. The timeout is delivered only by an event
  // loop, which qWait runs.
  timer->start(0);  // the two seconds are over
  QTest::qWait(10);
  EXPECT_EQ(save->text(), "Save Modifications");

  // A save that fails shows no sign.
  SetText("Edit30", "x");
  dialogs_.ExpectError("\"Speed\": 'x' is not a valid integer value. Nothing was saved.");
  Click("Button7");
  EXPECT_EQ(save->text(), "Save Modifications");
  // The star stays too: a failed save leaves the change unsaved.
  EXPECT_EQ(Caption(), kChangedCaption);
}

TEST_F(UnsavedChangesTest, TheBatchAsksOnlyForItsPreviewAndLeavesNoPageChanged) {
  Start();
  ShowPage(7);
  for (const char* kind : {"Ships", "Guns"}) {
    SCOPED_TRACE(kind);
    Choose("ComboBox10", kind);
    auto* fields = Find<QComboBox>("ComboBox11");
    fields->setCurrentIndex(0);
    auto* records = Find<QListWidget>("ListBox6");
    // Any selection left in the list is cleared first, so that exactly three records are selected
    // and the counts in the preview and in the label hold.
    records->clearSelection();
    for (int row : {0, 1, 2}) records->item(row)->setSelected(true);
    SetText("Edit75", "110");
    // Every dialog is scripted: none but the preview may come.
    dialogs_.ExpectConfirmChanges(Ss(fields->currentText()) +
                                      " at 110 % of its value: 3 records are saved with these "
                                      "values. Nothing is written before you press OK.",
                                  true);
    Click("Button24");
    EXPECT_TRUE(dialogs_.Done());
    EXPECT_EQ(Find<QLabel>("Label74")->text(), "3 changed, 0 skipped");
    // The batch writes its records straight away, so no page is left with something to save.
    EXPECT_FALSE(form_->HasUnsavedChanges());
    EXPECT_EQ(Caption(), kCaption);
  }
  // Each batch is one entry that names every record it saved.
  const std::vector<HistoryEntry> entries = form_->editor().history->Entries();
  // One entry for each of the two runs, the newest first: Guns ran last and is entries[0], Ships
  // is entries[1]. Three guns share one table and give one file with three names, while three
  // ships give three files.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].action, "Batch: Apply");
  ASSERT_EQ(entries[0].files.size(), 1u);  // the gun table
  EXPECT_EQ(entries[0].files[0].records,
            (std::vector<std::string>{"Ion Pulse", "Flak Repeater", "Mass Driver"}));
  EXPECT_EQ(entries[1].files.size(), 3u);  // three ship files
}

}  // namespace
}  // namespace zkv
