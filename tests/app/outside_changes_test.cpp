// The window beside other writers of its game folder: a save whose files
// another program changed since the record was loaded asks Reload /
// Overwrite / Cancel; a record shown without unsaved edits is loaded again
// when its file changes; the window and zkv never write at the same time;
// the window asks before writing while the game runs.
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/editor_fixture.h"
#include "gamefile/fault_injection.h"
#include "gamefile/history_text.h"
#include "gamefile/ini_file.h"
#include "gamefile/save_history.h"
#include "session/launcher.h"
#include "session/transaction.h"
#include "support/foreign_lock.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "testkit/demo_content.h"
#include "testkit/files.h"
#include "testkit/ship_builder.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;
using testing::BackgroundProgram;
using testing::EditorTest;
using testing::ProgramResult;
using testing::RunProgram;

const std::vector<std::string> kAnswers = {"Reload", "Overwrite", "Cancel"};

class OutsideChangesTest : public EditorTest {
 public:  // the steps are used by tables of cases
  std::vector<std::string> Zkv(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {ZKV_BINARY, "--game-dir", dir_->str()};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  // zkv in a terminal beside the window.
  void ZkvSets(const std::vector<std::string>& args) const {
    const ProgramResult run = RunProgram(Zkv(args));
    ASSERT_EQ(run.exit_code, 0) << run.output;
  }
  std::string Value(const char* edit) const { return Find<QLineEdit>(edit)->text().toStdString(); }
  // A field as zkv shows it.
  std::string Field(const std::string& kind, const std::string& name,
                    const std::string& field) const {
    const ProgramResult run = RunProgram(Zkv({"show", kind, name}));
    const std::size_t at = run.output.find("\n" + field + "=");
    if (at == std::string::npos) return "(none)";
    const std::size_t start = at + field.size() + 2;
    return run.output.substr(start, run.output.find('\n', start) - start);
  }
  std::vector<HistoryEntry> Entries() const { return form_->editor().history->Entries(); }
  std::string Status() const {
    const QLabel* status = form_->StatusLine();
    return status->isHidden() ? "" : status->text().toStdString();
  }
  std::string EditName(const char* edit) const {
    return Find<QLineEdit>(edit)->accessibleName().toStdString();
  }
};

// The record on the page, an unsaved edit, a change by zkv, and what each
// answer leaves.
struct Stale {
  const char* what;
  std::function<void(OutsideChangesTest&)> show;
  const char* edit;              // the page's edit (empty: none)
  const char* typed;             // what the user typed into it
  const char* save;              // the page's save button
  std::vector<std::string> zkv;  // the change from outside
  std::string question;          // its first line
  // kind, name, field: the field the user edited and the one zkv changed,
  // with their values before and after.
  std::vector<std::string> record;
  const char* edited_field;
  const char* edited_from;
  const char* outside_field;
  const char* outside_from;
  const char* outside_to;
};

std::vector<Stale> StaleCases() {
  const Stale ship = {"Ships page",
                      [](OutsideChangesTest& t) { t.Choose("ComboBox1", "Kestrel"); },
                      "Edit15",
                      "640",
                      "Button2",
                      {"set", "ship", "Kestrel", "hit_points=999"},
                      "Ships\\kestrel.iff was changed outside the editor since Kestrel was loaded "
                      "(hit_points 380 \u2192 999).",
                      {"ship", "Kestrel"},
                      "speed_max",
                      "520",
                      "hit_points",
                      "380",
                      "999"};
  // Save pressed without an edit: still the file's values, or the page's.
  Stale unedited = ship;
  unedited.what = "Ships page without an edit";
  unedited.edit = "";
  unedited.typed = "";
  return {ship,
          unedited,
          {"Guns page",
           [](OutsideChangesTest& t) { t.ShowPage(4); },
           "Edit30",
           "4321",
           "Button7",
           {"set", "gun", "Ion Pulse", "range=2500"},
           "Game\\bullet.iff was changed outside the editor since Ion Pulse was loaded "
           "(range 2200 \u2192 2500).",
           {"gun", "Ion Pulse"},
           "speed",
           "1800",
           "range",
           "2200",
           "2500"}};
}

TEST_F(OutsideChangesTest, ASaveOverAFileChangedOutsideAsksReloadOverwriteOrCancel) {
  for (const Stale& c : StaleCases()) {
    for (const std::string& answer : kAnswers) {
      SCOPED_TRACE(std::string(c.what) + ": " + answer);
      Start();
      c.show(*this);
      const bool edited = *c.edit != '\0';
      if (edited) SetText(c.edit, c.typed);
      // Not a moment for the file watcher: the save finds it out itself.
      ZkvSets(c.zkv);
      std::string question = c.question;
      if (edited) {
        question += "\n\nReload drops the unsaved edits: " + EditName(c.edit) + " " +
                    c.edited_from + " \u2192 " + c.typed + ".";
      }
      dialogs_.ExpectChoice(question, kAnswers, answer);
      Click(c.save);
      EXPECT_TRUE(dialogs_.Done());
      const std::string& kind = c.record[0];
      const std::string& name = c.record[1];
      const std::size_t entries = answer == "Overwrite" ? 2 : 1;
      EXPECT_EQ(Entries().size(), entries);
      if (answer == "Reload") {
        // The file's values, the edit dropped and said so.
        EXPECT_EQ(Field(kind, name, c.outside_field), c.outside_to);
        if (edited) {
          EXPECT_EQ(Value(c.edit), c.edited_from);
          EXPECT_NE(Status().find("the unsaved edits were dropped: " + EditName(c.edit)),
                    std::string::npos)
              << Status();
        }
        EXPECT_FALSE(Shown()->HasUnsavedChanges());
      } else if (answer == "Overwrite") {
        // The page's values, the outside change undone in an entry of its own.
        EXPECT_EQ(Field(kind, name, c.outside_field), c.outside_from);
        EXPECT_EQ(Field(kind, name, c.edited_field), edited ? c.typed : c.edited_from);
        const std::vector<std::string> lines = ChangeLines(Entries()[0].files.back());
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            name + ": " + c.outside_field + " " + c.outside_to + " \u2192 " +
                                c.outside_from),
                  lines.end())
            << ::testing::PrintToString(lines);
      } else {
        // Both stay: the file as zkv left it, the page with its edit.
        EXPECT_EQ(Field(kind, name, c.outside_field), c.outside_to);
        EXPECT_EQ(Field(kind, name, c.edited_field), c.edited_from);
        EXPECT_EQ(Shown()->HasUnsavedChanges(), edited);
      }
    }
  }
}

