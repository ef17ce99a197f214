// zkv diff: the game folder against the backup archive, field by field,
// without restoring anything.
#include <nlohmann/json.hpp>

#include "gamefile/ini_file.h"
#include "testkit/backup_archive.h"
#include "testkit/demo_content.h"
#include "testkit/ship_builder.h"
#include "zkv_fixture.h"

namespace zkv::testing {
namespace {

using Json = nlohmann::json;

// Each test starts from a demo game that has just been backed up, so what a test changes
// afterwards is the whole difference a plain diff may report.
class ZkvDiffTest : public ZkvTest {
 protected:
  void SetUp() override {
    WriteGame();
    const ZkvRun backup = Run({"backup"});
    ASSERT_EQ(backup.code, 0) << backup.err;
  }

  // A key of a settings file as the backup holds it.
  std::string ReadBackup(const std::string& file, const std::string& section,
                         const std::string& key) const {
    // IniFile works on a path, so the packed file is first written out as a copy. The name is
    // compared exactly and has to be given as the archive spells it. An empty result means either
    // that the archive has no such file or that the file has no such key.
    const auto packed = testkit::read_backup_archive(testkit::read_file(GamePath("backup.dat")));
    for (const testkit::PackedFile& f : packed.value()) {
      if (f.name != file) continue;
      const std::string copy = (dir_.path() / "backed-up.ini").string();
      testkit::write_file(copy, f.data);
      return IniFile(copy).ReadString(section, key, "");
    }
    return "";
  }

  Json Diff(std::vector<std::string> args = {}) const {
    // The two words go in front, so extra arguments follow the command: Diff({"--against", other})
    // runs --json diff --against other.
    args.insert(args.begin(), {"--json", "diff"});
    const ZkvRun run = Run(args);
    // The exit code is 0 whether or not differences are found; it tells only that the comparison
    // worked.
    EXPECT_EQ(run.code, 0) << run.err;
    return Json::parse(run.out);
  }
};

TEST_F(ZkvDiffTest, OneSetIsExactlyThatChange) {
  // The starting point: right after a backup nothing differs, not even the settings file that the
  // backup command itself writes to.
  EXPECT_EQ(Diff(), Json::array());
  ASSERT_EQ(Run({"set", "ship", "Kestrel", "speed_max=640"}).code, 0);
  EXPECT_EQ(Diff(), Json::parse(R"([{"kind": "ship", "name": "Kestrel",
      "file": "Ships\\kestrel.iff", "field": "speed_max", "caption": "Max speed", "old": 520, "new": 640}])"));
  // The text form gives the same single change as one line, with the ship's name in quotes.
  EXPECT_EQ(Run({"diff"}).out, "ship \"Kestrel\" speed_max: 520 → 640\n");
}

TEST_F(ZkvDiffTest, OneSetOfAWeaponIsExactlyThatField) {
  // Each weapon table holds many records in one file, yet one set has to show as one field of one
  // record, with no other field and no stray bytes beside it. The array is compared in order, the
  // gun before the missile.
  ASSERT_EQ(Run({"set", "gun", "Mass Driver", "damage=46"}).code, 0);
  ASSERT_EQ(Run({"set", "missile", "Dart", "rear_firing=1"}).code, 0);
  EXPECT_EQ(Diff(), Json::parse(R"([
      {"kind": "gun", "name": "Mass Driver", "file": "Game\\bullet.iff", "field": "damage", "caption": "Damage",
       "old": 45, "new": 46},
      {"kind": "missile", "name": "Dart", "file": "Game\\missile.iff", "field": "rear_firing", "caption": "rear firing",
       "old": 0, "new": 1}])"));
}

TEST_F(ZkvDiffTest, OneSetOfAHardpointOrFlameIsExactlyThatAxis) {
  // backup.dat holds the ship and mesh files; another archive holds only
  // the mesh file as it was.
  const std::string mesh = GamePath("mesh\\kestrel.iff");
  const std::string other = (dir_.path() / "other.dat").string();
  testkit::write_file(
      other, testkit::build_backup_archive({{"mesh\\kestrel.iff", testkit::read_file(mesh)}}));
  const Json shown = Json::parse(Run({"--json", "show", "hardpoint", "Kestrel/gun_c"}).out);
  // If the axis were -15 already, the set below would change nothing and the diff would rightly
  // leave it out. The old value is taken from this output, so the test does not depend on the
  // demo's number.
  ASSERT_NE(shown["fields"]["y"], -15);
  ASSERT_EQ(Run({"set", "hardpoint", "Kestrel/gun_c", "y=-15"}).code, 0);
  // The flame is set second but listed first, so the result does not follow the order in which the
  // changes were made.
  ASSERT_EQ(Run({"set", "flame", "Ember Wisp/Flame 1", "x=75"}).code, 0);
  // The diff reads the files alone and names the entries within their file.
  EXPECT_EQ(Diff(), Json::parse(R"([{"kind": "flame", "name": "Flame 1",
      "file": "Ships\\ember.iff", "field": "x", "caption": "Flame X", "old": 70, "new": 75},
      {"kind": "hardpoint", "name": "gun_c", "file": "mesh\\kestrel.iff", "field": "y", "caption": "Hardpoint Y",
       "old": )" + shown["fields"]["y"].dump() +
                                R"(, "new": -15}])"));
  // The flame's change is missing here: the other archive does not hold ember.iff, and only files
  // in the archive are compared.
  EXPECT_EQ(Diff({"--against", other}), (Json::array({{{"kind", "hardpoint"},
                                                       {"name", "gun_c"},
                                                       {"file", "mesh\\kestrel.iff"},
                                                       {"field", "y"},
                                                       {"caption", "Hardpoint Y"},
                                                       {"old", shown["fields"]["y"]},
                                                       {"new", -15}}})));
}

