// The catalogue in the running editor: the questions of start-up, the ship
// chosen through the switch table, Ctrl+D, Ctrl+K, Ctrl+I and Ctrl+B,
// "Add ship..." and "/addship".
#include <QPushButton>
#include <filesystem>

#include "gamefile/file_access.h"
#include "ships/catalogue.h"
#include "ships_window_fixture.h"
#include "testkit/files.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;
// The program's own texts, spelled out so that a changed text fails here.
constexpr const char* kAlignmentPromptText =
    "Alignment: (0 = Velmari, 1 = Skarn, 2 = Alien, 3 = ?)";
// This is the head of the question alone; ListQuestion puts the list after it. New ships are
// listed by file name, as they have no other name yet.
constexpr const char* kNewShipsQuestionText =
    "The following new ships have been found, do you wish to add them to ZKVEdit's ship list?";
// Deleted ships are listed by their catalogue name, such as "Tarn Gunboat", and not by the file
// that is missing.
constexpr const char* kDeletedShipsQuestionText =
    "The following ships have been deleted, do you wish to remove them from ZKVEdit's ship list?";

using testing::ShipsWindowTest;

// One ship file is added and one removed behind the editor's back. The dialogs have to be scripted
// before Start, because the questions come while the window is being created: first the new ship
// with its name and alignment, then the deleted one.
TEST_F(ShipsWindowTest, StartUpReconcilesTheCatalogueBeforeTheListsAreFilled) {
  WriteGame();
  // The file is Wasp.iff on disk, while the question and the prompt show wasp.iff.
  testkit::write_file(dir_.path() / "Ships" / "Wasp.iff", testkit::build_ship({}).bytes);
  DeleteFileIfExists(ShipPath("tarn.iff"));
  dialogs_.ExpectQuestion(ListQuestion(kNewShipsQuestionText, {"wasp.iff"}), true)
      .ExpectPrompt("Please input a name for the ship \"wasp.iff\"", "Wasp")
      .ExpectPrompt(kAlignmentPromptText, "1")
      .ExpectQuestion(ListQuestion(kDeletedShipsQuestionText, {"Tarn Gunboat"}), true);
  Start();
  EXPECT_TRUE(dialogs_.Done());
  const std::vector<std::string> ships = Items("ComboBox1");
  // Wasp is already in the sorted list and Tarn Gunboat is gone, so the list was filled after the
  // questions had been answered.
  EXPECT_EQ(ships,
            (std::vector<std::string>{"Ember Wisp", "Halden Freighter", "Kestrel", "Marrow Lancer",
                                      "Sorrow Drone", "Varkan Raider", "Wasp"}));
  // A new ship gets a switch entry that maps it to itself.
  EXPECT_EQ(form_->session()->switches.ReadString("swships", "Wasp", ""), "Wasp");
  EXPECT_FALSE(form_->session()->switches.ValueExists("swships", "Tarn Gunboat"));
  EXPECT_EQ(Items("ComboBox2").front(), "Ion Pulse");  // weapons in file order
  EXPECT_EQ(Combo("ComboBox1")->currentIndex(), 0);
  EXPECT_EQ(form_->editor().ship.CurrentShipName, "Ember Wisp");  // loaded at start-up
  // The first window is destroyed before the second is built on the same folder. No dialog is
  // scripted for the second start, since the answers were stored by the first.
  form_.reset();
  Start();  // nothing new is found, nothing is missing any more
}

