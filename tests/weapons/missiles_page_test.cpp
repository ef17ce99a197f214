/*
 * Drives the Missiles page on the demo game and compares its controls with the table
 * Game\missile.iff and the recorded defaults. It follows the pattern of the gun tests: write the
 * game, start, choose a missile, change controls, save with Button8, then compare the whole file.
 * Beyond the plain fields it covers what only missiles have: twelve flag boxes, and a split-up
 * group whose chooser ComboBox7 holds the number of the missile spawned. Two small helpers read
 * the flags and find that group.
 */
#include "weapons/missiles_page.h"

#include <QGroupBox>
#include <QTest>
#include <functional>

#include "gamefile/ini_file.h"
#include "support/fake_wine.h"
#include "testkit/demo_content.h"
#include "testkit/files.h"
#include "testkit/missile_table.h"
#include "weapon_page_fixture.h"

namespace zkv {
namespace {

namespace tk = testkit;

using MissilesPageTest = WeaponPageTest;

constexpr int kHydraCluster = 5;  // splits into 4 Hydra Shards (6) every 0.75 s; flags 0x801

// The position in the list is the missile number, so expected[1] is the missile that ComboBox5
// shows at index 1.
std::vector<tk::MissileRecordSpec> DemoMissileSpecs() {
  std::vector<tk::MissileRecordSpec> specs;
  for (const tk::DemoMissile& m : tk::demo_missiles()) specs.push_back(m.record);
  return specs;
}

// Returns the numbers of the ticked boxes in rising order, so a test can compare them with a plain
// list. Flag k stands for bit 12 - k: Flag1 is 0x800 and Flag12 is 0x001.
std::vector<int> CheckedFlags(const WeaponPageTest& t) {
  std::vector<int> checked;
  for (int k = 1; k <= 12; ++k) {
    if (t.CheckBox(("Flag" + std::to_string(k)).c_str())->isChecked()) checked.push_back(k);
  }
  return checked;
}

QGroupBox* GroupBox9(const WeaponPageTest& t) {
  return t.PageHolder()->findChild<QGroupBox*>("GroupBox9");
}

TEST_F(MissilesPageTest, SplitUpGroupFollowsTheSpawnCount) {
  WriteGame();
  Start();
  EXPECT_FALSE(CheckBox("CheckBox3")->isChecked());  // Dart does not split
  EXPECT_TRUE(GroupBox9(*this)->isHidden());

  Choose("ComboBox5", kHydraCluster);
  EXPECT_TRUE(CheckBox("CheckBox3")->isChecked());
  EXPECT_FALSE(GroupBox9(*this)->isHidden());
  EXPECT_EQ(Text("Edit49"), "4");
  EXPECT_EQ(Text("Edit48"), "750");
  // The chooser lists missiles by number, so the stored spawn number 6 is also the index.
  EXPECT_EQ(Combo("ComboBox7")->currentIndex(), 6);
  // 0x801 is 0x800 plus 0x001, which gives the first and the last box.
  EXPECT_EQ(CheckedFlags(*this), (std::vector<int>{1, 12}));

  // Unchecking only hides the group: the stored count stays.
  QTest::mouseClick(CheckBox("CheckBox3"), Qt::LeftButton);
  EXPECT_TRUE(GroupBox9(*this)->isHidden());
  // The save takes the count from Edit49, not from the check box. That is why the file stays the
  // same and the reload ticks the box again.
  const tk::Bytes before = FileBytes("Game\\missile.iff");
  Click("Button8");
  EXPECT_EQ(FileBytes("Game\\missile.iff"), before);
  EXPECT_TRUE(CheckBox("CheckBox3")->isChecked());  // reloaded: it still splits
}

TEST_F(MissilesPageTest, SaveWritesEveryControlIntoItsField) {
  WriteGame();
  Start();
  Choose("ComboBox5", 1);  // Hornet IR
  const std::pair<const char*, const char*> typed[] = {
      {"Edit57", "2999"}, {"Edit42", "1250"}, {"Edit37", "101"}, {"Edit38", "2500"},
      {"Edit39", "303"},  {"Edit36", "55"},   {"Edit35", "44"},  {"Edit40", "606"},
      {"Edit41", "808"},  {"Edit46", "9"},    {"Edit43", "750"}, {"Edit47", "35"},
      {"Edit48", "500"},  {"Edit49", "3"},
  };
  for (const auto& [edit, text] : typed) SetText(edit, text);
  // Ticks 5 and 10 and clears the rest, so boxes that were set before are tested for clearing as
  // well.
  for (int k = 1; k <= 12; ++k)
    CheckBox(("Flag" + std::to_string(k)).c_str())->setChecked(k % 5 == 0);
  Combo("ComboBox7")->setCurrentIndex(8);
  Click("Button8");

  std::vector<tk::MissileRecordSpec> expected = DemoMissileSpecs();
  tk::MissileRecordSpec& m = expected[1];
  m.name = 2999;
  m.lock_time = 1.25f;
  m.speed = 101;
  m.duration = 2.5f;
  m.range = 303;
  m.y = 55;
  m.p = 44;
  m.acceleration = 606;
  m.damage = 808;
  m.spin_rate = 9;
  m.delay = 0.75f;
  // Spoof is typed in percent: 35 becomes 0.35. The scaling is done in long double and narrowed
  // once, so that the bytes match what the page stores.
  m.spoof = static_cast<float>(35 * 0.01L);
  m.spawn_delay = 0.5f;
  m.spawn_count = 3;
  m.spawn_missile = 8;
  // By the rule bit 12 - k, Flag5 is bit 7 (0x080) and Flag10 is bit 2 (0x004).
  m.flags = 0x080 | 0x004;  // Flag5 and Flag10
  // Compares the whole file, so a write into a neighbouring record or a wrong field would fail
  // here.
  EXPECT_EQ(FileBytes("Game\\missile.iff"), tk::build_missile_table(expected).bytes);
  for (const auto& [edit, text] : typed) EXPECT_EQ(Text(edit), text) << edit;
  EXPECT_EQ(CheckedFlags(*this), (std::vector<int>{5, 10}));
}

TEST_F(MissilesPageTest, ARejectedSaveLeavesTheTableIdentical) {
  WriteGame();
  Start();
  const tk::Bytes before = FileBytes("Game\\missile.iff");
  struct Case {
    const char* what;
    // A function rather than a control and a text, because the last case empties a chooser instead
    // of typing.
    std::function<void(MissilesPageTest&)> change;
    const char* error;
  };
  const Case cases[] = {
      {"split-up count 300", [](MissilesPageTest& t) { t.SetText("Edit49", "300"); },
       "Range check error\nSplit up into: 300 is outside 0 to 255"},
      {"name no number", [](MissilesPageTest& t) { t.SetText("Edit57", "-"); },
       "\"Name\": '-' is not a valid integer value. Nothing was saved."},
      {"empty split-up chooser", [](MissilesPageTest& t) { t.Combo("ComboBox7")->clear(); },
       "\"Split up into missile\": no entry is chosen. Nothing was saved."},
  };
  bool edited = false;           // the page holds the changes of the case before
  for (const Case& c : cases) {  // the last one empties ComboBox7
    SCOPED_TRACE(c.what);
    if (edited) {
      // Has to be scripted before the Choose that leaves Hydra Cluster. Discarding lets the next
      // case start again from the stored values.
      dialogs_.ExpectSaveChanges("Save the changes to Hydra Cluster?", SaveChoice::kDiscard);
    }
    edited = true;
    Choose("ComboBox5", 0);
    Choose("ComboBox5", kHydraCluster);
    SetText("Edit42", "9999");  // written first by a field-by-field save
    c.change(*this);
    dialogs_.ExpectError(c.error);
    Click("Button8");
    EXPECT_EQ(FileBytes("Game\\missile.iff"), before);
  }
}

TEST_F(MissilesPageTest, ASpawnNumberWithoutAListEntryIsKept) {
  WriteGame();
  std::vector<tk::MissileRecordSpec> specs = DemoMissileSpecs();
  // The demo list has no entry 40, so the chooser can only show that nothing is selected. The
  // number itself must survive a save.
  specs[0].spawn_missile = 40;
  // 0x1000 is bit 12, for which there is no box, and 0x004 is Flag10.
  specs[0].flags = 0x1004;
  tk::write_file(GamePath("Game\\missile.iff"), tk::build_missile_table(specs).bytes);
  Start();
  EXPECT_EQ(Combo("ComboBox7")->currentIndex(), -1);
  EXPECT_EQ(CheckedFlags(*this), (std::vector<int>{10}));
  // Saving works here although the chooser is at -1. An index of -1 is refused only when it does
  // not come from the record, as with the emptied chooser in the test above.
  Click("Button8");
  specs[0].flags = 0x004;  // bits 12 to 15 are not kept
  EXPECT_EQ(FileBytes("Game\\missile.iff"), tk::build_missile_table(specs).bytes);
  // The defaults record the index of the chooser, -1, and not the 40 that the table keeps.
  EXPECT_EQ(IniFile(GamePath("Game\\missile.def")).ReadString("Dart", "SpawnMiss", ""), "-1");
}

TEST_F(MissilesPageTest, RestoreFillsThePageFromTheRecordedDefaults) {
  WriteGame();
  Start();
  Choose("ComboBox5", kHydraCluster);
  // The object the page itself uses, so the section erased further down is gone for Restore too.
  IniFile& defaults = session()->missile_defaults;
  // Flags are recorded in decimal: 0x801 is 2049.
  EXPECT_EQ(defaults.ReadString("Hydra Cluster", "Flags", ""), "2049");
  EXPECT_EQ(defaults.ReadString("Hydra Cluster", "Y", ""), "40");
  EXPECT_EQ(defaults.ReadString("Hydra Cluster", "SpawnMiss", ""), "6");

  // Change the page, then restore: the recorded values come back.
  SetText("Edit40", "1");
  // Clears the twelve boxes on the page only; the table is not written.
  editor().missiles->ShowMissileFlags(0);
  CheckBox("CheckBox3")->setChecked(false);
  Combo("ComboBox7")->setCurrentIndex(2);
  Click("Button33");
  EXPECT_EQ(Text("Edit40"), "300");
  EXPECT_EQ(CheckedFlags(*this), (std::vector<int>{1, 12}));
  EXPECT_TRUE(CheckBox("CheckBox3")->isChecked());
  EXPECT_FALSE(GroupBox9(*this)->isHidden());
  EXPECT_EQ(Combo("ComboBox7")->currentIndex(), 6);

  // Without a section every field becomes 0 and nothing splits.
  defaults.EraseSection("Hydra Cluster");
  // Unlike the Guns page, which reports missing defaults and keeps its values, this page fills in
  // zeros and raises no dialog.
  Click("Button33");
  for (const char* edit : {"Edit57", "Edit42", "Edit37", "Edit38", "Edit39", "Edit36", "Edit35",
                           "Edit40", "Edit41", "Edit46", "Edit43", "Edit47", "Edit48", "Edit49"}) {
    EXPECT_EQ(Text(edit), "0") << edit;
  }
  EXPECT_FALSE(CheckBox("CheckBox3")->isChecked());
  EXPECT_TRUE(GroupBox9(*this)->isHidden());
  // A missing spawn number reads as 0 and selects the first missile. That differs from -1, which a
  // failed load leaves.
  EXPECT_EQ(Combo("ComboBox7")->currentIndex(), 0);
  EXPECT_TRUE(CheckedFlags(*this).empty());
}

// A missile whose load fails must not leave the previous missile's values on
// the page for Save to write into it.
TEST_F(MissilesPageTest, AMissileThatFailsToLoadClearsThePageAndCannotBeSaved) {
  WriteGame();
  Start();
  for (const UnshowableSingle& c : UnshowableSingles()) {
    SCOPED_TRACE(c.stored);
    std::vector<tk::MissileRecordSpec> specs = DemoMissileSpecs();
    specs[1].spin_rate = c.stored;
    tk::write_file(GamePath("Game\\missile.iff"), tk::build_missile_table(specs).bytes);
    // Hydra Cluster comes first because it splits and has flags set, so leftovers in the boxes or
    // the chooser would be noticed.
    Choose("ComboBox5", kHydraCluster);
    ASSERT_TRUE(CheckBox("CheckBox3")->isChecked());
    dialogs_.ExpectError(c.error);
    Choose("ComboBox5", 1);
    for (const char* edit :
         {"Edit57", "Edit42", "Edit37", "Edit38", "Edit39", "Edit36", "Edit35", "Edit40", "Edit41",
          "Edit46", "Edit43", "Edit47", "Edit48", "Edit49"}) {
      EXPECT_EQ(Text(edit), "") << edit;
    }
    EXPECT_TRUE(CheckedFlags(*this).empty());
    EXPECT_FALSE(CheckBox("CheckBox3")->isChecked());
    EXPECT_EQ(Combo("ComboBox7")->currentIndex(), -1);
    EXPECT_FALSE(Button("Button8")->isEnabled());
    const tk::Bytes before = FileBytes("Game\\missile.iff");
    Click("Button8");
    EXPECT_EQ(FileBytes("Game\\missile.iff"), before);
  }
  Choose("ComboBox5", 0);
  EXPECT_TRUE(Button("Button8")->isEnabled());
}

TEST_F(MissilesPageTest, StreditGetsTheMissileNameNumber) {
  tk::DemoOptions options;
  options.stredit = true;
  WriteGame(options);
  // Outlives the fake wine in the block below, which works inside this folder.
  testing::TempDir bin;
  {
    const testing::FakeWine wine(bin.path().string());
    Start();
    // Demo missile names run from 2000, so number 3 has the name 2003 that is expected as the last
    // argument.
    Choose("ComboBox5", 3);
    Click("Button28");
  }
  ASSERT_EQ(launcher_.started.size(), 1u);
  EXPECT_EQ(launcher_.started[0].arguments,
            (std::vector<std::string>{GamePath("stredit.exe"),
                                      OnDriveZ(GamePath("language\\spacefli.eng")), "2003"}));
}

}  // namespace
}  // namespace zkv