TEST_F(ZkvDiffTest, OtherFilesBySizeAndDifferingBytes) {
  const std::string language = GamePath("language\\spacefli.eng");
  std::string text = ReadFileText(language);
  // Taken before the extra character is added, as the expected old size; the new one is size + 1.
  const std::size_t size = text.size();
  // Flipping the lowest bit makes the byte differ whatever it was before.
  text[0] ^= 1;
  text += "!";
  WriteFileText(language, text);
  std::filesystem::remove(GamePath("cockpits\\kestcock.iff"));

  const Json diff = Diff();
  // Two files with two entries each, size and other_bytes, with the cockpit file before the
  // language file.
  ASSERT_EQ(diff.size(), 4u) << diff.dump(1);
  // The old size is copied from the result itself, so this checks the other fields only; the next
  // check makes sure that the size is a positive number. A missing file has null as its new size.
  EXPECT_EQ(diff[0], (Json{{"kind", "file"},
                           {"name", "cockpits\\kestcock.iff"},
                           {"file", "cockpits\\kestcock.iff"},
                           {"field", "size"},
                           {"caption", "size"},
                           {"old", diff[0]["old"]},
                           {"new", nullptr}}));
  EXPECT_GT(diff[0]["old"].get<int>(), 0);
  EXPECT_EQ(diff[1]["field"], "other_bytes");
  EXPECT_EQ(diff[1]["new"], diff[0]["old"]);  // every byte of the file that is gone
  EXPECT_EQ(diff[2], (Json{{"kind", "file"},
                           {"name", "language\\spacefli.eng"},
                           {"file", "language\\spacefli.eng"},
                           {"field", "size"},
                           {"caption", "size"},
                           {"old", size},
                           {"new", size + 1}}));
  EXPECT_EQ(diff[3]["new"], 2);  // one changed byte and one more
}