// The switch table says whose data stands behind a listed ship. With the two entries swapped,
// choosing Kestrel loads Varkan Raider, and the keys must act on the loaded ship and not on the
// name chosen in the list.
TEST_F(ShipsWindowTest, SwappedEntryMapsToTheOtherShipForEveryKey) {
  WriteGame();
  Start();
  IniFile& switches = form_->session()->switches;
  switches.WriteString("swships", "Kestrel", "Varkan Raider");
  switches.WriteString("swships", "Varkan Raider", "Kestrel");
  ChooseShip("Kestrel");
  EXPECT_EQ(form_->editor().ship.CurrentShipName, "Varkan Raider");
  EXPECT_EQ(Lines("ListBox1").back(), "Turret: Flak Repeater");  // Varkan's file
  dialogs_.ExpectMessage("varkan.iff").ExpectMessage("varkan");
  PressCtrl(Qt::Key_I);
  PressCtrl(Qt::Key_B);

  // Answering no must leave the catalogue as it was; the same key is then pressed again and
  // answered with yes.
  dialogs_.ExpectQuestion("Do you want to remove the ship \"Varkan Raider\"?", false);
  PressCtrl(Qt::Key_D);
  EXPECT_TRUE(form_->session()->info.ValueExists("ships", "Varkan Raider"));

  dialogs_.ExpectQuestion("Do you want to remove the ship \"Varkan Raider\"?", true);
  PressCtrl(Qt::Key_D);
  EXPECT_FALSE(form_->session()->info.ValueExists("ships", "Varkan Raider"));
  EXPECT_FALSE(switches.ValueExists("swships", "Varkan Raider"));
  // Removal takes the ship and switch entries but leaves the mesh entry.
  EXPECT_TRUE(form_->session()->info.ValueExists("mesh", "Varkan Raider"));
  const auto ships = Items("ComboBox1");
  EXPECT_EQ(std::count(ships.begin(), ships.end(), "Varkan Raider"), 0);
  // The chosen ship no longer exists after the removal, so the page falls back to the first one in
  // the list and loads it.
  EXPECT_EQ(Combo("ComboBox1")->currentIndex(), 0);
  EXPECT_EQ(form_->editor().ship.CurrentShipName, "Ember Wisp");
  EXPECT_TRUE(FileExists(ShipPath("varkan.iff")));  // Ctrl+D keeps the file
}

// Unlike Ctrl+D, this key takes the ship file as well, so its question has to name the full path.
TEST_F(ShipsWindowTest, CtrlKAlsoDeletesTheShipFile) {
  WriteGame();
  Start();
  ChooseShip("Marrow Lancer");
  // The question names the file that goes, as it lies on the disk.
  dialogs_.ExpectQuestion(
      "Do you want to remove the ship \"Marrow Lancer\"?\nIts ship file " +
          (fs::path(dir_.str()) / "Ships" / "marrow.iff").make_preferred().string() +
          " will be deleted.",
      true);
  PressCtrl(Qt::Key_K);
  EXPECT_FALSE(FileExists(ShipPath("marrow.iff")));
  EXPECT_FALSE(form_->session()->info.ValueExists("ships", "Marrow Lancer"));
  EXPECT_EQ(form_->editor().ship.CurrentShipName, "Ember Wisp");
  // Ember Wisp becomes the loaded ship once Marrow Lancer is gone, so this makes sure that the
  // deletion did not hit the file of the ship loaded afterwards.
  EXPECT_TRUE(FileExists(ShipPath("ember.iff")));
}

// The chosen file lies outside the game folder, yet the catalogue gets "Ghost.iff" without a path.
// Cancelling the alignment prompt does not cancel the ship: it is entered with alignment 0.
TEST_F(ShipsWindowTest, AddShipEntersTheBareNameAndStartsTheListsAgain) {
  WriteGame();
  testing::TempDir elsewhere;
  testkit::write_file(elsewhere.path() / "Ghost.iff", testkit::build_ship({}).bytes);
  Start();
  ChooseShip("Kestrel");
  dialogs_.ExpectOpenFile("Select File", elsewhere / "Ghost.iff")
      .ExpectPrompt("Please input a name for the ship \"Ghost.iff\"", "Ghost")
      .ExpectPromptCancel(kAlignmentPromptText);
  Click("Button22");
  FileDialogOptions options;
  // Looks up the options the file dialog was opened with; one such dialog has been shown so far.
  for (const auto& seen : dialogs_.seen()) {
    if (seen.kind == testing::ScriptedDialogs::Kind::kOpenFile) options = seen.options;
  }
  EXPECT_EQ(options.folder, GameDir(dir_.str()).Path("Ships\\"));
  ASSERT_EQ(options.filters.size(), 2u);
  EXPECT_EQ(options.filters[0].label, "Ship File (*.iff)");
  EXPECT_EQ(options.filters[1].pattern, "*.*");
  EXPECT_TRUE(options.must_exist);
  EXPECT_EQ(form_->session()->info.ReadString("ships", "Ghost", ""), "Ghost.iff");
  EXPECT_EQ(form_->session()->info.ReadString("align", "Ghost", ""), "0");
  // Kept for the cancelled dialog at the end, which must leave the same list behind.
  const auto ships = Items("ComboBox1");
  EXPECT_EQ(std::count(ships.begin(), ships.end(), "Ghost"), 1);
  EXPECT_EQ(Combo("ComboBox1")->currentIndex(), 0);
  EXPECT_EQ(form_->editor().ship.CurrentShipName, "Ember Wisp");  // the page shows its choice

  // A cancelled dialog adds nothing.
  dialogs_.ExpectOpenFile("Select File", std::nullopt);
  Click("Button22");
  EXPECT_EQ(Items("ComboBox1"), ships);
}

