// The Ship Switcher page on the demo game: its lists, an exchange and its
// undo through "< Swap >", what the Ships page loads afterwards, the
// refusals, and the model the viewer shows for a clicked ship.
#include <sys/stat.h>

#include <QPushButton>
#include <filesystem>

#include "session/session.h"
#include "ships_page_fixture.h"
#include "testkit/files.h"

namespace zkv {
namespace {

// The sorted demo ships.
const std::vector<std::string> kShips = {"Ember Wisp",    "Halden Freighter", "Kestrel",
                                         "Marrow Lancer", "Sorrow Drone",     "Tarn Gunboat",
                                         "Varkan Raider"};
constexpr int kKestrel = 2, kMarrow = 3, kTarn = 5;

class PreviewViewer : public testing::RecordingViewer {
 public:
  std::string MeshFileName() const override { return showing; }
  void LoadAndFit(const std::string& path, const std::string&) override { loaded.push_back(path); }
  void ShowLoadFailure(const std::string& path) override { failed.push_back(path); }

  std::string showing;
  std::vector<std::string> loaded, failed;
};

class SwitcherPageTest : public testing::ShipsPageTest {
 protected:
  void Swap(int left, int right) {
    ClickRow("ListBox4", left);
    ClickRow("ListBox5", right);
    Click("Button10");
  }
  testkit::Bytes File(const std::string& file) const { return testkit::read_file(ShipPath(file)); }
  std::string Mapping(const std::string& ship) const {
    return session()->switches.ReadString("swships", ship, "");
  }
  std::string MeshPath(const std::string& file) const {
    return GameDir(dir_.str()).Path("mesh\\" + file);
  }
};

TEST_F(SwitcherPageTest, SwapAndSwapBackThroughTheLists) {
  WriteGame();
  Start();
  EXPECT_EQ(Lines("ListBox4"), kShips);
  EXPECT_EQ(Lines("ListBox5"), kShips);
  EXPECT_EQ(List("ListBox4")->currentRow(), 0);
  EXPECT_EQ(List("ListBox5")->currentRow(), 1);
  const testkit::Bytes kestrel = File("kestrel.iff"), marrow = File("marrow.iff");
  ChooseShip("Kestrel");

  Swap(kKestrel, kMarrow);
  std::vector<std::string> swapped = kShips;
  swapped[kKestrel] = "Kestrel = Marrow Lancer";
  swapped[kMarrow] = "Marrow Lancer = Kestrel";
  EXPECT_EQ(Lines("ListBox4"), swapped);
  EXPECT_EQ(Lines("ListBox5"), swapped);
  EXPECT_EQ(List("ListBox4")->currentRow(), kKestrel);
  EXPECT_EQ(List("ListBox5")->currentRow(), kMarrow);
  EXPECT_EQ(File("kestrel.iff"), marrow);
  EXPECT_EQ(File("marrow.iff"), kestrel);
  EXPECT_EQ(Mapping("Kestrel"), "Marrow Lancer");
  EXPECT_EQ(Mapping("Marrow Lancer"), "Kestrel");
  // The Ships page has loaded Kestrel again: from Marrow's file, which holds Kestrel's data.
  EXPECT_EQ(editor().ship.CurrentShipFile, "marrow.iff");
  EXPECT_EQ(Edit("Edit29")->text(), "1800");
  EXPECT_EQ(Lines("ListBox1"),
            (std::vector<std::string>{"Ion Pulse", "Ion Pulse", "Mass Driver * 300"}));
  // Every ship list was refilled, Ships page's chooser keeping its ship.
  EXPECT_EQ(Combo("ComboBox1")->currentText(), "Kestrel");

  Swap(kKestrel, kMarrow);  // "Kestrel = Marrow Lancer" with "Marrow Lancer = Kestrel"
  EXPECT_EQ(Lines("ListBox4"), kShips);
  EXPECT_EQ(File("kestrel.iff"), kestrel);
  EXPECT_EQ(File("marrow.iff"), marrow);
  EXPECT_EQ(Mapping("Kestrel"), "Kestrel");
  EXPECT_EQ(Mapping("Marrow Lancer"), "Marrow Lancer");
  EXPECT_EQ(editor().ship.CurrentShipFile, "kestrel.iff");
  EXPECT_TRUE(dialogs_.Done());
}

TEST_F(SwitcherPageTest, RefusedExchangesChangeNothing) {
  WriteGame();
  Start();
  Swap(kKestrel, kMarrow);
  struct Case {
    int left, right;
    std::string message;
  };
  const Case cases[] = {
      {kTarn, kTarn, "Please do not select the same ship in both lists"},
      {kKestrel, kTarn, "Can't swap ships that are already swapped."},  // a half with a plain one
      {kTarn, kMarrow, "Can't swap ships that are already swapped."},
      {-1, kTarn, "Please select a ship in each of the two lists first."},
  };
  const testkit::Bytes kestrel = File("kestrel.iff"), tarn = File("tarn.iff");
  const std::vector<std::string> lines = Lines("ListBox4");
  for (const Case& c : cases) {
    dialogs_.ExpectMessage(c.message);
    Swap(c.left, c.right);
    EXPECT_EQ(File("kestrel.iff"), kestrel) << c.message;
    EXPECT_EQ(File("tarn.iff"), tarn) << c.message;
    EXPECT_EQ(Mapping("Tarn Gunboat"), "Tarn Gunboat") << c.message;
    EXPECT_EQ(Mapping("Kestrel"), "Marrow Lancer") << c.message;
    EXPECT_EQ(Lines("ListBox4"), lines) << c.message;
  }

  // A ship file that can't be replaced stops the exchange with its short text.
  ASSERT_EQ(::chmod(ShipPath("tarn.iff").c_str(), 0444), 0);
  dialogs_.ExpectError("File access denied\nShips\\tarn.iff (" + ShipPath("tarn.iff") +
                       ") while swapping Ember Wisp and Tarn Gunboat");
  Swap(0, kTarn);
  EXPECT_EQ(File("tarn.iff"), tarn);
  EXPECT_EQ(Mapping("Ember Wisp"), "Ember Wisp");
  EXPECT_EQ(Lines("ListBox4"), lines);
  EXPECT_TRUE(dialogs_.Done());
}

TEST_F(SwitcherPageTest, ClickedShipShowsTheModelItNowHasInTheGame) {
  WriteGame();
  Start();
  PreviewViewer viewer;
  editor().viewer = &viewer;
  Swap(kKestrel, kMarrow);
  EXPECT_TRUE(viewer.loaded.empty());  // the viewer is closed

  viewer.open = true;
  ClickRow("ListBox4", kTarn);
  ClickRow("ListBox4", kKestrel);  // "Kestrel = Marrow Lancer"
  EXPECT_EQ(viewer.loaded,
            (std::vector<std::string>{MeshPath("tarn.iff"), MeshPath("marrow.iff")}));

  // A click on the selected item previews too, unless the viewer shows the file already.
  QListWidget* right = List("ListBox5");
  ASSERT_EQ(right->currentItem()->text(), "Marrow Lancer = Kestrel");
  viewer.showing = MeshPath("kestrel.iff");
  emit right->itemClicked(right->currentItem());
  EXPECT_EQ(viewer.loaded.size(), 2u);
  viewer.showing.clear();
  emit right->itemClicked(right->currentItem());
  EXPECT_EQ(viewer.loaded.back(), MeshPath("kestrel.iff"));

  // Opening the page previews the left list's ship; a missing mesh shows the failure.
  std::filesystem::remove(MeshPath("marrow.iff"));
  ShowPage(*editor().switcher);
  EXPECT_EQ(viewer.failed, (std::vector<std::string>{MeshPath("marrow.iff")}));
  EXPECT_TRUE(dialogs_.Done());
}

}  // namespace
}  // namespace zkv
