// The Ships page on the demo game: a chosen ship's values in their edits,
// which controls its items show, missing and broken files, saving and what
// survives a restart, and the rules every edit of the page follows.
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "app/page.h"
#include "gamefile/file_access.h"
#include "ships/ship_file.h"
#include "ships_page_fixture.h"
#include "testkit/files.h"

namespace zkv {
namespace {

using testing::ShipsPageTest;
using testing::Whole;

// Picking the ship must fill the page in a single load. The edits are compared through Whole,
// which drops a stored float's fraction, so a value of 12.7 would have to appear as "12".
TEST_F(ShipsPageTest, ChosenShipShowsEveryValueAndItsModel) {
  WriteGame();
  Start();
  ChooseShip("Kestrel");
  const testkit::ShipSpec s = Demo("Kestrel").ship;
  // The table dereferences hit points, guns, decoys, shields and armour without a check, so it
  // only works for a demo ship that has all of them.
  const std::pair<const char*, float> edits[] = {
      {"Edit29", s.mass},
      {"Edit27", *s.hit_points},
      {"Edit15", s.speed_max},
      {"Edit2", s.speed_std},
      {"Edit1", s.speed_min},
      {"Edit4", s.acceleration},
      {"Edit3", s.afterburner_speed},
      {"Edit6", s.afterburner_accel},
      {"Edit26", s.afterburner_fuel},
      {"Edit7", s.yaw},
      {"Edit5", s.pitch},
      {"Edit8", s.roll},
      {"Edit25", s.rate_of_change},
      {"Edit18", s.guns->energy},
      {"Edit19", s.guns->recharge_min},
      {"Edit23", s.guns->recharge_normal},
      {"Edit24", s.guns->recharge_max},
      {"Edit14", static_cast<float>(*s.decoys)},
      {"Edit17", s.shields->front},
      {"Edit16", s.shields->rear},
      {"Edit20", s.shields->recharge_min},
      {"Edit21", s.shields->recharge_std},
      {"Edit22", s.shields->recharge_max},
      {"Edit10", s.armour->front},
      {"Edit13", s.armour->rear},
      {"Edit12", s.armour->left},
      {"Edit11", s.armour->right},
  };
  for (const auto& [name, value] : edits)
    EXPECT_EQ(Edit(name)->text().toStdString(), Whole(value)) << name;
  EXPECT_TRUE(Find<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("CheckBox2")->isChecked());
  EXPECT_TRUE(Find<QPushButton>("Button11")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("Button2")->isEnabled());
  EXPECT_EQ(Lines("ListBox1"),
            (std::vector<std::string>{"Ion Pulse", "Ion Pulse", "Mass Driver * 300"}));
  EXPECT_EQ(Lines("ListBox2"), (std::vector<std::string>{"Hornet IR * 4", "Dart * 6"}));
  // Loading also selects the first gun and missile, which fills the controls beside the lists: the
  // line "Hornet IR * 4" splits into "Hornet IR" in ComboBox3 and "4" in Edit9.
  EXPECT_EQ(List("ListBox1")->currentRow(), 0);
  EXPECT_EQ(Combo("ComboBox2")->currentText(), "Ion Pulse");
  EXPECT_EQ(Combo("ComboBox3")->currentText(), "Hornet IR");
  EXPECT_EQ(Edit("Edit9")->text(), "4");
  // Start installs viewer_ after the pages have started, so this one entry comes from ChooseShip
  // alone. A second one would mean that a pick loads the ship twice. The assertion also guards the
  // indexing below.
  ASSERT_EQ(viewer_.shown.size(), 1u);
  EXPECT_EQ(viewer_.shown[0][0], GameDir(dir_.str()).Path("mesh\\kestrel.iff"));
  EXPECT_EQ(viewer_.shown[0][1], "Kestrel");
  EXPECT_EQ(viewer_.shown[0][2], "kestrel");
  EXPECT_FALSE(editor().ShipLoading);
}

// The ships are loaded one after another on the same page, so a control hidden for one ship has to
// come back for the next that needs it.
TEST_F(ShipsPageTest, ControlsFollowTheItemsOfTheShip) {
  WriteGame();
  Start();
  struct Case {
    const char* ship;
    bool full;       // autoslide, booster and gun energy controls
    bool armour;     // GroupBox4
    bool shields;    // the shield edits
    bool decoys;     // GroupBox5
    bool missiles;   // GroupBox3
    int list_width;  // ListBox1
  };
  // The order matters. Halden hides the gun energy controls and widens the list to 192, and Sorrow
  // must undo both. Varkan comes last because the booster checks after the loop read the state it
  // leaves.
  const Case cases[] = {
      {"Halden Freighter", false, true, true, false, true, 192},  // reduced, turrets only
      {"Sorrow Drone", true, false, false, false, false, 142},    // no HITP, no MISS
      {"Marrow Lancer", true, true, false, true, true, 142},      // HITP without FSHD
      {"Varkan Raider", true, true, true, true, true, 142},
  };
  for (const Case& c : cases) {
    ChooseShip(c.ship);
    for (const char* name :
         {"CheckBox1", "CheckBox2", "Edit18", "Edit19", "Edit23", "Edit24", "Label15", "Label16"}) {
      // The page holder is not shown in this test, so isVisible() would be false for every
      // control. isHidden() tells whether the control itself was hidden.
      EXPECT_EQ(Find<QWidget>(name)->isHidden(), !c.full) << c.ship << " " << name;
    }
    EXPECT_EQ(Find<QGroupBox>("GroupBox4")->isHidden(), !c.armour) << c.ship;
    for (const char* name :
         {"Edit16", "Edit17", "Edit20", "Edit21", "Edit22", "Label17", "Label20"}) {
      EXPECT_EQ(Find<QWidget>(name)->isHidden(), !c.shields) << c.ship << " " << name;
    }
    EXPECT_EQ(Find<QGroupBox>("GroupBox5")->isHidden(), !c.decoys) << c.ship;
    EXPECT_EQ(Find<QGroupBox>("GroupBox3")->isHidden(), !c.missiles) << c.ship;
    EXPECT_FALSE(Find<QGroupBox>("GroupBox2")->isHidden()) << c.ship;
    EXPECT_EQ(List("ListBox1")->width(), c.list_width) << c.ship;
  }
  // Without a booster: unchecked, "Edit Booster" disabled, the default values.
  EXPECT_FALSE(Find<QCheckBox>("CheckBox2")->isChecked());
  EXPECT_FALSE(Find<QPushButton>("Button11")->isEnabled());
  EXPECT_EQ(editor().ship.BoosterValues, kDefaultBoosterValues);
  // Halden's missile turret is the only line of the missile list.
  ChooseShip("Halden Freighter");
  EXPECT_EQ(Lines("ListBox2"), std::vector<std::string>{"Turret: Warden DF"});
  EXPECT_TRUE(editor().ReducedEditing);
}

// Two ways to lose a ship's file are covered: the file is deleted, or the switch table maps the
// ship to a name that has none. Both must end on the following entry with saving disabled.
TEST_F(ShipsPageTest, MissingShipFileMovesToTheNextEntryWithoutSaving) {
  WriteGame();
  Start();
  DeleteFileIfExists(ShipPath("sorrow.iff"));
  session()->switches.WriteString("swships", "Tarn Gunboat", "Nobody");
  struct Case {
    const char* ship;
    std::string message;
    const char* next;
  };
  const Case cases[] = {
      {"Sorrow Drone", "Couldn't find file " + ShipPath("sorrow.iff"), "Tarn Gunboat"},
      {"Tarn Gunboat", "Couldn't find file for Tarn Gunboat", "Varkan Raider"},
  };
  // The cases build on each other. The first leaves the chooser on Tarn Gunboat, unloaded, and the
  // second picks that same entry. Its index does not change then, so only the activated signal
  // sent by Choose can start the load.
  for (const Case& c : cases) {
    viewer_.shown.clear();
    dialogs_.ExpectMessage(c.message);
    ChooseShip(c.ship);
    EXPECT_EQ(Combo("ComboBox1")->currentText().toStdString(), c.next);
    EXPECT_FALSE(Find<QPushButton>("Button2")->isEnabled());
    EXPECT_TRUE(viewer_.shown.empty());  // the next entry is not loaded
  }
  ChooseShip("Kestrel");
  EXPECT_TRUE(Find<QPushButton>("Button2")->isEnabled());
}

// The file is broken after Start, so the pages open on an intact game and the error can only come
// from the pick.
TEST_F(ShipsPageTest, FileThatIsNoShipIsRefusedAndNothingCanBeSaved) {
  WriteGame();
  Start();
  testkit::ShipSpec broken = Demo("Kestrel").ship;
  broken.engn = false;
  testkit::write_file(ShipPath("kestrel.iff"), testkit::build_ship(broken).bytes);
  dialogs_.ExpectError("The file " + ShipPath("kestrel.iff") +
                       " is not a ship file: it has no ENGN form.");
  ChooseShip("Kestrel");
  EXPECT_FALSE(Find<QPushButton>("Button2")->isEnabled());
  EXPECT_TRUE(Lines("ListBox1").empty());
  EXPECT_FALSE(editor().ShipLoading);
  // The refused file's name is kept although nothing was loaded from it. The offset of -1 marks
  // that no guns were found.
  EXPECT_EQ(editor().ship.CurrentShipFile, "kestrel.iff");
  EXPECT_EQ(editor().ship.GunsOffset, -1);
}

// The values the page still shows after a failed load are another ship's:
// nothing offers to save, export or import them until a ship loads, and the
// error says which ship was being loaded.
TEST_F(ShipsPageTest, AfterAFailedLoadNothingActsOnTheValuesShown) {
  WriteGame();
  Start();
  ChooseShip("Ember Wisp");
  testkit::write_file(ShipPath("halden.iff"), {});
  const char* const acting[] = {"Button2", "Button5", "Button6", "Button9", "Button11"};
  dialogs_.ExpectError("Read beyond end of file\nShips\\halden.iff (" + ShipPath("halden.iff") +
                       ") while loading Halden Freighter");
  ChooseShip("Halden Freighter");
  for (const char* button : acting) EXPECT_FALSE(Find<QPushButton>(button)->isEnabled()) << button;
  for (const char* group : {"GroupBox1", "GroupBox6"}) {
    EXPECT_FALSE(Find<QGroupBox>(group)->isEnabled()) << group;
  }
  ChooseShip("Kestrel");  // has a booster
  for (const char* button : acting) EXPECT_TRUE(Find<QPushButton>(button)->isEnabled()) << button;
  EXPECT_TRUE(Find<QGroupBox>("GroupBox1")->isEnabled());
}

TEST_F(ShipsPageTest, SavedValuesAutoslideAndBoosterSurviveARestart) {
  WriteGame();
  Start();
  ChooseShip("Varkan Raider");
  SetText("Edit15", "555");
  SetText("Edit14", "9");
  Find<QCheckBox>("CheckBox1")->click();  // autoslide on
  Find<QCheckBox>("CheckBox2")->click();  // booster on
  EXPECT_TRUE(Find<QPushButton>("Button11")->isEnabled());
  editor().ship.BoosterValues[0] = 444;
  Click("Button2");

  const std::size_t size = testkit::read_file(ShipPath("varkan.iff")).size();
  EXPECT_EQ(size, testkit::build_ship(Demo("Varkan Raider").ship).bytes.size() + 126);
  EXPECT_EQ(Edit("Edit15")->text(), "555");  // reloaded from the file
  EXPECT_TRUE(editor().ship.BoosterInFile);

  Close();
  Start();
  ChooseShip("Varkan Raider");
  EXPECT_EQ(Edit("Edit15")->text(), "555");
  EXPECT_EQ(Edit("Edit14")->text(), "9");
  EXPECT_TRUE(Find<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("CheckBox2")->isChecked());
  EXPECT_EQ(editor().ship.BoosterValues[0], 444);
}

TEST_F(ShipsPageTest, RejectedSaveChangesNoFile) {
  WriteGame();
  Start();
  ChooseShip("Kestrel");
  const auto before = testkit::read_file(ShipPath("kestrel.iff"));
  Find<QCheckBox>("CheckBox2")->click();  // the booster is to go
  Find<QCheckBox>("CheckBox1")->click();  // and autoslide
  SetText("Edit15", "600");
  SetText("Edit22", "1x");  // pasted text is not filtered
  dialogs_.ExpectError("'1x' is not a valid integer value");
  Click("Button2");
  EXPECT_EQ(testkit::read_file(ShipPath("kestrel.iff")), before);
  EXPECT_TRUE(editor().ship.BoosterInFile);

  // A number the single cannot hold as itself, also one beyond 32 bits, is
  // refused naming the field.
  Edit("Edit22")->setText("16");
  for (const char* typed : {"2147483647", "99999999999"}) {
    Edit("Edit15")->setText(QString::fromLatin1(typed));
    dialogs_.ExpectError(std::string("Range check error\nMax speed: ") + typed +
                         " is outside -2147483648 to 2147483520");
    QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);
    EXPECT_EQ(testkit::read_file(ShipPath("kestrel.iff")), before);
  }
}

TEST_F(ShipsPageTest, EveryInputIsNamedFilteredAndInItsHelpContext) {
  WriteGame();
  Start();
  QWidget* page = Find<QWidget>("TabSheet1");
  // Every control that takes the focus tells assistive technology what it is.
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty()) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(accessible, nullptr);
    EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
  }
  PageHolder()->show();
  for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
    if (edit->parentWidget()->inherits("QComboBox")) continue;
    // The mount counts apply every change that is a number; an empty or
    // partial one waits for the check on leaving the edit.
    edit->setText("");
    QTest::keyClicks(edit, "1a2-b");
    EXPECT_EQ(edit->text(), "12-") << edit->objectName().toStdString();
  }
  const std::pair<const char*, int> contexts[] = {
      {"ComboBox1", 20000}, {"Edit15", 21000}, {"Edit27", 22000},   {"Edit17", 22000},
      {"ListBox1", 23000},  {"Edit18", 23000}, {"ListBox2", 24000}, {"Edit9", 24000},
      {"Edit29", 25000},    {"Edit14", 25000}, {"Button2", 20000}};
  for (const auto& [name, context] : contexts) {
    EXPECT_EQ(HelpContextOf(Find<QWidget>(name)), context) << name;
  }
  EXPECT_EQ(List("ListBox1")->sizeHintForRow(0), 17);
}

}  // namespace
}  // namespace zkv
