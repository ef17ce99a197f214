#include "tools/pilots_page.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gamefile/file_access.h"
#include "support/page_test.h"
#include "testkit/demo_game.h"
#include "testkit/files.h"
#include "testkit/pilot_table.h"

namespace zkv {
namespace {

class PilotsPageTest : public testing::PageTest {
 protected:
  PilotsPageTest() {
    testkit::DemoOptions options;
    options.ask_backup = false;
    testkit::writeDemoGame(dir_.path(), options);
    dialogs_.AllowUnscriptedMessages(true);  // start-up messages of the demo game
    Start(&Editor::pilots);
    dialogs_.AllowUnscriptedMessages(false);
    page_ = Find<PilotsPage>("TabSheet8");
  }

  PilotsPage* page_ = nullptr;
};

TEST_F(PilotsPageTest, TypingANumberLoadsThatPilot) {
  const std::string table = dir_ / "pilots/pilots.iff";
  const auto bytes = testkit::read_file(table);
  SetText("Edit58", "2");
  const std::int32_t record = testkit::pilot_record_offset(bytes, 2);
  EXPECT_EQ(Find<QLineEdit>("Edit74")->text().toInt(), record);
  EXPECT_EQ(Find<QLineEdit>("Edit59")->text().toInt(), testkit::i32_at(bytes, record + 20));
  EXPECT_EQ(Find<QLineEdit>("Edit73")->text().toInt(), testkit::i32_at(bytes, record + 76));
  EXPECT_EQ(Find<QPushButton>("Button20")->text().toInt(), record + 80);
  EXPECT_EQ(Find<QLabel>("Label56")->text(), "p02=Ilka Senn");
}

TEST_F(PilotsPageTest, FirstShowLoadsThePilotOfTheNumberShown) {
  const auto bytes = testkit::read_file(dir_ / "pilots/pilots.iff");
  // Nothing is loaded at start-up; the first showing of the page does it.
  EXPECT_TRUE(Find<QLineEdit>("Edit74")->text().isEmpty());
  ShowPage(*page_);
  // Pilot 0, the number the page starts with: its record, no caption entry.
  EXPECT_EQ(Find<QLineEdit>("Edit74")->text(), "24");
  EXPECT_EQ(Find<QLineEdit>("Edit59")->text().toInt(), testkit::i32_at(bytes, 24 + 20));
  EXPECT_EQ(Find<QLabel>("Label56")->text(), "Pilot #");
  EXPECT_TRUE(dialogs_.Done());

  // Coming back is no new load: the page shows what it showed.
  const QString shown = Find<QLineEdit>("Edit59")->text();
  auto changed = bytes;
  // One bit of value 1 is flipped in the file, so a second load would show a different number.
  changed[24 + 20] ^= 0x40;
  testkit::write_file(dir_ / "pilots/pilots.iff", changed);
  ShowPage(*page_);
  EXPECT_EQ(Find<QLineEdit>("Edit59")->text(), shown);
}

TEST_F(PilotsPageTest, SaveWritesAtTheTypedOffsetAndABadValueWritesNothing) {
  const std::string table = dir_ / "pilots/pilots.iff";
  SetText("Edit58", "1");
  const auto before = testkit::read_file(table);
  SetText("Edit74", "24");
  SetText("Edit59", "-42");
  SetText("Edit65", "x");
  dialogs_.ExpectError("'x' is not a valid integer value");
  Click("Button21");
  EXPECT_EQ(testkit::read_file(table), before);

  SetText("Edit65", "65");
  Click("Button21");
  const auto after = testkit::read_file(table);
  EXPECT_EQ(testkit::i32_at(after, 24 + 20), -42);
  EXPECT_EQ(testkit::i32_at(after, 24 + 44), 65);
  EXPECT_EQ(after.size(), before.size());
}

// After a load that failed part way the page shows no pilot it names: Save
// and the record are disabled until a pilot loads, and the caption still
// goes with the values shown.
TEST_F(PilotsPageTest, AfterAFailedLoadNothingSavesTheValuesShown) {
  ShowPage(*page_);  // pilot 0
  const std::string table = dir_ / "pilots/pilots.iff";
  auto bytes = testkit::read_file(table);
  bytes.resize(24 + 80);  // pilot 0's record is the last one there
  testkit::write_file(table, bytes);
  dialogs_.ExpectError("Read beyond end of file\npilots\\pilots.iff (" + table +
                       ") while loading pilot 1");
  SetText("Edit58", "1");
  EXPECT_FALSE(Find<QPushButton>("Button21")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("Edit59")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("Edit74")->isEnabled());
  EXPECT_EQ(Find<QLabel>("Label56")->text(), "Pilot #");  // pilot 0's, like the values
  SetText("Edit58", "0");
  EXPECT_TRUE(Find<QPushButton>("Button21")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("Edit59")->isEnabled());
}

TEST_F(PilotsPageTest, MissingCaptionOrTableIsReported) {
  dialogs_.ExpectError("List index out of bounds");
  SetText("Edit58", "999");
  DeleteFileIfExists(dir_ / "pilots/pilots.iff");
  dialogs_.ExpectMessage("File " + (dir_ / "pilots/pilots.iff") +
                         " not found. Cannot load pilots!");
  SetText("Edit58", "1");
  dialogs_.ExpectError("'-' is not a valid integer value");
  SetText("Edit58", "-");
}

}  // namespace
}  // namespace zkv
