// zkv against the pages: the same change made on a page in one demo game and
// with zkv in another must leave the same bytes in the files it changes.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "app/main_window.h"
#include "gamefile/ini_file.h"
#include "models/hardpoint_tables.h"
#include "records/ship_records.h"
#include "ships/ship_values.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/widget_driver.h"
#include "testkit/demo_content.h"
#include "testkit/ship_builder.h"
#include "tools/batch.h"
#include "tools/pilot_table.h"
#include "weapons/gun_table.h"
#include "weapons/missile_table.h"
#include "zkv_fixture.h"

namespace zkv::testing {
namespace {

// Makes the same edit in two separate demo games, once through the main window's controls and once
// with a zkv run, and compares the resulting files byte for byte. The fixture writes both games
// from one set of options, and Start opens the window on page_dir_. Ships, field-table pages, mesh
// tables and batches each have a test body; the last three take parameter structs that put control
// names beside command-line words. Edits pile up within a test, and the files are compared after
// each one, so a mismatch is reported at the field that caused it.
class ZkvPagesTest : public ZkvTest, public WidgetDriver {
 protected:
  ZkvPagesTest() : WidgetDriver([this] { return form_.get(); }) {}

  // dir_ is zkv's game, page_dir_ the window's.
  void SetUp() override {
    // Both options are set before either game is written, because writeDemoGame takes options_ and
    // the two games have to start out alike.
    options_.ask_backup = false;
    options_.install_data = false;  // no archive patch at start-up
    WriteGame();
    testkit::writeDemoGame(page_dir_.path(), options_);
  }

  // Both games get the same ship file.
  void WriteShipInBoth(const std::string& file, const testkit::ShipSpec& ship) {
    // The ship is built once and the same bytes go to both paths, so the two copies can differ
    // only through what is done to them later.
    const testkit::Bytes bytes = testkit::build_ship(ship).bytes;
    testkit::write_file(GamePath("Ships\\" + file), bytes);
    testkit::write_file(PageGamePath("Ships\\" + file), bytes);
  }

  // Runs FormCreate on the page's game, so a test that replaces a ship file does that first.
  // Unscripted messages are let through only during start-up; the strict setting returns before
  // the test's own clicks. A failed ASSERT_EQ leaves Start, not the test that called it.
  void Start() {
    form_ = std::make_unique<TForm1>(GameDir(page_dir_.str()), CommandLine{}, dialogs_, launcher_);
    dialogs_.AllowUnscriptedMessages(true);
    ASSERT_EQ(form_->FormCreate(), TForm1::StartOutcome::kRun);
    dialogs_.AllowUnscriptedMessages(false);
    form_->editor().viewer = &viewer_;
  }

  std::string PageGamePath(const std::string& relative) const {
    return testkit::game_path(page_dir_.path(), relative).string();
  }
  // The file in both games, byte for byte.
  void ExpectSameFile(const std::string& relative) const {
    EXPECT_EQ(ReadFileText(GamePath(relative)), ReadFileText(PageGamePath(relative))) << relative;
  }

