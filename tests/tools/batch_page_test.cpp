// The Batch page on the demo game: it drives the Guns, Missiles and Ships
// pages record by record, scales the chosen field, saves, shows its
// progress, and after a stop is put back as after a normal run.
#include "tools/batch_page.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <memory>
#include <set>

#include "app/main_window.h"
#include "gamefile/file_access.h"
#include "gamefile/ini_file.h"
#include "gamefile/numbers.h"
#include "ships/ship_file.h"
#include "ships/ship_values.h"
#include "ships/ships_page.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/widget_driver.h"
#include "testkit/demo_content.h"
#include "testkit/demo_game.h"
#include "testkit/files.h"
#include "testkit/gun_table.h"
#include "testkit/missile_table.h"
#include "testkit/ship_builder.h"
#include "weapons/missile_table.h"

namespace zkv {
namespace {

namespace tk = testkit;

// Records when a widget is shown and hidden.
class VisibilityLog : public QObject {
 public:
  explicit VisibilityLog(QWidget* widget) { widget->installEventFilter(this); }
  std::vector<std::string> events;

 protected:
  // Returning false passes the event on, so the widget still shows and hides as usual while it is
  // being watched.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) events.push_back("show");
    if (event->type() == QEvent::Hide) events.push_back("hide");
    return false;
  }
};

class BatchPageTest : public ::testing::Test, public testing::WidgetDriver {
 protected:
  BatchPageTest() : WidgetDriver([this] { return form_.get(); }) {}

  void WriteGame() {
    tk::DemoOptions options;
    options.ask_backup = false;
    options.install_data = false;  // no archive patch at start-up
    tk::writeDemoGame(dir_.path(), options);
  }

  // Replaces the demo's gun or missile table; returns the records' header offsets.
  std::vector<std::int32_t> WriteGuns(const std::vector<tk::GunRecordSpec>& guns) {
    // The header offsets are returned so that tests can find a field as a record's offset plus a
    // fixed displacement.
    const tk::BuiltTable table = tk::build_gun_table(guns);
    tk::write_file(GamePath("Game\\bullet.iff"), table.bytes);
    return table.records;
  }
  std::vector<std::int32_t> WriteMissiles(const std::vector<tk::MissileRecordSpec>& missiles) {
    const tk::BuiltTable table = tk::build_missile_table(missiles);
    tk::write_file(GamePath("Game\\missile.iff"), table.bytes);
    return table.records;
  }
  // Returns copies, so a test can change single fields and write the table back without touching
  // the shared demo content.
  static std::vector<tk::GunRecordSpec> DemoGuns() {
    std::vector<tk::GunRecordSpec> specs;
    for (const tk::DemoGun& g : tk::demo_guns()) specs.push_back(g.record);
    return specs;
  }
  static std::vector<tk::MissileRecordSpec> DemoMissiles() {
    std::vector<tk::MissileRecordSpec> specs;
    for (const tk::DemoMissile& m : tk::demo_missiles()) specs.push_back(m.record);
    return specs;
  }

  void Start() {
    form_ = std::make_unique<TForm1>(GameDir(dir_.str()), CommandLine{}, dialogs_, launcher_);
    ASSERT_EQ(form_->FormCreate(), TForm1::StartOutcome::kRun);
    // Replaces the form's viewer link by the fixture's own, which no test opens.
    form_->editor().viewer = &viewer_;
    form_->PageControl()->setCurrentWidget(Find<QWidget>("TabSheet9"));  // where the user is
  }

  QListWidget* Records() const { return List("ListBox6"); }
  QProgressBar* Progress() const { return Find<QProgressBar>("ProgressBar1"); }

  // The user's steps on the page.
  void ChooseKind(const char* caption) { Choose("ComboBox10", caption); }
  void SelectRecords(const std::vector<int>& rows) {
    Records()->clearSelection();
    for (int row : rows) Records()->item(row)->setSelected(true);
  }
  void ChooseField(const char* caption) { Choose("ComboBox11", caption); }
  void Apply(const std::string& percent) {
    SetText("Edit75", percent);
    Click("Button24");
  }