TEST_F(OutsideChangesTest, WhileTheQuestionIsOpenOthersWriteAndWhatTheyWroteIsAskedAbout) {
  Start();
  Choose("ComboBox1", "Kestrel");
  SetText("Edit15", "640");
  ZkvSets({"set", "ship", "Kestrel", "hit_points=999"});
  const std::string question =
      "Ships\\kestrel.iff was changed outside the editor since Kestrel was loaded (hit_points "
      "380 \u2192 ";
  const std::string edits =
      ").\n\nReload drops the unsaved edits: " + EditName("Edit15") + " 520 \u2192 640.";
  dialogs_.WhileNextDialogIsOpen([&] { ZkvSets({"set", "ship", "Kestrel", "hit_points=998"}); });
  dialogs_.ExpectChoice(question + "999" + edits, kAnswers, "Overwrite");
  dialogs_.ExpectChoice(question + "998" + edits, kAnswers, "Overwrite");
  Click("Button2");
  EXPECT_TRUE(dialogs_.Done());
  EXPECT_EQ(Field("ship", "Kestrel", "hit_points"), "380");
  EXPECT_EQ(Field("ship", "Kestrel", "speed_max"), "640");
  EXPECT_EQ(Entries().size(), 3u);
}

TEST_F(OutsideChangesTest, AChangeOfAnotherRecordOfTheTableIsNoConflict) {
  Start();
  ShowPage(4);
  SetText("Edit30", "4321");  // Ion Pulse's speed
  ZkvSets({"set", "gun", "Rail Spitter", "range=5000"});
  Click("Button7");
  EXPECT_EQ(Field("gun", "Ion Pulse", "speed"), "4321");
  EXPECT_EQ(Field("gun", "Rail Spitter", "range"), "5000");
}