  TempDir page_dir_;
  ScriptedDialogs dialogs_;
  RecordingLauncher launcher_;
  ModelViewerLink viewer_;  // closed
  // Declared last and so destroyed first: the dialogs, launcher and viewer handed to the form
  // outlive it. The lambda given to WidgetDriver reads this pointer when it is called, so it
  // yields null until Start has run.
  std::unique_ptr<TForm1> form_;
};

// A stored value that is no whole number: every save writes the shown, rounded one.
testkit::ShipSpec KestrelWithHalves() {
  testkit::ShipSpec ship;
  for (const testkit::DemoShip& demo : testkit::demo_ships()) {
    if (demo.catalogue.name == "Kestrel") ship = demo.ship;
  }
  // Both halves are exact in a single, so the rounding happens in the save and not while the file
  // is built. A round that edits some other field still has to round these two alike in both
  // programs.
  ship.speed_min = 90.5f;
  ship.mass = 1801.5f;
  return ship;
}

TEST_F(ZkvPagesTest, SetWritesTheBytesOfTheShipsPagesSave) {
  WriteShipInBoth("kestrel.iff", KestrelWithHalves());
  Start();
  Choose("ComboBox1", "Kestrel");
  // The ship fields are the Batch page's ship fields, edit for edit.
  const auto batch_fields = BatchKindOf(BatchKind::kShips).fields;
  // The loop below indexes both tables with one i, so unequal sizes must stop the test here.
  ASSERT_EQ(batch_fields.size(), ShipFieldSpecs().size());
  int value = 4000;
  for (std::size_t i = 0; i < ShipFieldSpecs().size(); ++i) {
    const FieldSpec& field = ShipFieldSpecs()[i];
    EXPECT_STREQ(batch_fields[i].name, field.name);
    // The enum value serves as the index into kShipValueFields, so that table has to stay in the
    // enum's order.
    EXPECT_STREQ(kShipValueFields[static_cast<std::size_t>(batch_fields[i].value)].label,
                 field.caption);
    // Raised before use, so the fields get 4013, 4026, 4039 and so on. No two fields share a
    // number, and a value stored in the wrong place shows up in the comparison.
    value += 13;
    SCOPED_TRACE(field.name);
    Find<QLineEdit>(batch_fields[i].edit)->setText(QString::number(value));
    Click("Button2");
    const ZkvRun run =
        Run({"set", "ship", "Kestrel", std::string(field.name) + "=" + std::to_string(value)});
    ASSERT_EQ(run.code, 0) << run.err;
    ExpectSameFile("Ships\\kestrel.iff");
  }
  ExpectSameFile("Ships\\kestrel.def");  // both kept the state before the first save
}

// A page whose fields are rows of a field table.
struct TablePage {
  const char* kind;
  const char* name;     // the record
  const char* chooser;  // its chooser, or the pilot number's edit
  const char* save;
  // A view of a field table such as kGunFields; the struct owns no rows, so the table must outlive
  // the test.
  std::span<const FieldRow> rows;
  const char* file;
  const char* defaults;  // the defaults file, or nullptr
};

// GoogleTest finds this by argument type and prints the kind for a parameter, where it would
// otherwise dump the struct's bytes.
void PrintTo(const TablePage& page, std::ostream* os) { *os << page.kind; }

class ZkvTablePageTest : public ZkvPagesTest, public ::testing::WithParamInterface<TablePage> {};

TEST_P(ZkvTablePageTest, SetWritesTheBytesOfThePagesSave) {
  const TablePage& page = GetParam();
  Start();
  // The std::string makes this a comparison of text; two const char pointers would be compared by
  // address.
  if (std::string(page.chooser) == "Edit58") {
    Find<QLineEdit>(page.chooser)->setText(page.name);  // the number's change loads the pilot
  } else {
    Choose(page.chooser, page.name);
  }
  // The missile chooser's length limits the values used for fields with a maximum of 255, so that
  // they remain valid rows when such a field is shown as a combo box.
  const int missiles = static_cast<int>(Find<QComboBox>("ComboBox5")->count());
  for (std::size_t i = 0; i < page.rows.size(); ++i) {
    const FieldRow& row = page.rows[i];
    SCOPED_TRACE(row.name);
    // The field's maximum picks the kind of value. With a maximum of 1, even rows get 1 and odd
    // rows 0. With 255, row 3 gets 21 modulo the number of missiles. Otherwise row 3 gets 4000 +
    // 39 = 4039.
    const std::int64_t high = FieldMaximum(row);
    std::int64_t value = high == 1 ? static_cast<std::int64_t>(i % 2 == 0)
                                   : (high == 255 ? static_cast<std::int64_t>(i) * 7 % missiles
                                                  : 4000 + 13 * static_cast<std::int64_t>(i));
    // findChild returns null when no child has both this type and this name, so the row's control
    // is tried as an edit, then as a check box, and is otherwise taken for a combo box. There the
    // index itself is the value zkv is given.
    if (auto* edit = form_->findChild<QLineEdit*>(row.control)) {
      edit->setText(QString::number(value));
    } else if (auto* box = form_->findChild<QCheckBox*>(row.control)) {
      box->setChecked(value != 0);
    } else {
      Find<QComboBox>(row.control)->setCurrentIndex(static_cast<int>(value));
    }
    Click(page.save);
    const ZkvRun run =
        Run({"set", page.kind, page.name, std::string(row.name) + "=" + std::to_string(value)});
    ASSERT_EQ(run.code, 0) << run.err;
    ExpectSameFile(page.file);
  }
  if (page.defaults) {
    // Both recorded the record's values before the first save as its defaults.
    EXPECT_EQ(IniFile(GamePath(page.defaults)).ReadSectionValues(page.name),
              IniFile(PageGamePath(page.defaults)).ReadSectionValues(page.name));
    // Two missing sections would also compare equal, so one of them has to be shown to hold
    // something.
    EXPECT_FALSE(IniFile(GamePath(page.defaults)).ReadSectionValues(page.name).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ZkvTablePageTest,
    ::testing::Values(TablePage{"gun", "Flak Repeater", "ComboBox4", "Button7", kGunFields,
                                "Game\\bullet.iff", "Game\\bullet.def"},
                      TablePage{"missile", "Lancet FF", "ComboBox5", "Button8", kMissileFields,
                                "Game\\missile.iff", "Game\\missile.def"},
                      TablePage{"pilot", "3", "Edit58", "Button21", kPilotFields,
                                "pilots\\pilots.iff", nullptr}));

// An entry of one of the Mesh page's tables: its ship, its row, the table's
// Change and Save buttons, and the file the save writes.
struct MeshTableCase {
  const char* kind;
  const char* ship;
  const char* list;
  // Counted from 0, as QListWidget::item and ClickRow take it.
  int row;
  const char* change;
  const char* save;
  std::span<const FieldRow> rows;
  const char* file;
};

void PrintTo(const MeshTableCase& c, std::ostream* os) { *os << c.kind; }

class ZkvMeshPageTest : public ZkvPagesTest, public ::testing::WithParamInterface<MeshTableCase> {};

TEST_P(ZkvMeshPageTest, SetWritesTheBytesOfTheMeshPagesSave) {
  const MeshTableCase& page = GetParam();
  Start();
  Choose("ComboBox8", page.ship);
  QListWidget* list = List(page.list);
  const std::string entry = list->item(page.row)->text().toStdString();
  // zkv names an entry as ship/entry, without the part in brackets that the list shows. A text
  // starting "gun_l (" under Kestrel becomes "Kestrel/gun_l"; a text without " (" is used whole,
  // since find then returns npos.
  const std::string name = std::string(page.ship) + "/" + entry.substr(0, entry.find(" ("));
  const std::string before = ReadFileText(GamePath(page.file));
  for (std::size_t i = 0; i < page.rows.size(); ++i) {
    const FieldRow& row = page.rows[i];
    SCOPED_TRACE(row.name);
    // Starts below zero and climbs: -1234, -717, -200, 317. The sign is therefore tested as well
    // as the digits.
    const std::int64_t value = -1234 + 517 * static_cast<std::int64_t>(i);
    ClickRow(page.list, page.row);
    SetText(row.control, std::to_string(value));
    Click(page.change);
    Click(page.save);
    const ZkvRun run =
        Run({"set", page.kind, name, std::string(row.name) + "=" + std::to_string(value)});
    ASSERT_EQ(run.code, 0) << run.err;
    ExpectSameFile(page.file);
  }
  // Equal files alone would also result if neither program had written. The loop has already
  // compared the two copies, so looking at zkv's is enough.
  EXPECT_NE(ReadFileText(GamePath(page.file)), before) << "both saves wrote";
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ZkvMeshPageTest,
    ::testing::Values(MeshTableCase{"hardpoint", "Kestrel", "ListBoxHards", 2, "Button17",
                                    "Button16", kHardpointFields, "mesh\\kestrel.iff"},
                      MeshTableCase{"flame", "Ember Wisp", "ListBoxCones", 1, "Button15",
                                    "Button18", kFlameFields, "Ships\\ember.iff"}));

// Names one batch twice, in the page's captions and in zkv's words; the two pairs must mean the
// same kind and field.
struct BatchCase {
  const char* kind_caption;  // in the Batch page's kind chooser
  const char* field_caption;
  const char* kind;  // for zkv
  const char* field;
  const char* percent;
  std::vector<std::string> records;
  std::vector<std::string> files;  // that both must leave alike
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.kind; }

class ZkvBatchPageTest : public ZkvPagesTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(ZkvBatchPageTest, BatchAgreesWithTheBatchPage) {
  const BatchCase& batch = GetParam();
  WriteShipInBoth("kestrel.iff", KestrelWithHalves());
  Start();
  form_->PageControl()->setCurrentWidget(Find<QWidget>("TabSheet9"));
  Choose("ComboBox10", batch.kind_caption);
  Choose("ComboBox11", batch.field_caption);
  QListWidget* records = List("ListBox6");
  for (const std::string& name : batch.records) {
    records->findItems(QString::fromStdString(name), Qt::MatchExactly).at(0)->setSelected(true);
  }
  SetText("Edit75", batch.percent);
  const std::size_t count = batch.records.size();
  // Scripted before the click, because the question comes up while Click is still running. For the
  // ships case the text begins "Hitpoints at 110 % of its value: 4 records are".
  dialogs_.ExpectConfirmChanges(
      std::string(batch.field_caption) + " at " + batch.percent + " % of its value: " +
          (count == 1 ? std::string("1 record is") : std::to_string(count) + " records are") +
          " saved with these values. Nothing is written before you press OK.",
      true);
  Click("Button24");
  EXPECT_TRUE(dialogs_.Done());

  // The record names follow --only at the very end, since that option takes as many names as are
  // given.
  std::vector<std::string> args = {"batch", batch.kind, batch.field, batch.percent, "--only"};
  args.insert(args.end(), batch.records.begin(), batch.records.end());
  const ZkvRun run = Run(args);
  ASSERT_EQ(run.code, 0) << run.err;
  for (const std::string& file : batch.files) ExpectSameFile(file);
}

// Lists the files of unselected ships too, so a batch that touched one of them in only one game is
// caught.
std::vector<std::string> DemoShipFiles() {
  std::vector<std::string> files;
  for (const testkit::DemoShip& demo : testkit::demo_ships()) {
    files.push_back("Ships\\" + demo.catalogue.file);
  }
  return files;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ZkvBatchPageTest,
                         ::testing::Values(BatchCase{"Ships",
                                                     "Hitpoints",
                                                     "ships",
                                                     "hit_points",
                                                     "110",
                                                     {"Ember Wisp", "Halden Freighter", "Kestrel",
                                                      "Tarn Gunboat"},
                                                     DemoShipFiles()},
                                           BatchCase{"Guns",
                                                     "Refire delay",
                                                     "guns",
                                                     "refire_delay",
                                                     "150",
                                                     {"Ion Pulse", "Mass Driver", "Void Lance"},
                                                     {"Game\\bullet.iff"}},
                                           BatchCase{"Missiles",
                                                     "Spoof probability",
                                                     "missiles",
                                                     "spoof",
                                                     "45",
                                                     {"Dart", "Lancet FF"},
                                                     {"Game\\missile.iff"}}));

}  // namespace
}  // namespace zkv::testing