  // The preview before anything is written, answered OK or Cancel.
  void ExpectPreview(const std::string& field, const std::string& percent, int records, bool ok) {
    dialogs_.ExpectConfirmChanges(
        field + " at " + percent + " % of its value: " +
            (records == 1 ? std::string("1 record is") : std::to_string(records) + " records are") +
            " saved with these values. Nothing is written before you press OK.",
        ok);
  }
  // The rows of the last preview: record, "old → new".
  std::vector<std::vector<std::string>> PreviewRows() const {
    const auto& seen = dialogs_.seen();
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
      if (it->kind == testing::ScriptedDialogs::Kind::kConfirmChanges) return it->preview.rows;
    }
    ADD_FAILURE() << "no preview was shown";
    return {};
  }

  // The page is as after a normal run, saying how many records it saved and
  // how many it skipped.
  void ExpectIdle(int changed, int skipped = 0, int unchanged = 0) const {
    EXPECT_TRUE(Progress()->isHidden());
    EXPECT_EQ(Find<QLabel>("Label74")->text().toStdString(),
              std::to_string(changed) + " changed, " +
                  (unchanged > 0 ? std::to_string(unchanged) + " unchanged, " : "") +
                  std::to_string(skipped) + " skipped");
    EXPECT_TRUE(Find<QPushButton>("Button24")->isEnabled());
  }

  std::string GamePath(const std::string& relative) const {
    return GameDir(dir_.str()).Path(relative);
  }
  // Reads from the file rather than from the page, so it proves that the value was saved.
  float Stored(const std::string& table, std::int32_t offset) const {
    float value = 0;
    ReadFloatAt(GamePath(table), offset, value, 0);
    return value;
  }

  testing::TempDir dir_;
  testing::ScriptedDialogs dialogs_;
  testing::RecordingLauncher launcher_;
  ModelViewerLink viewer_;  // closed
  // Declared last and so destroyed first: the form holds a pointer to viewer_ and was given
  // dialogs_ and launcher_, and the temporary folder should outlast it too.
  std::unique_ptr<TForm1> form_;
};

constexpr std::int32_t kGunSpeed = 20;  // from a record's header: data + 12
constexpr std::int32_t kGunRange = 24;
constexpr std::int32_t kMissileDelay = 76;

TEST_F(BatchPageTest, GunFieldIsScaledAndEveryOtherFieldWrittenFromItsShownValue) {
  WriteGame();
  std::vector<tk::GunRecordSpec> guns = DemoGuns();
  const float speeds[] = {1000, 999, -7, 1234};
  for (std::size_t i = 0; i < 4; ++i) {
    guns[i].speed = speeds[i];
    guns[i].range = 1234.5f;  // shown as 1234
  }
  const std::vector<std::int32_t> records = WriteGuns(guns);
  Start();
  ChooseKind("Guns");
  ChooseField("Speed");

  // What the page shows while each record is processed (a zero timer runs
  // whenever the page lets pending events through).
  std::vector<std::pair<std::string, int>> shown;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const std::string name = Find<QLabel>("Label74")->text().toStdString();
    const std::pair<std::string, int> now{name, Progress()->value()};
    if (!name.empty() && !Progress()->isHidden() && (shown.empty() || shown.back() != now)) {
      shown.push_back(now);
    }
  });
  watch.start(0);
  SelectRecords({0, 1});
  ExpectPreview("Speed", "110", 2, true);
  Apply("110");
  watch.stop();
  EXPECT_EQ(PreviewRows(),
            (std::vector<std::vector<std::string>>{{"Ion Pulse", "1000 \u2192 1100"},
                                                   {"Flak Repeater", "999 \u2192 1098"}}));
  EXPECT_EQ(shown,
            (std::vector<std::pair<std::string, int>>{{"Ion Pulse", 0}, {"Flak Repeater", 1}}));
  ExpectIdle(2);

  SelectRecords({2});
  ExpectPreview("Speed", "50", 1, true);
  Apply("50");
  EXPECT_EQ(PreviewRows(),
            (std::vector<std::vector<std::string>>{{"Mass Driver", "-7 \u2192 -3"}}));
  const float expected[] = {1100, 1098, -3, 1234};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Stored("Game\\bullet.iff", records[i] + kGunSpeed), expected[i]) << i;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Stored("Game\\bullet.iff", records[i] + kGunRange), 1234.0f) << i;
  }
  EXPECT_EQ(Stored("Game\\bullet.iff", records[3] + kGunRange), 1234.5f);  // not chosen
  EXPECT_EQ(Find<QLineEdit>("Edit30")->text(), "-3");  // the Guns page shows the last one
}

