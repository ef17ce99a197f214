// The Ships page in the main window: leaving it for another page settles its
// unsaved changes.
#include <QLineEdit>
#include <QTabWidget>

#include "ships_window_fixture.h"

namespace zkv {
namespace {

using testing::ShipsWindowTest;
using testing::Whole;

TEST_F(ShipsWindowTest, ChangingPagesReloadsTheShip) {
  WriteGame();
  Start();
  ChooseShip("Kestrel");
  SetText("Edit15", "1");
  dialogs_.ExpectSaveChanges("Save the changes to Kestrel?", SaveChoice::kDiscard);
  form_->PageControl()->setCurrentIndex(4);
  form_->PageControl()->setCurrentIndex(0);
  EXPECT_EQ(Edit("Edit15")->text().toStdString(), Whole(Demo("Kestrel").ship.speed_max));
}

}  // namespace
}  // namespace zkv
