// The weapon lists of the Ships page: the lines, what a click shows, what the
// choosers and count edits change, the hardpoint marks of an open model
// viewer, and the booster dialog.
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "app/page.h"
#include "ships/booster_dialog.h"
#include "ships/booster_values.h"
#include "ships/ship_file.h"
#include "ships/ship_lists.h"
#include "ships_page_fixture.h"
#include "support/accessible_action.h"
#include "testkit/files.h"

namespace zkv {
namespace {

using testing::ShipsPageTest;
using Marks = std::vector<std::pair<std::string, bool>>;

TEST_F(ShipsPageTest, GunMountEditsChangeTheRecordAndTheLine) {
  WriteGame();
  Start();
  ChooseShip("Kestrel");
  const ShipRecord& ship = editor().ship;
  QLineEdit* ammo = Edit("Edit28");
  ClickRow("ListBox1", 1);
  EXPECT_EQ(ammo->text(), "0");
  ammo->setText("40");
  EXPECT_EQ(Lines("ListBox1")[1], "Ion Pulse * 40");
  EXPECT_EQ(ship.GunMounts[1].Ammo, 40);
  ammo->setText("0");
  EXPECT_EQ(Lines("ListBox1")[1], "Ion Pulse");

  ammo->setText("25");
  Click("UpDown3Up");
  EXPECT_EQ(ammo->text(), "35");
  EXPECT_EQ(Lines("ListBox1")[1], "Ion Pulse * 35");
  for (int i = 0; i < 4; ++i) Click("UpDown3Down");
  EXPECT_EQ(ammo->text(), "0");  // 35, 25, 15, 5 and no lower than 0

  Choose("ComboBox2", "Plasma Lance");
  EXPECT_EQ(ship.GunMounts[1].GunType, 3);
  EXPECT_EQ(Lines("ListBox1")[1], "Plasma Lance");
  EXPECT_EQ(List("ListBox1")->currentRow(), 1);

  // A text that is no 32-bit number (yet) changes nothing, neither the count
  // nor the type, and says nothing: leaving the edit says it once.
  Combo("ComboBox2")->setCurrentIndex(0);
  ammo->setText("");
  ammo->setText("9999999999");
  EXPECT_EQ(ship.GunMounts[1].GunType, 3);
  EXPECT_EQ(Lines("ListBox1")[1], "Plasma Lance");
  dialogs_.ExpectError("Range check error\nAmmo: 9999999999 is outside -2147483648 to 2147483647");
  QFocusEvent leave(QEvent::FocusOut);
  QApplication::sendEvent(ammo, &leave);
  EXPECT_EQ(ammo->text(), "2147483647");
  EXPECT_EQ(ship.GunMounts[1].Ammo, 2147483647);  // applied with the gun chosen now
  EXPECT_EQ(ship.GunMounts[1].GunType, 0);
  EXPECT_TRUE(dialogs_.Done());
  Choose("ComboBox2", "Plasma Lance");

  // A click on another line shows that line's mount.
  ClickRow("ListBox1", 2);
  EXPECT_EQ(ammo->text(), "300");
  EXPECT_EQ(Combo("ComboBox2")->currentText(), "Mass Driver");

  // The change reaches the file with "Save Modifications".
  ClickRow("ListBox1", 0);
  ammo->setText("12");
  Click("Button2");
  const ShipRecord saved = ReadShipFile(ShipPath("kestrel.iff")).ship;
  EXPECT_EQ(saved.GunMounts[0].Ammo, 12);
  EXPECT_EQ(saved.GunMounts[1].GunType, 3);
  EXPECT_EQ(Lines("ListBox1")[0], "Ion Pulse * 12");
}

// With one name listed twice in [Guns], a refill of the lists (as after "Add
// ship...") keeps the chosen gun number, not the first line of that name.
TEST_F(ShipsPageTest, ARefillKeepsTheChosenGunNumberOfANameListedTwice) {
  WriteGame();
  {
    const std::string info = (dir_.path() / "uxinfo.dat").string();
    std::string text = testing::ReadFileText(info);
    const auto at = text.find("Flak Repeater=1", text.find("[Guns]"));
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string("Flak Repeater").size(), "Ion Pulse");
    testing::WriteFileText(info, text);
  }
  Start();
  ChooseShip("Kestrel");
  const ShipRecord& ship = editor().ship;
  ClickRow("ListBox1", 1);
  QComboBox* guns = Combo("ComboBox2");
  guns->setCurrentIndex(1);
  emit guns->activated(1);
  ASSERT_EQ(ship.GunMounts[1].GunType, 1);
  const ShipLists lists = BuildShipLists(session()->info, session()->switches);
  for (Page* page : host_.pages) page->FillLists(lists);
  EXPECT_EQ(guns->currentIndex(), 1);
  SetText("Edit28", "7");
  EXPECT_EQ(ship.GunMounts[1].GunType, 1);
  EXPECT_EQ(ship.GunMounts[1].Ammo, 7);
}

TEST_F(ShipsPageTest, TurretLinesAreTurretsByTheirPosition) {
  WriteGame();
  Start();
  ChooseShip("Varkan Raider");
  EXPECT_EQ(Lines("ListBox1"),
            (std::vector<std::string>{"Plasma Lance", "Plasma Lance", "Turret: Flak Repeater"}));
  EXPECT_EQ(Lines("ListBox2"),
            (std::vector<std::string>{"Lancet FF * 3", "Warden DF * 2", "Turret: Dart"}));
  ClickRow("ListBox1", 2);
  EXPECT_FALSE(Edit("Edit28")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("UpDown3")->isEnabled());
  EXPECT_EQ(Edit("Edit28")->text(), "0");
  Choose("ComboBox2", "Hull Flak");
  EXPECT_EQ(Lines("ListBox1")[2], "Turret: Hull Flak");
  EXPECT_EQ(editor().ship.GunTurrets[0].GunType, 10);
  EXPECT_EQ(editor().ship.GunMounts[1].GunType, 3);  // the mounts keep theirs

  // The missile list tells its own turret apart, whatever the gun list shows.
  ClickRow("ListBox1", 0);
  ClickRow("ListBox2", 2);
  EXPECT_FALSE(Edit("Edit9")->isEnabled());
  Choose("ComboBox3", "Hornet IR");
  EXPECT_EQ(Lines("ListBox2")[2], "Turret: Hornet IR");
  EXPECT_EQ(editor().ship.MissileTurrets[0].MissileType, 1);

  // A missile count of 0 is still shown.
  ClickRow("ListBox2", 1);
  EXPECT_TRUE(Edit("Edit9")->isEnabled());
  SetText("Edit9", "0");
  EXPECT_EQ(Lines("ListBox2")[1], "Warden DF * 0");
  Click("UpDown1Up");
  EXPECT_EQ(Lines("ListBox2")[1], "Warden DF * 1");

  Click("Button2");
  const ShipRecord saved = ReadShipFile(ShipPath("varkan.iff")).ship;
  EXPECT_EQ(saved.GunTurrets[0].GunType, 10);
  EXPECT_EQ(saved.MissileTurrets[0].MissileType, 1);
  EXPECT_EQ(saved.MissileMounts[1].Count, 1);
}

TEST_F(ShipsPageTest, OpenViewerMarksTheHardpointsOfTheLine) {
  WriteGame();
  Start();
  viewer_.open = true;
  ChooseShip("Kestrel");
  EXPECT_TRUE(viewer_.marks.empty());  // not while the ship loads
  ClickRow("ListBox1", 2);
  EXPECT_EQ(viewer_.marks, (Marks{{"gun_c", true}}));
  viewer_.marks.clear();
  ClickRow("ListBox2", 1);
  EXPECT_EQ(viewer_.marks, (Marks{{"", true}, {"msl_l", false}, {"msl_r", false}}));

  ChooseShip("Varkan Raider");
  viewer_.marks.clear();
  ClickRow("ListBox1", 2);
  ClickRow("ListBox2", 2);
  EXPECT_EQ(viewer_.marks, (Marks{{"tur_top", true}, {"tur_aft", true}}));

  viewer_.open = false;
  viewer_.marks.clear();
  ClickRow("ListBox1", 0);
  EXPECT_TRUE(viewer_.marks.empty());
}

TEST_F(ShipsPageTest, BoosterDialogEditsTheValuesInMemory) {
  WriteGame();
  Start();
  ChooseShip("Varkan Raider");  // no booster: the defaults
  Find<QCheckBox>("CheckBox2")->click();
  bool shown = false;
  on_modal_ = [&](QDialog& dialog) {
    shown = true;
    auto edit = [&](int n) {
      return dialog.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(n));
    };
    const int expected[] = {3000, 350, 870, 55, 65, 120, 30, 40, 90, 110, 20, 18};
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(edit(n)->text().toInt(), expected[n - 1]) << n;
    edit(3)->setText("900");
    EXPECT_EQ(dialog.findChild<QLabel*>("Label9")->text(), "900");
    edit(1)->setText("3100");
    edit(5)->setText("x");
    dialogs_.ExpectError("'x' is not a valid integer value");
    WidgetDriver(&dialog).Click("Button1");
    EXPECT_EQ(dialog.result(), 0);  // stays open; the values before Edit5 are stored
    EXPECT_EQ(editor().ship.BoosterValues[10], 3100);
    EXPECT_EQ(editor().ship.BoosterValues[6], 65);
    edit(5)->setText("66");
    QTest::keyClick(&dialog, Qt::Key_Escape);  // Esc is OK
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  };
  Click("Button11");
  EXPECT_TRUE(shown);
  const auto& values = editor().ship.BoosterValues;
  EXPECT_EQ(values[1], 900);
  EXPECT_EQ(values[6], 66);