TEST_F(BatchPageTest, MissileRefireDelayIsScaledInMilliseconds) {
  WriteGame();
  std::vector<tk::MissileRecordSpec> missiles = DemoMissiles();
  missiles[0].delay = 0.333f;  // shown as 333 ms
  const std::vector<std::int32_t> records = WriteMissiles(missiles);
  Start();
  ChooseKind("Missiles");
  ChooseField("Refire delay");
  SelectRecords({0});
  ExpectPreview("Refire delay", "150", 1, true);
  Apply("150");
  ASSERT_EQ(PreviewRows().size(), 1u);
  EXPECT_EQ(PreviewRows()[0][1], "333 \u2192 499");
  EXPECT_EQ(Find<QLineEdit>("Edit43")->text(), "499");
  EXPECT_EQ(Stored("Game\\missile.iff", records[0] + kMissileDelay), StoreSingle(499, 0.001L));
  EXPECT_EQ(Stored("Game\\missile.iff", records[1] + kMissileDelay), missiles[1].delay);
}

// Apply is offered once there is something to apply: a kind, a field and a
// record; the result of the last run goes with its kind.
TEST_F(BatchPageTest, ApplyWaitsForAKindAFieldAndARecord) {
  WriteGame();
  Start();
  QPushButton* apply = Find<QPushButton>("Button24");
  EXPECT_FALSE(apply->isEnabled());
  ChooseKind("Guns");
  EXPECT_FALSE(apply->isEnabled());
  SelectRecords({0, 1});
  EXPECT_FALSE(apply->isEnabled());
  ChooseField("Damage");
  EXPECT_TRUE(apply->isEnabled());
  Records()->clearSelection();
  EXPECT_FALSE(apply->isEnabled());
  SelectRecords({1});
  ExpectPreview("Damage", "110", 1, true);
  Apply("110");
  ExpectIdle(1);
  ChooseKind("Missiles");
  EXPECT_EQ(Find<QLabel>("Label74")->text(), "");
  EXPECT_FALSE(apply->isEnabled());
}

// A record whose save leaves every byte of its file as it was is no change:
// a batch at 100 % changes nothing.
TEST_F(BatchPageTest, RecordsSavedWithTheirOwnBytesAreCountedUnchanged) {
  WriteGame();
  Start();
  const tk::Bytes before = tk::read_file(GamePath("Game\\bullet.iff"));
  ChooseKind("Guns");
  Click("SelectAllButton");
  ChooseField("Damage");
  const int count = Records()->count();
  // The first run writes every other field as shown, which changes the bytes of
  // one gun whose stored value is not what its shown one stores.
  ExpectPreview("Damage", "100", count, true);
  Apply("100");
  ExpectIdle(1, 0, count - 1);
  const tk::Bytes rounded = tk::read_file(GamePath("Game\\bullet.iff"));
  EXPECT_NE(rounded, before);
  ExpectPreview("Damage", "100", count, true);
  Apply("100");
  ExpectIdle(0, 0, count);
  EXPECT_EQ(tk::read_file(GamePath("Game\\bullet.iff")), rounded);
}

// After a run the focus is where the user left it: on Apply.
TEST_F(BatchPageTest, TheFocusStaysOnApply) {
  WriteGame();
  Start();
  Activate();
  ChooseKind("Guns");
  SelectRecords({0});
  ChooseField("Damage");
  SetText("Edit75", "110");
  QPushButton* apply = Find<QPushButton>("Button24");
  apply->setFocus();
  ASSERT_TRUE(apply->hasFocus());
  ExpectPreview("Damage", "110", 1, true);
  PressKey("Button24", Qt::Key_Space);
  EXPECT_EQ(QApplication::focusWidget(), apply);
}

