// The Add Guns page on the demo game: the slots of the ship chosen there or
// on the Ships page, copying, deleting and saving through the buttons, the
// refusals that keep a ship file from losing its slots, and the hardpoint
// marks.
#include <QPushButton>

#include "session/session.h"
#include "ships/ship_file.h"
#include "ships/ships_page.h"
#include "ships_page_fixture.h"
#include "testkit/files.h"
#include "testkit/iff_check.h"

namespace zkv {
namespace {

class AddGunsPageTest : public testing::ShipsPageTest {
 protected:
  void OpenPage() { ShowPage(*editor().add_guns); }
  testkit::Bytes File(const std::string& file) const { return testkit::read_file(ShipPath(file)); }
  IniFile& Info() const { return session()->info; }
};

using Lines_t = std::vector<std::string>;

TEST_F(AddGunsPageTest, ListsTheSlotsOfTheShipChosenHereOrOnTheShipsPage) {
  WriteGame();
  Start();
  ChooseShip("Kestrel");
  OpenPage();
  EXPECT_EQ(Combo("ComboBox6")->currentText(), "Kestrel");
  EXPECT_EQ(Lines("ListBox3"), (Lines_t{"gun_l", "gun_r", "gun_c"}));
  EXPECT_EQ(List("ListBox3")->currentRow(), 0);

  // Choosing here chooses the same ship on the Ships page and loads it there.
  Choose("ComboBox6", "Tarn Gunboat");
  EXPECT_EQ(Combo("ComboBox1")->currentText(), "Tarn Gunboat");
  EXPECT_EQ(editor().ship.CurrentShipFile, "tarn.iff");
  EXPECT_EQ(viewer_.shown.back()[1], "Tarn Gunboat");
  EXPECT_EQ(Lines("ListBox3"), (Lines_t{"gn01", "gn02", "gn03", "gn04", "gn05", "gn06"}));
  EXPECT_TRUE(dialogs_.Done());
}

TEST_F(AddGunsPageTest, CopyThenSaveAddsTheSlotToTheShip) {
  WriteGame();
  Start();
  ChooseShip("Kestrel");
  OpenPage();
  const std::size_t size = File("kestrel.iff").size();
  ClickRow("ListBox3", 2);
  Click("Button13");
  EXPECT_EQ(Lines("ListBox3"), (Lines_t{"gun_l", "gun_r", "gun_c", "gun_c"}));
  EXPECT_EQ(List("ListBox3")->currentRow(), -1);
  EXPECT_EQ(File("kestrel.iff").size(), size);  // nothing is written before Save

  Click("Button14");
  const testkit::Bytes saved = File("kestrel.iff");
  EXPECT_GT(saved.size(), size);
  EXPECT_TRUE(testkit::parse_iff_tree(saved).ok());
  // The Ships page has loaded the ship again, with the new mount.
  EXPECT_EQ(Lines("ListBox1"),
            (Lines_t{"Ion Pulse", "Ion Pulse", "Mass Driver * 300", "Mass Driver * 300"}));
  EXPECT_EQ(Info().ReadInteger("kestrel.iff", "Guns", 0), 4);
  EXPECT_EQ(Info().ReadInteger("kestrel.iff", "Gun4", 0), editor().ship.GunMounts.at(3).DataOffset);
  EXPECT_EQ(Lines("ListBox3"), (Lines_t{"gun_l", "gun_r", "gun_c", "gun_c"}));

  // The list was read again, so a second save is allowed and changes nothing.
  Click("Button14");
  EXPECT_EQ(File("kestrel.iff"), saved);
  EXPECT_TRUE(dialogs_.Done());
}

TEST_F(AddGunsPageTest, DeleteSelectsTheSlotBeforeAndNeverTheLastOne) {
  WriteGame();
  Start();
  ChooseShip("Kestrel");
  OpenPage();
  const testkit::Bytes before = File("kestrel.iff");
  ClickRow("ListBox3", 2);
  Click("Button12");
  EXPECT_EQ(Lines("ListBox3"), (Lines_t{"gun_l", "gun_r"}));
  EXPECT_EQ(List("ListBox3")->currentRow(), 1);
  Click("Button12");
  EXPECT_EQ(Lines("ListBox3"), (Lines_t{"gun_l"}));
  EXPECT_EQ(List("ListBox3")->currentRow(), 0);
  dialogs_.ExpectMessage("Last gun cannot be removed");
  Click("Button12");
  EXPECT_EQ(Lines("ListBox3"), (Lines_t{"gun_l"}));
  EXPECT_EQ(File("kestrel.iff"), before);

  Click("Button14");
  EXPECT_EQ(editor().ship.GunMounts.size(), 1u);
  EXPECT_EQ(Info().ReadInteger("kestrel.iff", "Guns", 0), 1);
  EXPECT_LT(File("kestrel.iff").size(), before.size());
  EXPECT_TRUE(dialogs_.Done());
}

TEST_F(AddGunsPageTest, ShipsWhoseSlotsCannotChangeAreRefused) {
  const std::string kReduced =
      "The gun slots of this ship can't be changed: its ship file is edited in reduced mode.";
  const std::string kNoMiss =
      "The gun slots of this ship can't be changed: its ship file has no GUNS form followed by a "
      "MISS form.";
  struct Case {
    std::string ship;
    Lines_t listed;
    std::string refusal;
  };
  const Case cases[] = {
      {"Halden Freighter", {}, kReduced},  // reduced editing: an empty list
      {"Sorrow Drone", {"spine"}, kNoMiss},
  };
  WriteGame();
  Start();
  OpenPage();
  for (const Case& c : cases) {
    Choose("ComboBox6", c.ship);
    const std::string file = editor().ship.CurrentShipFile;
    const testkit::Bytes before = File(file);
    EXPECT_EQ(Lines("ListBox3"), c.listed) << c.ship;
    dialogs_.ExpectMessage(c.refusal).ExpectMessage(c.refusal);
    Click("Button13");
    Click("Button14");
    EXPECT_EQ(Lines("ListBox3"), c.listed) << c.ship;
    EXPECT_EQ(File(file), before) << c.ship;
    EXPECT_FALSE(Info().SectionExists(file)) << c.ship;
  }
  // A single slot cannot go either.
  dialogs_.ExpectMessage("Last gun cannot be removed");
  Click("Button12");
  EXPECT_TRUE(dialogs_.Done());
}

TEST_F(AddGunsPageTest, SlotsReadBeforeAnotherShipWasLoadedAreNeverSaved) {
  WriteGame();
  Start();
  ChooseShip("Kestrel");
  OpenPage();
  ClickRow("ListBox3", -1);
  dialogs_.ExpectError("Range check error");  // nothing selected
  Click("Button13");
  ClickRow("ListBox3", 0);
  Click("Button13");
  ASSERT_EQ(Lines("ListBox3").size(), 4u);
  const testkit::Bytes kestrel = File("kestrel.iff"), marrow = File("marrow.iff");

  const std::string stale =
      "The list of gun slots no longer belongs to the loaded ship. Please choose the ship again.";
  // The same ship loaded again elsewhere (as after a save of the Ships page): its mounts
  // may have changed since the slots were read.
  dialogs_.ExpectMessage(stale);
  editor().ships->SelectShip();
  Click("Button14");
  // Another ship loaded on the Ships page; the list still shows Kestrel's slots.
  ChooseShip("Marrow Lancer");
  dialogs_.ExpectMessage(stale).ExpectMessage(stale);
  Click("Button14");
  Click("Button13");
  EXPECT_EQ(File("kestrel.iff"), kestrel);
  EXPECT_EQ(File("marrow.iff"), marrow);
  EXPECT_FALSE(Info().SectionExists("marrow.iff"));
  EXPECT_TRUE(dialogs_.Done());
}

TEST_F(AddGunsPageTest, SlotClickMarksItsHardpointWhenTheViewerIsOpen) {
  WriteGame();
  Start();
  ChooseShip("Kestrel");
  OpenPage();
  viewer_.marks.clear();
  ClickRow("ListBox3", 1);
  EXPECT_TRUE(viewer_.marks.empty());  // no viewer window
  viewer_.open = true;
  ClickRow("ListBox3", 2);
  EXPECT_EQ(viewer_.marks, (std::vector<std::pair<std::string, bool>>{{"gun_c", true}}));
}

// Eleven copies of a slot of a ship with six used to give 17 gun mounts,
// after which the ship never loaded again and its slots could not be
// deleted. The eleventh copy is refused; the ship stays editable.
TEST_F(AddGunsPageTest, TheEleventhCopyOfSixSlotsIsRefusedAndTheShipStaysEditable) {
  WriteGame();
  Start();
  ChooseShip("Tarn Gunboat");
  OpenPage();
  ASSERT_EQ(List("ListBox3")->count(), 6);
  for (int copy = 1; copy <= 10; ++copy) {
    ClickRow("ListBox3", 0);
    Click("Button13");
  }
  EXPECT_EQ(List("ListBox3")->count(), 16);
  dialogs_.ExpectError("The ship file " + ShipPath("tarn.iff") +
                       " would have 17 gun mounts; the editor reads at most 16. The slot was not "
                       "copied.");
  ClickRow("ListBox3", 0);
  Click("Button13");
  EXPECT_EQ(List("ListBox3")->count(), 16);

  Click("Button14");
  EXPECT_EQ(Lines("ListBox1").size(), 16u);  // the Ships page loaded it again
  EXPECT_EQ(editor().ship.GunMounts.size(), 16u);
  ClickRow("ListBox3", 15);
  Click("Button12");
  Click("Button14");
  EXPECT_EQ(editor().ship.GunMounts.size(), 15u);
  EXPECT_EQ(List("ListBox3")->count(), 15);
  EXPECT_TRUE(dialogs_.Done());
}

}  // namespace
}  // namespace zkv