TEST_F(OutsideChangesTest, OverwritingAFileLaidOutAnewWritesThePagesVersionWhole) {
  Start();
  Choose("ComboBox1", "Kestrel");
  SetText("Edit15", "640");
  // Another program rewrites the ship with its autoslide switched: the
  // offsets found when the page loaded it no longer fit the file.
  testkit::ShipSpec kestrel;
  for (const testkit::DemoShip& demo : testkit::demo_ships()) {
    if (demo.catalogue.name == "Kestrel") kestrel = demo.ship;
  }
  const bool autoslide = kestrel.autoslide;
  kestrel.autoslide = !autoslide;
  kestrel.hit_points = 999;
  const std::size_t size = FileBytes("Ships\\kestrel.iff").size();
  testkit::write_file(GamePath("Ships\\kestrel.iff"), testkit::build_ship(kestrel).bytes);
  ASSERT_NE(FileBytes("Ships\\kestrel.iff").size(), size);
  dialogs_.ExpectChoice(
      "Ships\\kestrel.iff was changed outside the editor since Kestrel was loaded (", kAnswers,
      "Overwrite", true);
  Click("Button2");
  // The page's version: its layout and values, the edit saved.
  EXPECT_EQ(FileBytes("Ships\\kestrel.iff").size(), size);
  EXPECT_EQ(Field("ship", "Kestrel", "speed_max"), "640");
  EXPECT_EQ(Field("ship", "Kestrel", "hit_points"), "380");
  EXPECT_EQ(Find<QCheckBox>("CheckBox1")->isChecked(), autoslide);
  // One entry, from the other program's version to the page's.
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].action, "Ships: Save Modifications");
}

TEST_F(OutsideChangesTest, AShownRecordWithoutEditsIsLoadedAgainWhenItsFileChanges) {
  Start();
  Choose("ComboBox1", "Kestrel");
  ZkvSets({"set", "ship", "Kestrel", "hit_points=999"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return Value("Edit27") == "999"; }, 20000));
  EXPECT_EQ(Status(),
            "Kestrel was loaded again: Ships\\kestrel.iff was changed outside the editor since "
            "Kestrel was loaded (hit_points 380 \u2192 999).");
  // With an edit the page stays as it is, and says what a save will do.
  SetText("Edit15", "640");
  ZkvSets({"set", "ship", "Kestrel", "hit_points=998"});
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Status().ends_with("Saving asks what to keep."); }, 20000))
      << Status();
  EXPECT_EQ(Value("Edit27"), "999");
  EXPECT_EQ(Value("Edit15"), "640");
  EXPECT_TRUE(Shown()->HasUnsavedChanges());
}

// The window saves Kestrel's speed while zkv sets its hit points, one held
// at each point of its transaction while the other starts.
const char* const kPoints[] = {"locked", "write", "sync", "rename"};

testing::WriterPoint PointNamed(const std::string& name) {
  using testing::WriterPoint;
  if (name == "locked") return WriterPoint::kLocked;
  if (name == "write") return WriterPoint::kWrite;
  if (name == "sync") return WriterPoint::kSync;
  return WriterPoint::kRename;
}

TEST_F(OutsideChangesTest, ZkvStartedWhileTheWindowSavesWaitsForItAndBothLand) {
  for (const char* point : kPoints) {
    SCOPED_TRACE(point);
    Start();
    Choose("ComboBox1", "Kestrel");
    SetText("Edit15", "640");
    std::unique_ptr<BackgroundProgram> zkv;
    testing::SetWriterPointHook([&](testing::WriterPoint reached, const std::string& file) {
      const bool history = file.find(kHistoryFolder) != std::string::npos;
      if (zkv || reached != PointNamed(point) ||
          (history && reached != testing::WriterPoint::kLocked)) {
        return;
      }
      zkv = std::make_unique<BackgroundProgram>(Zkv({"set", "ship", "Kestrel", "hit_points=999"}));
      EXPECT_TRUE(
          zkv->WaitForOutput("zkv: waiting for ZKVEdit \"Ships: Save Modifications\" (pid " +
                             std::to_string(::getpid()) + ")\n"))
          << zkv->output();
    });
    Click("Button2");
    testing::SetWriterPointHook({});
    ASSERT_TRUE(zkv);
    EXPECT_EQ(zkv->Wait().exit_code, 0) << zkv->output();
    EXPECT_EQ(Field("ship", "Kestrel", "speed_max"), "640");
    EXPECT_EQ(Field("ship", "Kestrel", "hit_points"), "999");
    const std::vector<HistoryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].action, "zkv set");
    EXPECT_EQ(entries[1].action, "Ships: Save Modifications");
    EXPECT_NE(entries[0].id, entries[1].id);
    // The page, without edits now, shows what zkv wrote.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Value("Edit27") == "999"; }, 20000));
  }
}