// The switch is given in capitals here and in small letters in the refusal test below, and works
// both ways. FormCreate reports kQuit, and the session can still be read afterwards. No alignment
// is asked for, so none is entered.
TEST_F(ShipsWindowTest, AddShipSwitchEntersTheShipAndEnds) {
  WriteGame();
  Start({"/ADDSHIP", "Wasp", "wasp.iff", "waspmesh.iff"}, TForm1::StartOutcome::kQuit);
  IniFile& info = form_->session()->info;
  EXPECT_EQ(info.ReadString("ships", "Wasp", ""), "wasp.iff");
  EXPECT_EQ(info.ReadString("mesh", "Wasp", ""), "waspmesh.iff");
  EXPECT_FALSE(info.ValueExists("align", "Wasp"));
  EXPECT_EQ(form_->session()->switches.ReadString("swships", "Wasp", ""), "Wasp");
}

// A typed name the settings file cannot hold is reported and enters nothing;
// so is one given to "/addship".
TEST_F(ShipsWindowTest, AddShipRefusesANameTheSettingsCannotHold) {
  // The name and the alignment are both asked for before the name is refused, so both prompts are
  // scripted ahead of the error. Comparing the bytes of uxinfo.dat shows that no part of the ship
  // was entered.
  WriteGame();
  testing::TempDir elsewhere;
  testkit::write_file(elsewhere.path() / "ghost.iff", testkit::build_ship({}).bytes);
  Start();
  const std::string info = (dir_.path() / "uxinfo.dat").string();
  const Bytes before = testkit::read_file(info);
  const auto ships = Items("ComboBox1");
  dialogs_.ExpectOpenFile("Select File", elsewhere / "ghost.iff")
      .ExpectPrompt("Please input a name for the ship \"ghost.iff\"", "Ghost=Ship")
      .ExpectPrompt(kAlignmentPromptText, "2")
      .ExpectError("The ship name \"Ghost=Ship\" cannot contain \"=\". Nothing was added.");
  QTest::mouseClick(Find<QPushButton>("Button22"), Qt::LeftButton);
  EXPECT_EQ(testkit::read_file(info), before);
  EXPECT_EQ(Items("ComboBox1"), ships);
}

TEST_F(ShipsWindowTest, AddShipSwitchRefusesANameTheSettingsCannotHold) {
  WriteGame();
  const std::string info = (dir_.path() / "uxinfo.dat").string();
  const Bytes before = testkit::read_file(info);
  CommandLine line;
  line.executable = "zkvedit";
  line.arguments = {"/addship", ";Wasp", "wasp.iff", "waspmesh.iff"};
  form_ = std::make_unique<TForm1>(GameDir(dir_.str()), line, dialogs_, launcher_);
  dialogs_.AllowUnscriptedMessages(true);
  dialogs_.ExpectError("The ship name \";Wasp\" cannot start with \";\". Nothing was added.");
  // A refused name is shown as an error and then ends the program with the same outcome as a
  // successful "/addship".
  EXPECT_EQ(form_->FormCreate(), TForm1::StartOutcome::kQuit);
  EXPECT_EQ(testkit::read_file(info), before);
  // The table may not exist yet, so the file is looked for first and the entry is read only if it
  // is there. Either a missing file or a missing entry passes.
  EXPECT_FALSE(FileExists((dir_.path() / "Ships" / "switch.dat").string()) &&
               form_->session()->switches.ValueExists("swships", ";Wasp"));
}

}  // namespace
}  // namespace zkv
