// The Ships page's exchange and defaults files on the demo game: the defaults
// file of the first load, "&Export...", "&Import..." and "&Restore Defaults",
// and that a rejected export or import changes nothing.
#include <QCheckBox>
#include <QPushButton>
#include <filesystem>
#include <map>

#include "gamefile/file_access.h"
#include "gamefile/ini_file.h"
#include "ships/ship_exchange.h"
#include "ships_page_fixture.h"
#include "testkit/files.h"

namespace zkv {
namespace {

// The program's own texts, spelled out so that a changed text fails here.
constexpr const char* kNoDefaultFileMessageText = "No default file found!";

using testing::ReadFileText;
using testing::WriteFileText;

constexpr const char* kValueEdits[] = {
    "Edit1",  "Edit2",  "Edit15", "Edit4",  "Edit3",  "Edit6",  "Edit26", "Edit7",  "Edit5",
    "Edit8",  "Edit25", "Edit27", "Edit10", "Edit11", "Edit12", "Edit13", "Edit17", "Edit16",
    "Edit20", "Edit21", "Edit22", "Edit18", "Edit19", "Edit23", "Edit24", "Edit14", "Edit29"};

class ShipExchangePageTest : public testing::ShipsPageTest {
 protected:
  bool Checked(const char* box) { return Find<QCheckBox>(box)->isChecked(); }

  // The texts of every value edit and the autoslide box.
  std::map<std::string, std::string> PageTexts() {
    std::map<std::string, std::string> texts;
    for (const char* name : kValueEdits) texts[name] = Edit(name)->text().toStdString();
    texts["CheckBox1"] = Checked("CheckBox1") ? "1" : "0";
    return texts;
  }

  // A path in the Ships folder spelt exactly as given (ShipPath finds existing
  // files in any spelling).
  std::string Spelt(const std::string& name) const { return dir_ / ("Ships/" + name); }

