// The Mesh page on the demo game: its lists, "Change" and "Save" for
// hardpoints and flames, the pages it shows without hardpoints or flames, and
// the ship files it makes from the template.
#include "models/mesh_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/badge_lists.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "models/new_ship_file.h"
#include "ships/ship_file.h"
#include "ships/ships_page.h"
#include "support/page_test.h"
#include "testkit/demo_content.h"
#include "testkit/demo_game.h"
#include "testkit/files.h"

namespace zkv {
namespace {

// The program's own texts, spelled out so that a changed text fails here.
constexpr const char* kFlamesPromptText = "How many engine flames do you want the ship to have";

// The text names Ember Wisp, so it matches only in tests that have that ship chosen in ComboBox8
// when Button19 is clicked.
constexpr const char* kNewShipQuestion =
    "Are you sure that you want to delete the old shipfile of the ship \"Ember Wisp\" and "
    "create a new one?";

// The pages' side of the viewer, open or closed as a test sets it.
class RecordingViewer : public ModelViewerLink {
 public:
  // Starts out false. A test that expects loads, marks or reads sets `open` to true first, while
  // the others run as if the viewer had been closed.
  bool IsOpen() const override { return open; }
  void MarkHardpoint(const std::string& name, bool clear_first) override {
    marks.emplace_back(name, clear_first);
  }
  void ShowShipModel(const std::string& mesh_path, const std::string&, const std::string&,
                     const std::string&) override {
    ship_models.push_back(mesh_path);
  }
  std::string MeshFileName() const override { return mesh; }
  // Storing the path in `mesh` lets MeshFileName() answer as a viewer that now shows this mesh. A
  // test can then check that choosing the same ship again causes no second load.
  void LoadAndFit(const std::string& mesh_path, const std::string&) override {
    loads.push_back(mesh_path);
    mesh = mesh_path;
  }
  void ReadHardpoints(const std::string& mesh_path) override { reads.push_back(mesh_path); }

  bool open = false;
  std::string mesh;
  std::vector<std::pair<std::string, bool>> marks;
  std::vector<std::string> ship_models, loads, reads;
};

// Returns a copy, so a test may alter the specification before building a file from it. An unknown
// name is recorded as a failure, but the caller goes on with an empty ship.
testkit::DemoShip Demo(const std::string& name) {
  for (const testkit::DemoShip& d : testkit::demo_ships()) {
    if (d.catalogue.name == name) return d;
  }
  ADD_FAILURE() << "no demo ship " << name;
  return {};
}

// The Mesh page with the Ships page, which loads the ship the Mesh page makes
// a file for.
class MeshPageTest : public testing::PageTest {
 protected:
  // Only writes the game's files. The editor is opened by Start(), so a test can first replace a
  // mesh or ship file and have the pages meet the altered one.
  void SetUp() override { WriteGame(); }

  // The recorder is attached after the pages are open, so nothing they do while opening is
  // recorded. The ASSERT leaves only this function, not the test that called it, and the viewer
  // would then stay unattached.
  void Start() {
    PageTest::Start(&Editor::ships, &Editor::mesh);
    ASSERT_TRUE(dialogs_.seen().empty());
    editor().viewer = &viewer_;
  }
  // Asks for the widget's own hidden flag rather than isVisible(), which would also be false for a
  // shown group whose window or tab page is not on screen.
  bool Shown(const char* name) const { return !Find<QWidget>(name)->isHidden(); }
  // Picks a ship in ComboBox8 as the user does.
  void ChooseMesh(const std::string& name) { Choose("ComboBox8", name); }

  // Reads from disk, so comparing two results tells whether a file was written, whatever the lists
  // on the page show.
  testkit::Bytes Bytes(const std::string& relative) const {
    return testing::ReadFileBytes(GamePath(relative));
  }
  void WriteBytes(const std::string& relative, const testkit::Bytes& bytes) const {
    testing::WriteFileBytes(GamePath(relative), bytes);
  }