TEST_F(BatchPageTest, ChangingTheKindClearsTheSelectionAndTheField) {
  WriteGame();
  Start();
  const auto items = [](const QComboBox* combo) {
    std::vector<std::string> texts;
    for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i).toStdString());
    return texts;
  };
  const auto rows = [this] {
    std::vector<std::string> texts;
    for (int i = 0; i < Records()->count(); ++i)
      texts.push_back(Records()->item(i)->text().toStdString());
    return texts;
  };
  ChooseKind("Guns");
  SelectRecords({1, 3});
  ChooseField("Range");
  // The round ends at Guns, where it began, so coming back to a kind must not restore the earlier
  // selection or field.
  const std::pair<const char*, const char*> kinds[] = {
      {"Missiles", "ComboBox5"}, {"Ships", "ComboBox1"}, {"Guns", "ComboBox4"}};
  for (const auto& [kind, chooser] : kinds) {
    SCOPED_TRACE(kind);
    ChooseKind(kind);
    // The list must repeat the kind's chooser row for row, since tests and users pick records by
    // their place in it.
    EXPECT_EQ(rows(), items(Find<QComboBox>(chooser)));
    EXPECT_TRUE(Records()->selectedItems().isEmpty());
    EXPECT_EQ(Find<QComboBox>("ComboBox11")->currentIndex(), -1);
    const bool ships = std::string(kind) == "Ships";
    // Present for ships and absent for the other two, which shows that the field list was really
    // exchanged.
    EXPECT_EQ(Find<QComboBox>("ComboBox11")->findText("Speed, max") >= 0, ships);
    // Gives the next pass a selection and a field to clear; without this its checks would hold
    // trivially.
    SelectRecords({0});
    Find<QComboBox>("ComboBox11")->setCurrentIndex(1);
  }
}

TEST_F(BatchPageTest, EveryFieldIsAnEditOfItsKindsPage) {
  WriteGame();
  Start();
  const std::pair<BatchKind, const char*> pages[] = {{BatchKind::kShips, "TabSheet1"},
                                                     {BatchKind::kGuns, "TabSheet2"},
                                                     {BatchKind::kMissiles, "TabSheet3"}};
  for (const auto& [kind, page_name] : pages) {
    const QWidget* page = Find<QWidget>(page_name);
    const BatchKindInfo& info = BatchKindOf(kind);
    ChooseKind(info.caption);
    QComboBox* fields = Find<QComboBox>("ComboBox11");
    // Stops here on a difference, because the loop below pairs the two lists by index.
    ASSERT_EQ(fields->count(), static_cast<int>(info.fields.size())) << info.caption;
    std::set<std::string> edits;
    for (std::size_t k = 0; k < info.fields.size(); ++k) {
      EXPECT_EQ(fields->itemText(static_cast<int>(k)).toStdString(), info.fields[k].caption);
      // Searched below the page rather than the form, so an edit of another kind's page does not
      // count.
      EXPECT_NE(page->findChild<QLineEdit*>(QString::fromLatin1(info.fields[k].edit)), nullptr)
          << info.fields[k].edit;
      // insert reports false for a name already present, so two fields sharing one edit are
      // caught.
      EXPECT_TRUE(edits.insert(info.fields[k].edit).second) << info.fields[k].edit;
    }
    EXPECT_NE(page->findChild<QComboBox*>(QString::fromLatin1(info.chooser)), nullptr);
    EXPECT_NE(page->findChild<QPushButton*>(QString::fromLatin1(info.save_button)), nullptr);
  }
}