  void Import(const std::string& path) {
    dialogs_.ExpectOpenFile("Import Ship", path);
    Click("Button5");
  }
};

TEST_F(ShipExchangePageTest, DefaultsFileIsWrittenAtTheFirstLoadAndLeftAloneLater) {
  WriteGame();
  Start();
  EXPECT_TRUE(FileExists(ShipPath("ember.def")));  // the ship start-up loads
  EXPECT_FALSE(FileExists(ShipPath("kestrel.def")));
  ChooseShip("Kestrel");
  const testkit::ShipSpec s = Demo("Kestrel").ship;
  IniFile defaults(ShipPath("kestrel.def"));
  const std::pair<const char*, std::int32_t> keys[] = {
      {"speedmax", static_cast<std::int32_t>(s.speed_max)},
      {"hp", static_cast<std::int32_t>(*s.hit_points)},
      {"autoslide", 1},
      {"booster", 1},
      {"gun3", 2},  // Mass Driver
      {"gunammo3", 300},
      {"miss2", 0},  // Dart
      {"missammo2", 6},
      {"decoys", 8},
      {"mass", static_cast<std::int32_t>(s.mass)}};
  for (const auto& [key, value] : keys)
    EXPECT_EQ(defaults.ReadInteger("Ship", key, -1), value) << key;
  EXPECT_FALSE(defaults.ValueExists("Ship", "gun4"));
  EXPECT_FALSE(defaults.ValueExists("Ship", "turret1"));

  // A saved change reloads the ship; its defaults stay the first loaded state.
  const std::string first = ReadFileText(ShipPath("kestrel.def"));
  SetText("Edit27", "999");
  Click("Button2");
  EXPECT_EQ(Edit("Edit27")->text(), "999");
  EXPECT_EQ(ReadFileText(ShipPath("kestrel.def")), first);

  DeleteFileIfExists(ShipPath("kestrel.def"));
  ChooseShip("Kestrel");
  EXPECT_EQ(IniFile(ShipPath("kestrel.def")).ReadInteger("Ship", "hp", -1), 999);
}

TEST_F(ShipExchangePageTest, ExportWritesTheChosenNameInLowerCaseAndAsksBeforeReplacing) {
  WriteGame();
  Start();
  ChooseShip("Kestrel");
  dialogs_.ExpectSaveFile("Export Ship", Spelt("MyKestrel.ZKS"));
  Click("Button6");
  const FileDialogOptions& options = dialogs_.seen().back().options;
  EXPECT_EQ(options.folder, ShipPath(""));
  ASSERT_EQ(options.filters.size(), 1u);
  EXPECT_EQ(options.filters[0].label, "Zelkar Ship (*.zks)");
  EXPECT_EQ(options.default_suffix, "zks");
  EXPECT_TRUE(options.confirm_overwrite);
  EXPECT_FALSE(FileExists(Spelt("MyKestrel.ZKS")));
  ASSERT_TRUE(FileExists(ShipPath("mykestrel.zks")));
  const std::string exported = ReadFileText(ShipPath("mykestrel.zks"));
  EXPECT_EQ(IniFile(ShipPath("mykestrel.zks")).ReadInteger("Ship", "hp", -1), 380);

  // Another spelling of an existing file: the dialog did not ask, so the page does.
  SetText("Edit27", "1");
  dialogs_.ExpectSaveFile("Export Ship", Spelt("MYKESTREL.zks"))
      .ExpectQuestion("mykestrel.zks already exists.\nDo you want to replace it?", false);
  Click("Button6");
  EXPECT_EQ(ReadFileText(ShipPath("mykestrel.zks")), exported);
  dialogs_.ExpectSaveFile("Export Ship", Spelt("MYKESTREL.zks"))
      .ExpectQuestion("mykestrel.zks already exists.\nDo you want to replace it?", true);
  Click("Button6");
  EXPECT_EQ(IniFile(ShipPath("mykestrel.zks")).ReadInteger("Ship", "hp", -1), 1);

  dialogs_.ExpectSaveFile("Export Ship", std::nullopt);  // cancelled: nothing happens
  Click("Button6");
}

TEST_F(ShipExchangePageTest, ImportOfOnlyHitpointsRebuildsTheListsAndUnchecksTheBooster) {
  WriteGame();
  Start();
  const std::string path = dir_ / "hp.zks";
  WriteFileText(path, "[Ship]\r\nhp=500\r\n");
  struct Case {
    const char* ship;
    std::vector<std::string> guns;
    std::vector<std::string> missiles;
  };
  const Case cases[] = {
      // The gun turret becomes gun 0; the missile turret keeps its missile.
      {"Varkan Raider",
       {"Plasma Lance", "Plasma Lance", "Turret: Ion Pulse"},
       {"Lancet FF * 3", "Warden DF * 2", "Turret: Dart"}},
      // Only gun 11 shows its ammunition after an import.
      {"Tarn Gunboat",
       {"Ripper Cannon", "Ripper Cannon", "Tachyon Bolt", "Tachyon Bolt", "Swarm Gatling * 500",
        "Swarm Gatling * 500"},
       {"Spindle Mine * 6", "Hydra Cluster * 2", "Ghost Decoy * 3"}},
      {"Kestrel", {"Ion Pulse", "Ion Pulse", "Mass Driver"}, {"Hornet IR * 4", "Dart * 6"}},
  };
  std::string imported;  // the ship whose import is not saved
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ship);
    if (!imported.empty()) {
      dialogs_.ExpectSaveChanges("Save the changes to " + imported + "?", SaveChoice::kDiscard);
    }
    ChooseShip(c.ship);
    imported = c.ship;
    std::map<std::string, std::string> expected = PageTexts();
    expected["Edit27"] = "500";
    Import(path);
    EXPECT_EQ(PageTexts(), expected);
    EXPECT_FALSE(Checked("CheckBox2"));
    EXPECT_FALSE(editor().ship.BoosterWanted);
    EXPECT_FALSE(Find<QPushButton>("Button11")->isEnabled());
    EXPECT_EQ(Lines("ListBox1"), c.guns);
    EXPECT_EQ(Lines("ListBox2"), c.missiles);
    EXPECT_EQ(List("ListBox1")->currentRow(), -1);
    EXPECT_EQ(List("ListBox2")->currentRow(), -1);
  }
  // Saved, the import reaches the file: Kestrel loses its booster and has 500 hitpoints.
  const std::size_t size = testkit::read_file(ShipPath("kestrel.iff")).size();
  Click("Button2");
  EXPECT_EQ(testkit::read_file(ShipPath("kestrel.iff")).size(), size - 114);
  EXPECT_EQ(Edit("Edit27")->text(), "500");
  EXPECT_FALSE(Checked("CheckBox2"));
  EXPECT_EQ(Lines("ListBox1"),
            (std::vector<std::string>{"Ion Pulse", "Ion Pulse", "Mass Driver * 300"}));
}