TEST_F(ZkvDiffTest, ASettingsFileBySectionAndKey) {
  // A change of four lines near the start of the file, which moves every
  // byte after it.
  IniFile info(GamePath("uxinfo.dat"));
  const std::string ask_backup = ReadBackup("uxinfo.dat", "Info", "AskBackup");
  const std::string pilot_tab = ReadBackup("uxinfo.dat", "Info", "PilotTab");
  // Preconditions for the lines expected below: AskBackup must start at 0, as the backup command
  // leaves it, and PilotTab must exist, or deleting it would give no line.
  ASSERT_EQ(ask_backup, "0");
  ASSERT_FALSE(pilot_tab.empty());
  info.WriteStrings("Info", {{"AskBackup", "1"}, {"Top", "12"}, {"Left", "40"}});
  info.WriteString("Info", "ShowModel", "1");
  // A deleted key is listed after all changed and added ones, with its old value from the archive.
  info.DeleteKey("Info", "PilotTab");
  EXPECT_EQ(Run({"diff"}).out,
            "uxinfo.dat [Info] AskBackup: 0 \u2192 1\n"
            "uxinfo.dat [Info] Top: (none) \u2192 12\n"
            "uxinfo.dat [Info] Left: (none) \u2192 40\n"
            "uxinfo.dat [Info] ShowModel: (none) \u2192 1\n"
            "uxinfo.dat [Info] PilotTab: " +
                pilot_tab + " \u2192 (none)\n");
  const Json diff = Diff();
  // One changed key, three added ones and one deleted: five entries, although every later byte of
  // the file has moved.
  ASSERT_EQ(diff.size(), 5u) << diff.dump(1);
  // A value that reads as a number comes out as a JSON number, 12 and not "12", and an absent key
  // as null.
  EXPECT_EQ(diff[1], Json::parse(R"({"kind": "setting", "name": "Info", "file": "uxinfo.dat",
      "field": "Top", "section": "Info", "key": "Top", "caption": "[Info] Top", "old": null,
      "new": 12})"));
}

TEST_F(ZkvDiffTest, AFileOfTheSameSizeIsItsDifferingBytes) {
  const std::string language = GamePath("language\\spacefli.eng");
  std::string text = ReadFileText(language);
  text[0] ^= 1;
  WriteFileText(language, text);
  EXPECT_EQ(Run({"diff"}).out, "language\\spacefli.eng: 1 other byte differs\n");
  // A second, different byte is flipped on top of the first, so the count goes from 1 to 2 and the
  // wording from singular to plural.
  text[1] ^= 1;
  WriteFileText(language, text);
  EXPECT_EQ(Run({"diff"}).out, "language\\spacefli.eng: 2 other bytes differ\n");
}

TEST_F(ZkvDiffTest, AgainstAnotherArchiveAndWritesNothing) {
  // A copy of the demo ship in which only the hit points differ, so the archive built from it may
  // yield that one field alone.
  testkit::ShipSpec kestrel;
  for (const testkit::DemoShip& demo : testkit::demo_ships()) {
    if (demo.catalogue.name == "Kestrel") kestrel = demo.ship;
  }
  kestrel.hit_points = 111.0f;
  const std::string other = (dir_.path() / "other.dat").string();
  testkit::write_file(other, testkit::build_backup_archive(
                                 {{"ships\\kestrel.iff", testkit::build_ship(kestrel).bytes}}));
  const FolderSnapshot before = Snapshot();
  // Old is the archive's value and new the folder's, hence 111 to 380. The archive spells the
  // folder in lower case, the result as the game folder does: file names match regardless of case.
  EXPECT_EQ(Diff({"--against", other}), Json::parse(R"([{"kind": "ship", "name": "Kestrel",
      "file": "Ships\\kestrel.iff", "field": "hit_points", "caption": "Hitpoints", "old": 111, "new": 380}])"));
  // The comparison reads both sides only; it leaves no work file and no history behind.
  EXPECT_EQ(ChangedFiles(before, Snapshot()), std::vector<std::string>{});
}

TEST_F(ZkvDiffTest, RefusesWhatIsNoArchive) {
  // SetUp has made a backup, which has to go before the missing archive can be tested.
  std::filesystem::remove(GamePath("backup.dat"));
  const ZkvRun missing = Run({"diff"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("zkv backup makes one"), std::string::npos) << missing.err;
  const std::string text = (dir_.path() / "notes.txt").string();
  WriteFileText(text, "no archive");
  const ZkvRun wrong = Run({"diff", "--against", text});
  EXPECT_EQ(wrong.code, 1);
  EXPECT_NE(wrong.err.find("is not a backup archive"), std::string::npos) << wrong.err;
}

}  // namespace
}  // namespace zkv::testing