// The batch (and the command line) reach a ship value through its row's edit
// name: each row must name the edit that shows that value.
TEST_F(BatchPageTest, EveryShipValueRowNamesTheEditThatShowsIt) {
  WriteGame();
  Start();
  // A ship whose values all differ, so that two rows naming each other's edits show.
  const std::string path = ShipFilePath(GameDir(dir_.str()), form_->editor().ship.CurrentShipFile);
  tk::write_file(path, tk::build_ship(tk::ShipSpec{}).bytes);
  // The file was replaced after start-up, so the ship must be selected again before the edits show
  // its values.
  form_->editor().ships->SelectShip();
  const LoadedShip loaded = ReadShipFile(path);
  std::set<std::int64_t> distinct;
  int present = 0;
  for (int v = 0; v < kShipValueCount; ++v) {
    const ShipValueField& row = kShipValueFields[static_cast<std::size_t>(v)];
    // A missing item has no value to compare. The count after the loop makes sure that no row was
    // in fact passed over this way.
    if (!Present(ItemOffset(loaded.ship, row.item))) continue;
    ++present;
    distinct.insert(loaded.values[static_cast<std::size_t>(v)]);
    EXPECT_EQ(Find<QLineEdit>(row.control)->text().toStdString(),
              std::to_string(loaded.values[static_cast<std::size_t>(v)]))
        << row.name;
  }
  EXPECT_EQ(present, kShipValueCount);
  // If two values were equal, rows naming each other's edits could pass the comparison above
  // unnoticed.
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(present));
}

TEST(BatchFieldsTest, CommandLineNamesFindTheFieldsThatCanBeScaled) {
  const BatchField* hit_points = FindBatchField(BatchKindOf(BatchKind::kShips), "hit_points");
  ASSERT_NE(hit_points, nullptr);
  EXPECT_STREQ(hit_points->caption, "Hitpoints");
  EXPECT_EQ(hit_points->value, kHitPoints);
  const BatchField* delay = FindBatchField(BatchKindOf(BatchKind::kMissiles), "refire_delay");
  ASSERT_NE(delay, nullptr);
  EXPECT_EQ(delay->value, missile::kRefireDelay);
  EXPECT_STREQ(delay->edit, "Edit43");
  // Name numbers, check boxes and the charging time are not scaled in a batch.
  EXPECT_EQ(FindBatchField(BatchKindOf(BatchKind::kGuns), "needs_ammo"), nullptr);
  EXPECT_EQ(FindBatchField(BatchKindOf(BatchKind::kGuns), "charge_time"), nullptr);
  EXPECT_EQ(FindBatchField(BatchKindOf(BatchKind::kGuns), "name_number"), nullptr);
  // The whole name has to match: "speed" finds nothing, although ships have a field captioned
  // "Speed, max".
  EXPECT_EQ(FindBatchField(BatchKindOf(BatchKind::kShips), "speed"), nullptr);
}

TEST_F(BatchPageTest, EveryInputTellsWhatItIs) {
  WriteGame();
  Start();
  int inputs = 0;
  for (QWidget* w : Find<QWidget>("TabSheet9")->findChildren<QWidget*>()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty()) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(accessible, nullptr);
    EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    ++inputs;
  }
  EXPECT_EQ(inputs, 6);  // ComboBox10, ListBox6, SelectAllButton, ComboBox11, Edit75, Button24
}

TEST_F(BatchPageTest, AValueThatCannotBeWorkedOutStopsTheBatchBeforeAnythingIsWritten) {
  WriteGame();
  WriteGuns(DemoGuns());
  Start();
  const tk::Bytes before = tk::read_file(GamePath("Game\\bullet.iff"));
  ChooseKind("Guns");
  ChooseField("Speed");
  form_->show();
  VisibilityLog log(Progress());
  const std::pair<const char*, const char*> cases[] = {
      {"", "The percentage: '' is not a valid integer value. Nothing was saved."},
      // Ion Pulse: 1800 x 1000000 fits; Mass Driver: 2600 x 1000000 does not.
      {"1000000", "Mass Driver: speed 2600 \u00d7 1000000 %: Integer overflow. Nothing was saved."},
  };
  for (const auto& [percent, error] : cases) {
    SCOPED_TRACE(error);
    SelectRecords({0, 2});
    dialogs_.ExpectError(error);
    Apply(percent);
    EXPECT_TRUE(dialogs_.Done());
  }
  EXPECT_TRUE(log.events.empty());  // no record was loaded
  EXPECT_TRUE(Find<QPushButton>("Button24")->isEnabled());
  EXPECT_EQ(tk::read_file(GamePath("Game\\bullet.iff")), before);
}