TEST_F(ShipExchangePageTest, AnotherShipsFileIsImportedUpToThisShipsMounts) {
  WriteGame();
  Start();
  ChooseShip("Kestrel");
  const std::map<std::string, std::string> kestrel = PageTexts();
  dialogs_.ExpectSaveFile("Export Ship", ShipPath("kest.zks"));
  Click("Button6");
  // A file found under another spelling is read as chosen.
  std::filesystem::rename(ShipPath("kest.zks"), Spelt("Kest Copy.ZKS"));

  ChooseShip("Ember Wisp");  // two gun mounts, one missile mount, no booster
  Import(Spelt("Kest Copy.ZKS"));
  const FileDialogOptions& options = dialogs_.seen().back().options;
  EXPECT_TRUE(options.must_exist);
  EXPECT_EQ(options.folder, ShipPath(""));
  EXPECT_EQ(PageTexts(), kestrel);
  EXPECT_TRUE(Checked("CheckBox2"));
  EXPECT_TRUE(editor().ship.BoosterWanted);
  EXPECT_TRUE(Find<QPushButton>("Button11")->isEnabled());
  EXPECT_EQ(Lines("ListBox1"), (std::vector<std::string>{"Ion Pulse", "Ion Pulse"}));
  EXPECT_EQ(Lines("ListBox2"), std::vector<std::string>{"Hornet IR * 4"});
  EXPECT_EQ(editor().ship.MissileMounts.size(), 1u);

  dialogs_.ExpectOpenFile("Import Ship", std::nullopt);  // cancelled: nothing happens
  Click("Button5");
  EXPECT_EQ(PageTexts(), kestrel);
}

TEST_F(ShipExchangePageTest, RejectedImportOrExportChangesNothing) {
  WriteGame();
  Start();
  ChooseShip("Kestrel");
  const std::map<std::string, std::string> before = PageTexts();
  const std::vector<std::string> lines = Lines("ListBox1");

  const std::string bad = dir_ / "bad.zks";
  WriteFileText(bad, "[Ship]\r\nhp=1\r\ngun1=4\r\ngun2=300\r\nbooster=0\r\n");
  dialogs_.ExpectOpenFile("Import Ship", bad).ExpectError("Range check error");
  Click("Button5");
  EXPECT_EQ(PageTexts(), before);
  EXPECT_EQ(Lines("ListBox1"), lines);
  EXPECT_EQ(editor().ship.GunMounts[0].GunType, 0);
  EXPECT_TRUE(Checked("CheckBox2"));

  const std::string kept = ShipPath("keep.zks");
  WriteFileText(kept, "[Ship]\r\nhp=7\r\n");
  SetText("Edit22", "1x");  // pasted text is not filtered
  dialogs_.ExpectSaveFile("Export Ship", kept).ExpectError("'1x' is not a valid integer value");
  Click("Button6");
  EXPECT_EQ(ReadFileText(kept), "[Ship]\r\nhp=7\r\n");
}

TEST_F(ShipExchangePageTest, RestoreDefaultsReadsTheDefaultsOfTheChoosersEntry) {
  WriteGame();
  Start();
  ChooseShip("Kestrel");
  SetText("Edit27", "1");
  ClickRow("ListBox1", 0);
  Choose("ComboBox2", "Void Lance");
  ASSERT_EQ(Lines("ListBox1")[0], "Void Lance");
  Click("Button9");
  EXPECT_EQ(Edit("Edit27")->text(), "380");
  EXPECT_EQ(Lines("ListBox1"), (std::vector<std::string>{"Ion Pulse", "Ion Pulse", "Mass Driver"}));

  // Without the file: a message, and the page stays as it is.
  DeleteFileIfExists(ShipPath("kestrel.def"));
  SetText("Edit27", "1");
  dialogs_.ExpectMessage(kNoDefaultFileMessageText);
  Click("Button9");
  EXPECT_EQ(Edit("Edit27")->text(), "1");

  // After a swap the entry "Kestrel" shows Ember Wisp's ship, but its defaults are Kestrel's.
  dialogs_.ExpectSaveChanges("Save the changes to Kestrel?", SaveChoice::kDiscard);
  ChooseShip("Kestrel");  // writes kestrel.def again
  session()->switches.WriteString("swships", "Kestrel", "Ember Wisp");
  session()->switches.WriteString("swships", "Ember Wisp", "Kestrel");
  ChooseShip("Kestrel");
  ASSERT_EQ(Edit("Edit27")->text(), "290");  // Ember Wisp
  Click("Button9");
  EXPECT_EQ(Edit("Edit27")->text(), "380");
}

}  // namespace
}  // namespace zkv