TEST_F(OutsideChangesTest, TheWindowSavingWhileZkvWritesWaitsForItAndSaysForWhom) {
  for (const char* point : kPoints) {
    SCOPED_TRACE(point);
    Start();
    Choose("ComboBox1", "Kestrel");
    SetText("Edit15", "640");
    const testing::TempDir hold;
    BackgroundProgram zkv({ZKV_HELD_BINARY, point, hold.str(), "--game-dir", dir_->str(), "set",
                           "ship", "Ember Wisp", "hit_points=5"});
    const auto reached = [&] { return fs::exists(hold.path() / "reached"); };
    ASSERT_TRUE(QTest::qWaitFor(reached, 60000)) << zkv.output();
    std::vector<std::string> waited;
    TransactionOptions& options = form_->editor().transactions;
    const auto shown = options.waiting;
    options.waiting = [&](const LockHolder& holder) {
      shown(holder);
      if (holder.pid == 0) return;  // the wait is over
      waited.push_back(Status());
      std::ofstream(hold.path() / "go") << "go\n";
    };
    Click("Button2");
    options.waiting = shown;
    EXPECT_EQ(Status(), "");  // said once the wait was over
    EXPECT_EQ(waited, std::vector<std::string>{"Waiting for zkv set ship \"Ember Wisp\" "
                                               "hit_points=5 (pid " +
                                               std::to_string(zkv.pid()) + ")..."});
    EXPECT_EQ(zkv.Wait().exit_code, 0) << zkv.output();
    EXPECT_EQ(Field("ship", "Kestrel", "speed_max"), "640");
    EXPECT_EQ(Field("ship", "Ember Wisp", "hit_points"), "5");
    const std::vector<HistoryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].action, "Ships: Save Modifications");
    EXPECT_EQ(entries[1].action, "zkv set");
  }
}

TEST_F(OutsideChangesTest, WhileTheGameRunsTheWindowAsksBeforeSaving) {
  Start();
  const std::string exe = "game-" + std::to_string(::getpid()) + ".exe";
  IniFile(GamePath("uxinfo.dat")).WriteString("Info", "Run", exe);
  fs::copy_file(FindOnPath("sleep"), GamePath(exe));
  BackgroundProgram game({GamePath(exe), "600"});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return testing::ReadFileText("/proc/" + std::to_string(game.pid()) + "/cmdline")
                   .find(exe) != std::string::npos;
      },
      20000));
  Choose("ComboBox1", "Kestrel");
  const testkit::Bytes before = FileBytes("Ships\\kestrel.iff");
  SetText("Edit15", "640");
  dialogs_.ExpectQuestion(kGameRunningQuestion, false);
  Click("Button2");
  EXPECT_EQ(FileBytes("Ships\\kestrel.iff"), before);
  EXPECT_TRUE(Entries().empty());
  EXPECT_TRUE(Shown()->HasUnsavedChanges());
  dialogs_.ExpectQuestion(kGameRunningQuestion, true);
  Click("Button2");
  EXPECT_TRUE(dialogs_.Done());
  EXPECT_EQ(Field("ship", "Kestrel", "speed_max"), "640");
  EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(OutsideChangesTest, AStartWhileAnotherWriterKeepsTheFolderBusyEndsSayingWhy) {
  dir_ = std::make_unique<testing::TempDir>();
  testkit::DemoOptions options;
  options.ask_backup = false;
  options.install_data = false;
  testkit::writeDemoGame(dir_->path(), options);
  const testing::ForeignLock other(
      GameDir(dir_->str()), "changes 3\npid 4242\nprogram zkv\ncommand batch ships mass 110\n");
  ASSERT_TRUE(other.held());
  form_ = std::make_unique<TForm1>(GameDir(dir_->str()), CommandLine{}, dialogs_, launcher_);
  form_->editor().transactions.wait = std::chrono::milliseconds(50);
  dialogs_.ExpectError(
      "The game folder is busy: zkv batch ships mass 110 (pid 4242) is changing it. Nothing was "
      "written; try again when it is done.");
  EXPECT_EQ(form_->FormCreate(), TForm1::StartOutcome::kEndAtOnce);
}

}  // namespace
}  // namespace zkv