TEST_F(BatchPageTest, PreviewCancelledWritesNothingAndOkWritesWhatItShowed) {
  WriteGame();
  Start();
  const GameDir game(dir_.str());
  const tk::Bytes kestrel = tk::read_file(game.Path("Ships\\kestrel.iff"));
  ChooseKind("Ships");
  ChooseField("Hitpoints");
  // Ember Wisp, Halden Freighter, Kestrel, Marrow Lancer, Sorrow Drone, Tarn Gunboat, ...
  SelectRecords({2, 5});
  ExpectPreview("Hitpoints", "150", 2, false);
  Apply("150");
  const std::vector<std::vector<std::string>> shown = {{"Kestrel", "380 \u2192 570"},
                                                       {"Tarn Gunboat", "1400 \u2192 2100"}};
  EXPECT_EQ(PreviewRows(), shown);
  EXPECT_EQ(Find<QLabel>("Label74")->text(), "Nothing was changed.");
  EXPECT_EQ(tk::read_file(game.Path("Ships\\kestrel.iff")), kestrel);
  // Not even the defaults file a load keeps: no record was loaded.
  EXPECT_FALSE(FileExists(game.Path("Ships\\tarn.def")));

  ExpectPreview("Hitpoints", "150", 2, true);
  Apply("150");
  EXPECT_EQ(PreviewRows(), shown);
  ExpectIdle(2);
  EXPECT_EQ(ReadShipFile(game.Path("Ships\\kestrel.iff")).values[kHitPoints], 570);
  EXPECT_EQ(ReadShipFile(game.Path("Ships\\tarn.iff")).values[kHitPoints], 2100);
}

TEST_F(BatchPageTest, SelectAllChoosesEveryRecordOfTheList) {
  WriteGame();
  Start();
  ChooseKind("Missiles");
  SelectRecords({1});
  Click("SelectAllButton");
  EXPECT_EQ(Records()->selectedItems().size(), Records()->count());
  ASSERT_GT(Records()->count(), 1);
  ChooseField("Damage");
  ExpectPreview("Damage", "100", Records()->count(), false);
  Apply("100");
  EXPECT_EQ(PreviewRows().size(), static_cast<std::size_t>(Records()->count()));
}

TEST_F(BatchPageTest, ShipThatCannotBeLoadedIsSkippedAndNoOtherShipTakesItsValues) {
  WriteGame();
  Start();
  const GameDir game(dir_.str());
  const std::string marrow = game.Path("Ships\\marrow.iff");
  DeleteFileIfExists(marrow);
  const tk::Bytes sorrow = tk::read_file(game.Path("Ships\\sorrow.iff"));
  ChooseKind("Ships");
  ChooseField("Hitpoints");
  // Ember Wisp, Halden Freighter, Kestrel, Marrow Lancer, Sorrow Drone, Tarn Gunboat, ...
  ASSERT_EQ(Records()->item(3)->text(), "Marrow Lancer");
  SelectRecords({2, 3, 5});
  ExpectPreview("Hitpoints", "50", 2, true);
  Apply("50");
  ASSERT_EQ(dialogs_.seen().size(), 1u);
  EXPECT_EQ(dialogs_.seen()[0].preview.notes,
            (std::vector<std::string>{"Marrow Lancer was skipped: it could not be loaded "
                                      "(Couldn't find file " +
                                      marrow + "), so it was not changed."}));
  ExpectIdle(2, 1);
  EXPECT_EQ(ReadShipFile(game.Path("Ships\\kestrel.iff")).values[kHitPoints], 190);
  EXPECT_EQ(ReadShipFile(game.Path("Ships\\tarn.iff")).values[kHitPoints], 700);
  // The Ships page moved on to Sorrow Drone without loading it; it is not saved.
  EXPECT_EQ(tk::read_file(game.Path("Ships\\sorrow.iff")), sorrow);
  // Loading Kestrel for the batch kept its first state as its defaults.
  EXPECT_EQ(IniFile(game.Path("Ships\\kestrel.def")).ReadInteger("Ship", "hp", 0), 380);
}

