// zkv against the pages: the same change made on a page in one demo game and
// with zkv in another must leave the same bytes in the files it changes.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "records/ship_records.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "testkit/demo_content.h"
#include "testkit/ship_builder.h"
#include "tools/batch.h"
#include "zkv_fixture.h"

namespace zkv::testing {
namespace {

class ZkvPagesTest : public ZkvTest {
 protected:
  // dir_ is zkv's game, page_dir_ the window's.
  void SetUp() override {
    options_.ask_backup = false;
    options_.install_data = false;  // no archive patch at start-up
    WriteGame();
    testkit::writeDemoGame(page_dir_.path(), options_);
  }

  // Both games get the same ship file.
  void WriteShipInBoth(const std::string& file, const testkit::ShipSpec& ship) {
    const testkit::Bytes bytes = testkit::build_ship(ship).bytes;
    testkit::write_file(GamePath("Ships\\" + file), bytes);
    testkit::write_file(PageGamePath("Ships\\" + file), bytes);
  }

  void Start() {
    form_ = std::make_unique<TForm1>(GameDir(page_dir_.str()), CommandLine{}, dialogs_, launcher_);
    dialogs_.AllowUnscriptedMessages(true);
    ASSERT_EQ(form_->FormCreate(), TForm1::StartOutcome::kRun);
    dialogs_.AllowUnscriptedMessages(false);
    form_->editor().viewer = &viewer_;
  }

  template <typename T>
  T* Find(const char* name) const {
    T* widget = form_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void Choose(const char* combo_name, const std::string& text) {
    QComboBox* combo = Find<QComboBox>(combo_name);
    const int index = combo->findText(QString::fromStdString(text));
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }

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
  std::unique_ptr<TForm1> form_;
};

// A stored value that is no whole number: every save writes the shown, rounded one.
testkit::ShipSpec KestrelWithHalves() {
  testkit::ShipSpec ship;
  for (const testkit::DemoShip& demo : testkit::demo_ships()) {
    if (demo.catalogue.name == "Kestrel") ship = demo.ship;
  }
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
  ASSERT_EQ(batch_fields.size(), kShipFieldSpecs.size());
  int value = 4000;
  for (std::size_t i = 0; i < kShipFieldSpecs.size(); ++i) {
    const FieldSpec& field = kShipFieldSpecs[i];
    EXPECT_STREQ(batch_fields[i].caption, field.caption);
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

TEST_F(ZkvPagesTest, BatchAgreesWithTheBatchPage) {
  WriteShipInBoth("kestrel.iff", KestrelWithHalves());
  Start();
  form_->PageControl()->setCurrentWidget(Find<QWidget>("TabSheet9"));
  QComboBox* kinds = Find<QComboBox>("ComboBox10");
  kinds->setCurrentIndex(kinds->findText("Ships"));
  emit kinds->activated(kinds->currentIndex());
  QComboBox* fields = Find<QComboBox>("ComboBox11");
  fields->setCurrentIndex(fields->findText("Hitpoints"));
  QListWidget* records = Find<QListWidget>("ListBox6");
  const std::vector<std::string> chosen = {"Ember Wisp", "Halden Freighter", "Kestrel",
                                           "Tarn Gunboat"};
  for (const std::string& name : chosen) {
    records->findItems(QString::fromStdString(name), Qt::MatchExactly).at(0)->setSelected(true);
  }
  Find<QLineEdit>("Edit75")->setText("110");
  Click("Button24");

  std::vector<std::string> args = {"batch", "ships", "hit_points", "110", "--only"};
  args.insert(args.end(), chosen.begin(), chosen.end());
  const ZkvRun run = Run(args);
  ASSERT_EQ(run.code, 0) << run.err;
  for (const testkit::DemoShip& demo : testkit::demo_ships()) {
    ExpectSameFile("Ships\\" + demo.catalogue.file);
  }
}

}  // namespace
}  // namespace zkv::testing
