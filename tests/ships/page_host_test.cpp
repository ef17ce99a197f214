// The test host runs what a page asks of the window: the Ships page alone on
// it, adding a ship and opening the booster dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "ships/ships_page.h"
#include "support/page_test.h"
#include "testkit/files.h"
#include "testkit/ship_builder.h"

namespace zkv {
namespace {

using Call = testing::TestPageHost::Call;

class PageHostTest : public testing::PageTest {};

TEST_F(PageHostTest, TheHostRunsWhatTheShipsPageAsksFor) {
  WriteGame();
  testing::TempDir elsewhere;
  testkit::write_file(elsewhere.path() / "Ghost.iff", testkit::build_ship({}).bytes);
  dialogs_.AllowUnscriptedMessages(true);
  Start(&Editor::ships);
  dialogs_.AllowUnscriptedMessages(false);

  // A new catalogue entry: the lists of the pages held are filled again and
  // every page starts again at its first entry.
  dialogs_.ExpectOpenFile("Select File", elsewhere / "Ghost.iff")
      .ExpectPrompt("Please input a name for the ship \"Ghost.iff\"", "Ghost")
      .ExpectPromptCancel("Alignment: (0 = Velmari, 1 = Skarn, 2 = Alien, 3 = ?)");
  Click("Button22");
  EXPECT_EQ(host_.calls, (std::vector<Call>{Call::kRefillLists, Call::kRestartPages}));
  QComboBox* ships = Find<QComboBox>("ComboBox1");
  EXPECT_GE(ships->findText("Ghost"), 0);
  EXPECT_EQ(ships->currentIndex(), 0);
  EXPECT_TRUE(host_.mesh_page_shown);

  // The booster dialog is handed to the test's function.
  host_.calls.clear();
  std::vector<std::string> modal;
  host_.run_modal = [&](QDialog& dialog) { modal.push_back(dialog.objectName().toStdString()); };
  Find<QCheckBox>("CheckBox2")->setChecked(true);
  Click("Button11");
  EXPECT_EQ(host_.calls, (std::vector<Call>{Call::kRunModal}));
  EXPECT_EQ(modal, (std::vector<std::string>{"Form3"}));
}

}  // namespace
}  // namespace zkv