// A viewer that cannot show one ship's model: that ship loaded for the
// preview, but its page's load fails.
class FailingViewer : public ModelViewerLink {
 public:
  void ShowShipModel(const std::string&, const std::string& ship, const std::string&,
                     const std::string&) override {
    if (ship == "Halden Freighter") throw Error("The model of Halden Freighter cannot be shown.");
  }
};

// The page's rule is the plan's: a ship its page cannot load is skipped with
// the reason, and the batch goes on with the next.
TEST_F(BatchPageTest, AShipThatFailsToLoadOnItsPageIsSkippedAndTheBatchGoesOn) {
  WriteGame();
  Start();
  const GameDir game(dir_.str());
  FailingViewer viewer;
  form_->editor().viewer = &viewer;
  ChooseKind("Ships");
  ChooseField("Hitpoints");
  // Ember Wisp, Halden Freighter, Kestrel
  SelectRecords({0, 1, 2});
  ExpectPreview("Hitpoints", "110", 3, true);
  dialogs_.ExpectMessage(
      "Halden Freighter was skipped: it could not be loaded (The model of Halden Freighter "
      "cannot be shown.), so it was not changed.");
  const tk::Bytes halden = tk::read_file(game.Path("Ships\\halden.iff"));
  Apply("110");
  ExpectIdle(2, 1);
  EXPECT_EQ(ReadShipFile(game.Path("Ships\\kestrel.iff")).values[kHitPoints], 418);
  EXPECT_EQ(tk::read_file(game.Path("Ships\\halden.iff")), halden);
}

TEST_F(BatchPageTest, FailedSaveOfThePageStopsTheBatchAtThatRecord) {
  WriteGame();
  Start();
  const GameDir game(dir_.str());
  // Ship saves build the new file in the work file; a folder in its place stops them.
  ForceDirectories(game.Path("Ships\\tempfgtr.if~"));
  const tk::Bytes kestrel = tk::read_file(game.Path("Ships\\kestrel.iff"));
  const tk::Bytes tarn = tk::read_file(game.Path("Ships\\tarn.iff"));
  ChooseKind("Ships");
  ChooseField("Mass");
  SelectRecords({2, 5});  // Kestrel, Tarn Gunboat
  ExpectPreview("Mass", "200", 2, true);
  // The error names the file and what was being done to which record.
  dialogs_.ExpectError("File access denied\nShips\\tempfgtr.if~ (" +
                       game.Path("Ships\\tempfgtr.if~") + ") while changing Mass of Kestrel");
  Apply("200");
  ExpectIdle(0);
  EXPECT_EQ(tk::read_file(game.Path("Ships\\kestrel.iff")), kestrel);
  EXPECT_EQ(tk::read_file(game.Path("Ships\\tarn.iff")), tarn);
  EXPECT_EQ(Find<QComboBox>("ComboBox1")->currentText(), "Kestrel");  // not loaded any further
}

TEST_F(BatchPageTest, RecordListFollowsARefillOfItsChooser) {
  WriteGame();
  Start();
  ChooseKind("Ships");
  SelectRecords({5});  // Tarn Gunboat
  // The new name sorts before the others and moves each row down by one. It shares its file with
  // Tarn Gunboat, so the two entries differ by name alone.
  form_->session()->info.WriteString("Ships", "Aaron Scout", "tarn.iff");
  form_->RefillLists();
  QComboBox* chooser = Find<QComboBox>("ComboBox1");
  // Checked first because the loop reads the list at each of the chooser's indexes.
  ASSERT_EQ(Records()->count(), chooser->count());
  for (int i = 0; i < chooser->count(); ++i)
    EXPECT_EQ(Records()->item(i)->text(), chooser->itemText(i));
  ASSERT_EQ(Records()->selectedItems().size(), 1);
  EXPECT_EQ(Records()->selectedItems()[0]->text(), "Tarn Gunboat");
  // Row 5 before the refill, 6 after it: the selection follows the name and not the position.
  EXPECT_EQ(Records()->row(Records()->selectedItems()[0]), 6);
}

}  // namespace
}  // namespace zkv
