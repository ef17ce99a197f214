/*
 * Drives the Guns page through its named controls on a demo game and checks the result on the
 * page, in the table Game\bullet.iff and in the defaults file Game\bullet.def. A typical test
 * writes the game, starts the pages, chooses a gun by its number, types, clicks Save (Button7) and
 * compares the table byte for byte with an expected one. A dialog is scripted before the action
 * that raises it. Further tests cover which buttons are hidden, the arguments for the string
 * editor and the accessible names of inputs.
 */
#include <QAccessible>
#include <QLabel>
#include <QTest>

#include "gamefile/ini_file.h"
#include "gamefile/numbers.h"
#include "support/fake_wine.h"
#include "testkit/demo_content.h"
#include "testkit/files.h"
#include "testkit/gun_table.h"
#include "testkit/wine_prefix.h"
#include "weapon_page_fixture.h"
#include "weapons/string_editor.h"
#include "weapons/weapon_defaults.h"

namespace zkv {
namespace {

// The program's own texts, spelled out so that a changed text fails here.
constexpr const char* kNoDefaultsMessageText = "Sorry, no defaults found!";

namespace tk = testkit;

using GunsPageTest = WeaponPageTest;

// Keeps the order of the demo list, so an index here is also the gun number in the chooser. Tests
// change one record of the copy and build the table they expect from it.
std::vector<tk::GunRecordSpec> DemoGunSpecs() {
  std::vector<tk::GunRecordSpec> specs;
  for (const tk::DemoGun& g : tk::demo_guns()) specs.push_back(g.record);
  return specs;
}

TEST_F(GunsPageTest, ShowsAGunAndRecordsItsDefaultsTheFirstTimeOnly) {
  WriteGame();
  Start();
  const auto guns = tk::demo_guns();
  ASSERT_EQ(Combo("ComboBox4")->count(), static_cast<int>(guns.size()));
  EXPECT_EQ(Combo("ComboBox4")->currentText().toStdString(), "Ion Pulse");
  // Ion Pulse: speed 1800, range 2200, charge 0.40 s, energy 10, damage 28, delay 0.25 s.
  const std::pair<const char*, const char*> shown[] = {
      {"Edit56", "1000"}, {"Edit30", "1800"}, {"Edit31", "2200"}, {"Edit44", "400"},
      {"Edit32", "10"},   {"Edit33", "28"},   {"Edit34", "250"},
  };
  for (const auto& [edit, text] : shown) EXPECT_EQ(Text(edit), text) << edit;
  EXPECT_FALSE(CheckBox("CheckBoxNeedAmmo")->isChecked());

  // This reader is used again below, after another gun has been chosen, so it must also see
  // sections that are written later.
  IniFile defaults(GamePath("Game\\bullet.def"));
  // The comparison covers the order of the keys too. The charging time is not among them, which is
  // why Restore cannot bring it back.
  EXPECT_EQ(defaults.ReadSectionValues("Ion Pulse"),
            (std::vector<std::pair<std::string, std::string>>{{"Speed", "1800"},
                                                              {"Range", "2200"},
                                                              {"Delay", "250"},
                                                              {"Energy", "10"},
                                                              {"Damage", "28"},
                                                              {"Name", "1000"},
                                                              {"NeedsAmmo", "0"}}));

  // Any stored value but 0 ticks the box, and the defaults record the state of the box: the 2
  // becomes "1".
  Choose("ComboBox4", 7);  // Rail Spitter: NeedsAmmo stored as 2
  EXPECT_EQ(Text("Edit30"), "3800");
  EXPECT_TRUE(CheckBox("CheckBoxNeedAmmo")->isChecked());
  EXPECT_EQ(defaults.ReadString("Rail Spitter", "NeedsAmmo", ""), "1");
  // Both guns have their sections by now, so going to gun 0 and back must leave the file as it is.
  const std::string recorded = FileText("Game\\bullet.def");
  Choose("ComboBox4", 0);
  Choose("ComboBox4", 7);
  EXPECT_EQ(FileText("Game\\bullet.def"), recorded);
}

TEST_F(GunsPageTest, SaveWritesEveryEditIntoItsFieldAndReloads) {
  WriteGame();
  Start();
  Choose("ComboBox4", 2);  // Mass Driver
  const std::pair<const char*, const char*> typed[] = {
      {"Edit56", "1234"}, {"Edit30", "111"}, {"Edit31", "222"}, {"Edit44", "333"},
      {"Edit32", "44"},   {"Edit33", "55"},  {"Edit34", "250"},
  };
  for (const auto& [edit, text] : typed) SetText(edit, text);
  CheckBox("CheckBoxNeedAmmo")->setChecked(false);
  Click("Button7");

  // The expected table starts from the demo records, so the byte comparison also proves that the
  // other guns were left alone.
  std::vector<tk::GunRecordSpec> expected = DemoGunSpecs();
  tk::GunRecordSpec& g = expected[2];
  g.name = 1234;
  g.speed = 111;
  g.range = 222;
  // The milliseconds are scaled in long double and narrowed to float once. Another way of rounding
  // could differ in the last bit and fail the byte comparison. 250 ms needs no such care, as 0.25
  // is exact in a float.
  g.charge_time = static_cast<float>(333 * 0.001L);
  g.energy = 44;
  g.damage = 55;
  g.delay = 0.25f;
  g.needs_ammo = 0;
  EXPECT_EQ(FileBytes("Game\\bullet.iff"), tk::build_gun_table(expected).bytes);
  // The page shows what the file now holds.
  for (const auto& [edit, text] : typed) EXPECT_EQ(Text(edit), text) << edit;
}

TEST_F(GunsPageTest, ASaveWithAFieldThatDoesNotParseWritesNothing) {
  WriteGame();
  Start();
  const tk::Bytes before = FileBytes("Game\\bullet.iff");
  struct Case {
    const char* edit;
    const char* text;
    const char* error;
  };
  // Name is the last field written, so a field-by-field save would have
  // changed the others already.
  const Case cases[] = {
      {"Edit56", "", "\"Name\": '' is not a valid integer value. Nothing was saved."},
      {"Edit56", "12-3", "\"Name\": '12-3' is not a valid integer value. Nothing was saved."},
      {"Edit34", "99999999999",
       "Range check error\nRefire delay (ms): 99999999999 is outside -2147483500 to "
       "2147483500"},
  };
  bool edited = false;  // the page holds the changes of the case before
  for (const Case& c : cases) {
    // Choosing another gun with unsaved changes raises this question, so it has to be scripted
    // before the Choose below. The first case starts on an unchanged page and gets none.
    if (edited) dialogs_.ExpectSaveChanges("Save the changes to Ion Pulse?", SaveChoice::kDiscard);
    // Going to gun 1 and back makes the page load Ion Pulse afresh, which drops what the case
    // before typed.
    Choose("ComboBox4", 1);
    Choose("ComboBox4", 0);
    // A valid change beside the bad one: if any part of the save went through, this speed would
    // show up in the file.
    SetText("Edit30", "4321");
    edited = true;
    SetText(c.edit, c.text);
    dialogs_.ExpectError(c.error);
    Click("Button7");
    EXPECT_EQ(FileBytes("Game\\bullet.iff"), before) << c.edit;
    EXPECT_EQ(Text("Edit30"), "4321");  // the page is not reloaded
  }
}

TEST_F(GunsPageTest, RestoreBringsBackTheFirstSeenValuesButNotTheChargingTime) {
  WriteGame();
  Start();
  Choose("ComboBox4", 3);  // Plasma Lance
  const tk::Bytes original = FileBytes("Game\\bullet.iff");
  // Saving 7 everywhere also removes the old values from the table, so what Restore shows
  // afterwards can only come from the recorded defaults.
  for (const char* edit : {"Edit56", "Edit30", "Edit31", "Edit44", "Edit32", "Edit33", "Edit34"}) {
    SetText(edit, "7");
  }
  CheckBox("CheckBoxNeedAmmo")->setChecked(true);
  Click("Button7");
  // Taken after the save, to show later that Restore fills the page without touching the table.
  const tk::Bytes changed = FileBytes("Game\\bullet.iff");
  ASSERT_NE(changed, original);

  Click("Button30");
  const std::pair<const char*, const char*> restored[] = {
      {"Edit56", "1003"}, {"Edit30", "1600"}, {"Edit31", "2500"}, {"Edit44", "7"},
      {"Edit32", "22"},   {"Edit33", "70"},   {"Edit34", "600"},
  };
  for (const auto& [edit, text] : restored) EXPECT_EQ(Text(edit), text) << edit;
  EXPECT_FALSE(CheckBox("CheckBoxNeedAmmo")->isChecked());
  EXPECT_EQ(FileBytes("Game\\bullet.iff"), changed);  // only the page changed

  // Defaults whose Speed is "0" cannot be restored.
  session()->gun_defaults.WriteString("Plasma Lance", "Speed", "0");
  // The page must stay as the first restore left it: Speed remains 1600 and does not turn into 0.
  dialogs_.ExpectMessage(kNoDefaultsMessageText);
  Click("Button30");
  EXPECT_EQ(Text("Edit30"), "1600");
}

// A gun's number is its line's position among the key lines of [Guns]: a
// name written twice by hand counts twice, a line without "=" not at all, so
// every later entry still meets its own record.
TEST_F(GunsPageTest, AHandEditedGunListKeepsEveryNumberOnItsRecord) {
  WriteGame();
  const auto guns = tk::demo_guns();
  {
    std::string text = FileText("uxinfo.dat");
    // The inserted lines use the line ending the file already has, so that the search text matches
    // and the file stays uniform.
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::string second = guns[1].name + "=1" + eol;
    // The search starts at [Guns] because the same line could also stand in an earlier section.
    const auto at = text.find(second, text.find("[Guns]"));
    ASSERT_NE(at, std::string::npos);
    // One key line gives way to a note, which takes no number, and a repeated name, which takes
    // number 1. The number of key lines stays the same, so gun 2 is still gun 2.
    text.replace(at, second.size(), "just a note" + eol + guns[0].name + "=1" + eol);
    tk::write_file(GamePath("uxinfo.dat"), tk::Bytes(text.begin(), text.end()));
  }
  Start();
  QComboBox* chooser = Combo("ComboBox4");
  ASSERT_EQ(chooser->count(), static_cast<int>(guns.size()));
  EXPECT_EQ(chooser->itemText(0).toStdString(), guns[0].name);
  EXPECT_EQ(chooser->itemText(1).toStdString(), guns[0].name);
  for (std::size_t n = 2; n < guns.size(); ++n) {
    EXPECT_EQ(chooser->itemText(static_cast<int>(n)).toStdString(), guns[n].name) << n;
  }
  // The last gun shows a shift best: had the note been counted or the repeated name dropped, this
  // entry would meet another record or none.
  const int last = static_cast<int>(guns.size()) - 1;
  Choose("ComboBox4", last);
  EXPECT_EQ(Text("Edit56"), std::to_string(guns.back().record.name));
  EXPECT_EQ(Text("Edit30"), ShowSingle(guns.back().record.speed));
}

TEST_F(GunsPageTest, EntriesWithoutARecordShowAndWriteNothing) {
  WriteGame();
  {
    IniFile info(GamePath("uxinfo.dat"));
    // The empty value still leaves a key line, so these entries count. They follow the 12 demo
    // guns: "Extra 0" is number 12, "Extra 8" is number 20 and "Extra 244" is number 256.
    for (int i = 0; i < 300; ++i) info.WriteString("Guns", "Extra " + std::to_string(i), "");
  }
  Start();
  const tk::Bytes before = FileBytes("Game\\bullet.iff");
  const std::string missing =
      "Game\\bullet.iff has no record for gun number 20: it holds only 12 gun records. Nothing "
      "is shown or saved for this entry.";
  dialogs_.ExpectError(missing);
  Choose("ComboBox4", 20);
  for (const char* edit : {"Edit56", "Edit30", "Edit31", "Edit44", "Edit32", "Edit33", "Edit34"}) {
    EXPECT_EQ(Text(edit), "") << edit;
  }
  // Typing into the emptied page must not enable Save. It does not count as a change either: no
  // save question is scripted for the Choose that leaves this entry.
  for (const char* edit : {"Edit56", "Edit30", "Edit31", "Edit44", "Edit32", "Edit33", "Edit34"}) {
    SetText(edit, "5");
  }
  EXPECT_FALSE(Button("Button7")->isEnabled());  // until a gun loads
  Click("Button7");
  EXPECT_EQ(FileBytes("Game\\bullet.iff"), before);
  // An entry without a record must not get a defaults section, or Restore would later offer values
  // that no gun ever had.
  EXPECT_FALSE(IniFile(GamePath("Game\\bullet.def")).SectionExists("Extra 8"));

  // Gun numbers are one byte: the 257th entry is a range error before any read.
  Choose("ComboBox4", 0);
  dialogs_.ExpectError("Range check error");
  Choose("ComboBox4", 256);
  EXPECT_EQ(Text("Edit30"), "");
  EXPECT_FALSE(Button("Button7")->isEnabled());
}

// A gun whose load fails must not leave the previous gun's values on the
// page for Save to write into it.
TEST_F(GunsPageTest, AGunThatFailsToLoadClearsThePageAndCannotBeSaved) {
  WriteGame();
  Start();
  for (const UnshowableSingle& c : UnshowableSingles()) {
    SCOPED_TRACE(c.stored);
    std::vector<tk::GunRecordSpec> specs = DemoGunSpecs();
    specs[1].speed = c.stored;
    // The table is replaced while the page is open. This works because choosing a gun reads its
    // record from the file again.
    tk::write_file(GamePath("Game\\bullet.iff"), tk::build_gun_table(specs).bytes);
    // Loads a good gun first, so that the page holds values which a failed load could leave
    // behind.
    Choose("ComboBox4", 0);
    ASSERT_EQ(Text("Edit30"), "1800");
    dialogs_.ExpectError(c.error);
    Choose("ComboBox4", 1);
    for (const char* edit :
         {"Edit56", "Edit30", "Edit31", "Edit44", "Edit32", "Edit33", "Edit34"}) {
      EXPECT_EQ(Text(edit), "") << edit;
    }
    EXPECT_FALSE(CheckBox("CheckBoxNeedAmmo")->isChecked());
    EXPECT_FALSE(Button("Button7")->isEnabled());
    const tk::Bytes before = FileBytes("Game\\bullet.iff");
    Click("Button7");
    EXPECT_EQ(FileBytes("Game\\bullet.iff"), before);
  }
  // The next gun that loads can be saved again.
  Choose("ComboBox4", 2);
  // Gun 1 is still broken in the file, but that does not stop its neighbour from loading and
  // enabling Save.
  EXPECT_TRUE(Button("Button7")->isEnabled());
  EXPECT_EQ(Text("Edit56"), "1002");
}

TEST_F(GunsPageTest, StreditAndSetDefaultsButtonsFollowTheGameFolder) {
  for (const bool stredit : {false, true}) {
    for (const bool set_defaults : {false, true}) {
      // A new folder for each of the four combinations keeps a string editor written for one from
      // being found by the next. It lives until the end of the loop body, after Close.
      testing::TempDir dir;
      tk::DemoOptions options;
      options.ask_backup = false;
      options.install_data = false;
      options.stredit = stredit;
      options.show_set_defaults = set_defaults;
      tk::writeDemoGame(dir.path(), options);
      StartIn(dir.path(), &Editor::guns, &Editor::missiles);
      for (const char* name : {"Button27", "Button28"}) {
        // isHidden tells whether the button itself was hidden. isVisible would also be false for a
        // button on a tab that is not in front.
        EXPECT_EQ(PageHolder()->findChild<QPushButton*>(name)->isHidden(), !stredit) << name;
      }
      for (const char* name : {"Button32", "Button34"}) {
        EXPECT_EQ(PageHolder()->findChild<QPushButton*>(name)->isHidden(), !set_defaults) << name;
      }
      Close();
    }
  }
}

TEST(StringEditorTest, TheStringFileIsNamedByTheDriveOfTheGamesPrefix) {
  testing::TempDir dir;
  tk::write_wine_prefix(dir.path() / "prefix", {});
  // The game lies under drive_c of a prefix, so its path starts with C:. The game in the next test
  // lies outside any prefix and is reached through Z: instead.
  const GameDir game(dir / "prefix/drive_c/Games/Umbrex/");
  EXPECT_EQ(StringEditorArguments(game, "1000"),
            (std::vector<std::string>{"C:\\Games\\Umbrex\\language\\spacefli.eng", "1000"}));
}

TEST_F(GunsPageTest, StreditGetsTheStringFileAndTheNameNumberAsArguments) {
  tk::DemoOptions options;
  options.stredit = true;
  options.show_set_defaults = true;
  WriteGame(options);
  // Declared outside the block because its path is still compared after the fake wine is gone.
  testing::TempDir bin;
  {
    const testing::FakeWine wine(bin.path().string());
    Start();
    // The text must arrive as one argument, with its spaces and semicolon, and not be split into
    // words.
    SetText("Edit56", "1000; rm -rf x");  // pasted text reaches no shell
    Click("Button27");
  }
  // Stops the test here if nothing was started, since the lines below index the list.
  ASSERT_EQ(launcher_.started.size(), 1u);
  EXPECT_EQ(launcher_.started[0].program, bin / "wine");
  EXPECT_EQ(
      launcher_.started[0].arguments,
      (std::vector<std::string>{GamePath("stredit.exe"),
                                OnDriveZ(GamePath("language\\spacefli.eng")), "1000; rm -rf x"}));
  EXPECT_EQ(launcher_.started[0].working_folder, dir_.str());

  // SetDefaults records what the page shows now.
  SetText("Edit30", "999");
  // Showing Ion Pulse recorded 1800; the button overwrites that with 999. It does so although
  // nothing was saved and the Name field still holds text that is no number.
  Click("Button32");
  EXPECT_EQ(IniFile(GamePath("Game\\bullet.def")).ReadString("Ion Pulse", "Speed", ""), "999");
}

TEST_F(GunsPageTest, EveryInputOfBothPagesHasAnAccessibleName) {
  WriteGame();
  Start();
  for (const char* page : {"TabSheet2", "TabSheet3"}) {
    auto* sheet = PageHolder()->findChild<QWidget*>(page);
    ASSERT_NE(sheet, nullptr);
    const auto inputs = sheet->findChildren<QWidget*>();
    int count = 0;
    for (QWidget* w : inputs) {
      if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w)) continue;
      // An editable combo box has a line edit of its own inside. The combo box is what carries the
      // name, so the inner one is skipped.
      if (w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget())) continue;
      ++count;
      EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
    // Keeps the test from passing on a page where the search found nothing. The seven edits and
    // one chooser used for guns already make 8.
    EXPECT_GE(count, 8) << page;
  }
}

}  // namespace
}  // namespace zkv