  RecordingViewer viewer_;
};

// Each line is the name and then X, Y and Z in hundredths of the mesh file's floats: 250 here is
// 2.5 in the file. The rows follow the order of the hardpoints in the mesh, so row 1 is also index
// 1 in the built layout.
const std::vector<std::string> kKestrelLines = {"gun_l (-380, 10, 20)",   "gun_r (380, 10, 20)",
                                                "gun_c (0, -70, 450)",    "msl_l (-220, -30, -150)",
                                                "msl_r (220, -30, -150)", "eng_l (-130, -20, -700)",
                                                "eng_r (130, -20, -700)"};
// Flames are numbered from 0 by their place in the ship file, and their positions use the same
// hundredths as the hardpoints.
const std::vector<std::string> kEmberFlames = {"Flame 0 (-70, 0, -520)", "Flame 1 (70, 0, -520)",
                                               "Flame 2 (0, 30, -460)"};

TEST_F(MeshPageTest, ThePageHoldsItsControls) {
  Start();
  EXPECT_EQ(Find<QLabel>("Label48")->text(), "&Meshfile:");
  EXPECT_EQ(Find<QLabel>("Label48")->buddy(), Find<QWidget>("ComboBox8"));
  EXPECT_NE(dynamic_cast<BadgeComboBox*>(Find<QComboBox>("ComboBox8")), nullptr);
  QLabel* label77 = Find<QLabel>("Label77");
  EXPECT_EQ(label77->text(), "No hardpoints for this ship!");
  EXPECT_TRUE(label77->font().bold());
  EXPECT_EQ(Find<QGroupBox>("GroupBox11")->title(), "Hardpoints");
  EXPECT_EQ(Find<QGroupBox>("GroupBox12")->title(), "Engine Flames");
  const std::pair<const char*, const char*> buttons[] = {{"Button17", "Change"},
                                                         {"Button16", "Save"},
                                                         {"Button15", "Change"},
                                                         {"Button18", "Save"},
                                                         {"Button19", "Make &new shipfile"}};
  for (const auto& [name, caption] : buttons) EXPECT_EQ(Find<QPushButton>(name)->text(), caption);
  const std::pair<const char*, const char*> edits[] = {
      {"Edit50", "Hardpoint X"}, {"Edit51", "Hardpoint Y"}, {"Edit52", "Hardpoint Z"},
      {"Edit53", "Flame X"},     {"Edit54", "Flame Y"},     {"Edit55", "Flame Z"}};
  for (const auto& [name, accessible] : edits) {
    EXPECT_EQ(Find<QLineEdit>(name)->accessibleName(), accessible);
  }
  // The keys of [mesh], sorted.
  QComboBox* combo = Find<QComboBox>("ComboBox8");
  ASSERT_EQ(combo->count(), 7);
  EXPECT_EQ(combo->itemText(0), "Ember Wisp");
  EXPECT_EQ(combo->itemText(6), "Varkan Raider");
  EXPECT_TRUE(host_.mesh_page_shown);
}

TEST_F(MeshPageTest, OpeningThePageLoadsTheChosenShipOrElseTheFirst) {
  Start();
  // With -1 no ship is chosen, so showing the page has to fall back to the first entry.
  Find<QComboBox>("ComboBox8")->setCurrentIndex(-1);
  ShowPage(*editor().mesh);
  EXPECT_EQ(Find<QComboBox>("ComboBox8")->currentText(), "Ember Wisp");
  EXPECT_EQ(Lines("ListBoxHards"),
            (std::vector<std::string>{"gun_l (-260, 10, 50)", "gun_r (260, 10, 50)",
                                      "msl_c (0, -60, 0)"}));
  EXPECT_EQ(Lines("ListBoxCones"), kEmberFlames);
  EXPECT_TRUE(Shown("GroupBox11") && Shown("GroupBox12"));
  EXPECT_FALSE(Shown("Label77"));

  // A ship without FORM "CONS" shows its hardpoints and no flames.
  Find<QComboBox>("ComboBox8")->setCurrentIndex(2);
  // Leaving for the Ships page and coming back makes the Mesh page load the ship that is now
  // current, this time keeping the choice instead of going to the first entry.
  ShowPage(*editor().ships);
  ShowPage(*editor().mesh);
  EXPECT_EQ(Lines("ListBoxHards"), kKestrelLines);
  EXPECT_TRUE(Lines("ListBoxCones").empty());
  EXPECT_TRUE(Shown("GroupBox11"));
  EXPECT_FALSE(Shown("GroupBox12"));
  // The viewer is closed: it is left alone.
  EXPECT_TRUE(viewer_.loads.empty());
  EXPECT_TRUE(viewer_.marks.empty());
}

TEST_F(MeshPageTest, ChangeShowsTheNewNumbersAndSaveWritesThemIntoTheMesh) {
  Start();
  viewer_.open = true;
  ChooseMesh("Kestrel");
  EXPECT_EQ(viewer_.loads, std::vector<std::string>{GamePath("mesh\\kestrel.iff")});
  // Taken before any edit, this is the baseline both for "nothing written yet" and for the exact
  // bytes expected after Save.
  const testkit::Bytes before = Bytes("mesh\\kestrel.iff");

  ClickRow("ListBoxHards", 1);
  EXPECT_EQ(Text("Edit50") + " " + Text("Edit51") + " " + Text("Edit52"), "380 10 20");
  // The `true` is clear_first: the mark of the earlier selection goes away, so one hardpoint at a
  // time is marked.
  EXPECT_EQ(viewer_.marks, (std::vector<std::pair<std::string, bool>>{{"gun_r", true}}));

  // A text that is no number changes nothing, not even the edits before it.
  SetText("Edit50", "250");
  SetText("Edit51", "1x");
  // Dialogs are announced before the click that raises them, because the scripted answer has to be
  // ready when the page asks.
  dialogs_.ExpectError("'1x' is not a valid integer value");
  Click("Button17");
  EXPECT_EQ(Lines("ListBoxHards")[1], "gun_r (380, 10, 20)");
  // Edit50 already held a valid 250, yet X is still 380. All three texts must be converted before
  // any of them is stored, or a bad Y would leave a half-changed position.
  EXPECT_EQ(editor().mesh->hardpoints().Entries[1].Position, (Coords{380, 10, 20}));

  // Only the bad text is replaced. Edit50 still holds 250 from before, so this one click changes X
  // and Y together.
  SetText("Edit51", "-5");
  Click("Button17");
  EXPECT_EQ(Lines("ListBoxHards")[1], "gun_r (250, -5, 20)");
  EXPECT_EQ(List("ListBoxHards")->currentRow(), 1);
  EXPECT_EQ(Bytes("mesh\\kestrel.iff"), before) << "nothing is written before Save";

  Click("Button16");
  testkit::Bytes expected = before;
  // Offset of the second hardpoint's chunk, gun_r, taken from building the same demo mesh again.
  // It is valid for the file on disk because Save keeps the layout.
  const std::int32_t chunk = testkit::build_mesh(Demo("Kestrel").mesh).layout.hard_chunks[1];
  // X lies 20 bytes and Y 36 bytes behind the start of the chunk: 250 / 100 = 2.5 and -5 / 100 =
  // -0.05. Comparing the whole file also proves that Z, the names and all other chunks kept their
  // bytes.
  testkit::set_f32(expected, chunk + 20, 2.5f);
  testkit::set_f32(expected, chunk + 36, -0.05f);
  EXPECT_EQ(Bytes("mesh\\kestrel.iff"), expected);
  // The open viewer is told once to read the hardpoints again, without loading the whole mesh
  // anew.
  EXPECT_EQ(viewer_.reads, std::vector<std::string>{GamePath("mesh\\kestrel.iff")});
  // Read again from the file, the line still selected.
  EXPECT_EQ(Lines("ListBoxHards")[1], "gun_r (250, -5, 20)");
  EXPECT_EQ(List("ListBoxHards")->currentRow(), 1);

  // Choosing the ship again asks; Discard drops what was changed and not saved.
  ClickRow("ListBoxHards", 0);
  SetText("Edit52", "999");
  Click("Button17");
  // The earlier Save cleared the pending changes, so this question comes from the 999 alone.
  dialogs_.ExpectSaveChanges("Save the changes to Kestrel?", SaveChoice::kDiscard);
  ChooseMesh("Kestrel");
  EXPECT_EQ(Lines("ListBoxHards")[0], kKestrelLines[0]);
  EXPECT_EQ(viewer_.loads.size(), 1u) << "the mesh shown is not loaded again";
}

TEST_F(MeshPageTest, FlamesChangeAndSaveBehindTheirNameFields) {
  Start();
  ChooseMesh("Ember Wisp");
  ClickRow("ListBoxCones", 2);
  EXPECT_EQ(Text("Edit53") + " " + Text("Edit54") + " " + Text("Edit55"), "0 30 -460");
  SetText("Edit53", "125");
  Click("Button15");
  EXPECT_EQ(Lines("ListBoxCones")[2], "Flame 2 (125, 30, -460)");
  const testkit::Bytes before = Bytes("Ships\\ember.iff");
  Click("Button18");
  // Flame 2 has a 10-byte name field (length 22): its X lies at the header + 18.
  testkit::Bytes expected = before;
  // The 8-byte chunk header and the 10-byte name field put X at 18, and 125 / 100 gives 1.25. A
  // writer assuming a fixed name length would hit the wrong bytes here.
  testkit::set_f32(expected, testkit::build_ship(Demo("Ember Wisp").ship).layout.cones[2] + 18,
                   1.25f);
  EXPECT_EQ(Bytes("Ships\\ember.iff"), expected);
  EXPECT_EQ(Lines("ListBoxCones")[2], "Flame 2 (125, 30, -460)");
  EXPECT_TRUE(viewer_.reads.empty()) << "flames are not part of the mesh";
}

TEST_F(MeshPageTest, AMeshWithoutHardpointsShowsNeitherHardpointsNorFlames) {
  testkit::MeshSpec mesh = Demo("Ember Wisp").mesh;
  // The order names the chunks to be written, and the one for hardpoints is left out, so the built
  // mesh has geometry but no hardpoints.
  mesh.order = {testkit::MeshItem::kVert, testkit::MeshItem::kVtnm, testkit::MeshItem::kFvrt,
                testkit::MeshItem::kFace, testkit::MeshItem::kRadi};
  WriteBytes("mesh\\ember.iff", testkit::build_mesh(mesh).bytes);
  Start();
  ChooseMesh("Ember Wisp");  // its ship file has flames
  EXPECT_TRUE(Shown("Label77"));
  EXPECT_FALSE(Shown("GroupBox11"));
  // The flames stay hidden although the ship file holds three: without hardpoints the page shows
  // only Label77.
  EXPECT_FALSE(Shown("GroupBox12"));
  ChooseMesh("Kestrel");
  EXPECT_FALSE(Shown("Label77"));
  EXPECT_TRUE(Shown("GroupBox11"));
}

TEST_F(MeshPageTest, AMissingMeshIsReportedAndLeavesTheListsEmpty) {
  Start();
  ChooseMesh("Ember Wisp");
  // Removed only after Ember Wisp was loaded, so the lists hold old lines that the failed load has
  // to clear.
  std::filesystem::remove(GamePath("mesh\\kestrel.iff"));
  viewer_.open = true;
  dialogs_.ExpectMessage("Couldn't find file " + GamePath("mesh\\kestrel.iff"));
  ChooseMesh("Kestrel");
  EXPECT_TRUE(Lines("ListBoxHards").empty());
  EXPECT_TRUE(Lines("ListBoxCones").empty());
  EXPECT_TRUE(viewer_.loads.empty());
  // Nothing left to save: the flames of the ship shown before are written
  // neither into its file nor into this ship's.
  const testkit::Bytes ember = Bytes("Ships\\ember.iff");
  const testkit::Bytes kestrel = Bytes("Ships\\kestrel.iff");
  // Save reports the missing mesh a second time.
  dialogs_.ExpectMessage("Couldn't find file " + GamePath("mesh\\kestrel.iff"));
  Click("Button18");
  EXPECT_EQ(Bytes("Ships\\ember.iff"), ember);
  EXPECT_EQ(Bytes("Ships\\kestrel.iff"), kestrel);
}

TEST_F(MeshPageTest, ATooShortFlameIsReportedAndTheFlamesBeforeItAreShown) {
  testkit::ShipSpec ship = Demo("Ember Wisp").ship;
  (*ship.flames)[1].name_field = 4;  // length 16
  const testkit::BuiltShip built = testkit::build_ship(ship);
  WriteBytes("Ships\\ember.iff", built.bytes);
  Start();
  dialogs_.ExpectMessage("Engine flame 1 of " + GamePath("Ships\\ember.iff") +
                         " (the CONE chunk at offset 0x" + HexOffset(built.layout.cones[1]) +
                         ") is too short to hold a position: its length is 16, at least 20 is "
                         "needed. It and the flames behind it are not shown and cannot be saved.");
  ChooseMesh("Ember Wisp");
  // Flame 2 is well formed but dropped too, since reading stops at the first flame that is too
  // short.
  EXPECT_EQ(Lines("ListBoxCones"), std::vector<std::string>{kEmberFlames[0]});
}

TEST_F(MeshPageTest, AMissingShipFileCanBeMadeFromTheTemplate) {
  Start();
  std::filesystem::remove(GamePath("Ships\\kestrel.iff"));
  // The Ships page shows Kestrel too, so its reload reads the new file.
  QComboBox* ships = Find<QComboBox>("ComboBox1");
  ships->setCurrentIndex(ships->findText("Kestrel"));
  const std::string question = "Couldn't find file " + GamePath("Ships\\kestrel.iff") +
                               ". Do you want ZKVEdit to create it?";
  // Answering no leaves the file missing, so the same question comes again at the next choice of
  // Kestrel.
  dialogs_.ExpectQuestion(question, false);
  ChooseMesh("Kestrel");
  EXPECT_EQ(Lines("ListBoxHards"), kKestrelLines);
  EXPECT_FALSE(Shown("GroupBox12"));
  EXPECT_FALSE(FileExists(GamePath("Ships\\kestrel.iff")));

  dialogs_.ExpectQuestion(question, true).ExpectPrompt(kFlamesPromptText, "2");
  const std::vector<std::string> names = {"gun_l", "gun_r", "gun_c", "msl_l",
                                          "msl_r", "eng_l", "eng_r"};
  // The questions come in two full rounds, guns for every hardpoint and then missiles for every
  // hardpoint. One merged loop would script them in the wrong order.
  for (const std::string& name : names) {
    dialogs_.ExpectQuestion(GunQuestion(name), name.starts_with("gun"));
  }
  for (const std::string& name : names) {
    dialogs_.ExpectQuestion(MissileQuestion(name), name.starts_with("msl"));
  }
  ChooseMesh("Kestrel");
  EXPECT_TRUE(dialogs_.Done());
  EXPECT_TRUE(Shown("GroupBox12"));
  // Both flames stand at the same place, as the number entered sets how many there are but not
  // where.
  EXPECT_EQ(Lines("ListBoxCones"),
            (std::vector<std::string>{"Flame 0 (0, -5, -350)", "Flame 1 (0, -5, -350)"}));

  // The Ships page loaded the new file with the chosen mounts.
  const ShipRecord& loaded = editor().ship;
  EXPECT_EQ(loaded.CurrentShipFile, "kestrel.iff");
  EXPECT_EQ(loaded.MeshName, "kestrel");
  ASSERT_EQ(loaded.GunMounts.size(), 3u);
  EXPECT_EQ(loaded.GunMounts[2].HardpointName, "gun_c");
  EXPECT_EQ(loaded.MissileHardpointNames, (std::vector<std::string>{"msl_l", "msl_r"}));
  EXPECT_EQ(loaded.MissileMounts.size(), 2u);
  EXPECT_EQ(viewer_.ship_models.back(), GamePath("mesh\\kestrel.iff"));
}

TEST_F(MeshPageTest, MakeNewShipfileAsksFirstAndARefusedBuildKeepsTheOldFile) {
  Start();
  ChooseMesh("Ember Wisp");
  const testkit::Bytes ember = Bytes("Ships\\ember.iff");
  // No: nothing changes, and the Ships page reloads its ship.
  const std::size_t reloads = viewer_.ship_models.size();
  dialogs_.ExpectQuestion(kNewShipQuestion, false);
  Click("Button19");
  EXPECT_EQ(Bytes("Ships\\ember.iff"), ember);
  EXPECT_EQ(viewer_.ship_models.size(), reloads + 1);

  // A number of flames that does not fit: refused, the old file stays.
  dialogs_.ExpectQuestion(kNewShipQuestion, true)
      .ExpectPrompt(kFlamesPromptText, "12")
      .ExpectMessage("\"12\" is not a number of engine flames from 0 to 8. No ship file was made.");
  Click("Button19");
  EXPECT_EQ(Bytes("Ships\\ember.iff"), ember);
  EXPECT_EQ(Lines("ListBoxCones"), kEmberFlames);

  // No flames and no mounts: the page shows no flame group then.
  dialogs_.ExpectQuestion(kNewShipQuestion, true).ExpectPrompt(kFlamesPromptText, "0");
  // Every hardpoint is offered as a gun mount whatever its name, so msl_c is asked about here as
  // well.
  for (const char* name : {"gun_l", "gun_r", "msl_c"})
    dialogs_.ExpectQuestion(GunQuestion(name), false);
  for (const char* name : {"gun_l", "gun_r", "msl_c"}) {
    dialogs_.ExpectQuestion(MissileQuestion(name), false);
  }
  Click("Button19");
  EXPECT_TRUE(dialogs_.Done());
  EXPECT_FALSE(Shown("GroupBox12"));
  EXPECT_EQ(Lines("ListBoxHards").size(), 3u);
  // Read from disk rather than from the page, to prove what the file itself holds.
  const LoadedShip rebuilt = ReadShipFile(GamePath("Ships\\ember.iff"));
  EXPECT_EQ(rebuilt.ship.MeshName, "ember");
  EXPECT_TRUE(rebuilt.ship.GunMounts.empty());
  EXPECT_EQ(viewer_.ship_models.size(), reloads + 3);
}

TEST_F(MeshPageTest, AShipTheCatalogueNoLongerNamesGetsNoFileMade) {
  Start();
  // Removed from [ships]; its [mesh] entry stays and the Mesh page lists it.
  session()->info.DeleteKey("ships", "Kestrel");
  dialogs_.ExpectMessage("Couldn't find file for Kestrel");
  ChooseMesh("Kestrel");
  EXPECT_EQ(Lines("ListBoxHards"), kKestrelLines);
  EXPECT_FALSE(Shown("GroupBox12"));
  // Sorted because a directory iterator gives its entries in no particular order, and two listings
  // are compared.
  const auto folder = [this] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path() / "Ships")) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = folder();
  dialogs_.ExpectMessage("Couldn't find file for Kestrel");
  Click("Button19");
  EXPECT_EQ(folder(), before);
}

}  // namespace
}  // namespace zkv