  // Unchecking keeps the values; checking again offers them.
  Find<QCheckBox>("CheckBox2")->click();
  EXPECT_FALSE(Find<QPushButton>("Button11")->isEnabled());
  EXPECT_FALSE(editor().ship.BoosterWanted);
  EXPECT_EQ(values[1], 900);
}

TEST_F(ShipsPageTest, BoosterFollowsTheCheckStateWhateverChangedIt) {
  WriteGame();
  Start();
  ChooseShip("Varkan Raider");  // no booster
  QCheckBox* booster = Find<QCheckBox>("CheckBox2");
  for (const bool wanted : {true, false}) {
    testing::AccessibleToggle(booster);
    EXPECT_EQ(booster->isChecked(), wanted);
    EXPECT_EQ(Find<QPushButton>("Button11")->isEnabled(), wanted);
    EXPECT_EQ(editor().ship.BoosterWanted, wanted);
  }
}

// A booster value of -5 is refused where it is typed, and a save of one that
// got into the ship record anyway leaves the ship file as it was.
TEST_F(ShipsPageTest, ANegativeBoosterValueIsRefusedAndTheFileStays) {
  WriteGame();
  Start();
  ChooseShip("Kestrel");  // has a booster
  const testkit::Bytes before = testkit::read_file(ShipPath("kestrel.iff"));
  const std::string fault =
      "The booster value \"Accell. Standard Drive, booster deactivated\" is -5; the editor "
      "reads booster values from 0 to " +
      std::to_string(MaxBoosterValue()) + " only.";
  bool shown = false;
  on_modal_ = [&](QDialog& dialog) {
    shown = true;
    dialog.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText("-5");
    dialogs_.ExpectError(fault);
    WidgetDriver(&dialog).Click("Button1");
    EXPECT_EQ(dialog.result(), 0);  // stays open
    dialogs_.ExpectError(fault);
    QTest::keyClick(&dialog, Qt::Key_Escape);  // Esc is OK, and refused the same way
    EXPECT_EQ(dialog.result(), 0);
  };
  Click("Button11");
  EXPECT_TRUE(shown);
  ASSERT_EQ(editor().ship.BoosterValues[0], -5);  // taken in before the check

  dialogs_.ExpectError(fault + " The ship file " + ShipPath("kestrel.iff") +
                       " was left as it was.");
  Click("Button2");
  EXPECT_EQ(testkit::read_file(ShipPath("kestrel.iff")), before);
  EXPECT_TRUE(dialogs_.Done());
}

}  // namespace
}  // namespace zkv
