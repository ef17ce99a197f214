// zkv's record commands on the demo game: list, show, fields, set and batch,
// their JSON, dry runs, refusals and exit codes.
#include <nlohmann/json.hpp>

#include "records/ship_records.h"
#include "support/temp_dir.h"
#include "testkit/ship_builder.h"
#include "zkv_fixture.h"

namespace zkv::testing {
namespace {

using Json = nlohmann::json;

// Runs zkv's record commands on a freshly written demo game and checks standard output, standard
// error, the exit code and the files left behind. ShowJson is the usual way to read a value back
// after a set or batch. Tests that expect no writing take a Snapshot first and require
// ChangedFiles to be empty at the end. Refused input is held to exit code 1 and a malformed
// command line to 2, the first through a parameterised table of arguments and message fragments.
class ZkvRecordsTest : public ZkvTest {
 protected:
  void SetUp() override { WriteGame(); }

  // Uses EXPECT_EQ because ASSERT_EQ can't be used in a function that returns a value. After a
  // failed run Json::parse still gets the output, and throws if that is empty, which ends the test
  // as a failure.
  Json ShowJson(const std::string& kind, const std::string& name) const {
    const ZkvRun run = Run({"--json", "show", kind, name});
    EXPECT_EQ(run.code, 0) << run.err;
    return Json::parse(run.out);
  }
};

TEST_F(ZkvRecordsTest, ListsShipsInChooserOrderWithTheirFiles) {
  const ZkvRun run = Run({"list", "ships"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "Ember Wisp\tShips\\ember.iff\nHalden Freighter\tShips\\halden.iff\n"
            "Kestrel\tShips\\kestrel.iff\nMarrow Lancer\tShips\\marrow.iff\n"
            "Sorrow Drone\tShips\\sorrow.iff\nTarn Gunboat\tShips\\tarn.iff\n"
            "Varkan Raider\tShips\\varkan.iff\n");
  // Here --json follows the command, while ShowJson puts it in front; both places have to work.
  const Json list = Json::parse(Run({"list", "ships", "--json"}).out);
  ASSERT_EQ(list.size(), 7u);
  // Comparing whole objects also rules out extra keys in the entry.
  EXPECT_EQ(list[2], (Json{{"name", "Kestrel"}, {"file", "Ships\\kestrel.iff"}}));
}

TEST_F(ZkvRecordsTest, ShowPrintsTheShownValuesOfTheItemsTheShipHas) {
  const Json kestrel = ShowJson("ship", "Kestrel");
  EXPECT_EQ(kestrel["kind"], "ship");
  EXPECT_EQ(kestrel["name"], "Kestrel");
  EXPECT_EQ(kestrel["file"], "Ships\\kestrel.iff");
  // Kestrel has every ship field, which makes it the record for the tests that walk through
  // ShipFieldSpecs.
  EXPECT_EQ(kestrel["fields"].size(), ShipFieldSpecs().size());
  EXPECT_EQ(kestrel["fields"]["speed_max"], 520);
  EXPECT_EQ(kestrel["fields"]["hit_points"], 380);
  EXPECT_EQ(kestrel["fields"]["decoys"], 8);

  // No HITP, FSHD, ARMR or MISS: no hit points, armour, shields or decoys.
  const Json drone = ShowJson("ship", "sorrow drone");  // the name regardless of case
  EXPECT_EQ(drone["name"], "Sorrow Drone");
  for (const char* absent : {"hit_points", "armour_front", "shield_front", "decoys"}) {
    EXPECT_FALSE(drone["fields"].contains(absent)) << absent;
  }
  EXPECT_TRUE(drone["fields"].contains("gun_energy"));

  // Reduced editing saves neither the gun energy nor the decoys.
  const Json halden = ShowJson("ship", "Halden Freighter");
  EXPECT_FALSE(halden["fields"].contains("gun_energy"));
  EXPECT_TRUE(halden["fields"].contains("shield_front"));

  const ZkvRun text = Run({"show", "ship", "Kestrel"});
  // The line breaks on both sides make this match a whole line, not the tail of a longer name or
  // the start of a longer number.
  EXPECT_NE(text.out.find("\nspeed_max=520\n"), std::string::npos) << text.out;
}

TEST_F(ZkvRecordsTest, ShowReadsNoOtherShipFile) {
  // A folder in place of a file can't be opened: any read of another ship would fail.
  for (const char* other : {"ember", "halden", "marrow", "sorrow", "tarn", "varkan"}) {
    const std::string path = GamePath("Ships\\" + std::string(other) + ".iff");
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
  }
  // Kestrel's own file is the only one of the seven still readable as a file, so its value can
  // come from nowhere else.
  EXPECT_EQ(ShowJson("ship", "Kestrel")["fields"]["speed_max"], 520);
}

TEST_F(ZkvRecordsTest, FieldsListsNamesUnitsAndRanges) {
  const Json fields = Json::parse(Run({"--json", "fields", "ships"}).out);
  ASSERT_EQ(fields.size(), ShipFieldSpecs().size());
  // The upper limit follows from the single format: just below 2147483648 singles are 128 apart,
  // so the last one that fits a 32-bit integer is 2147483520. The decoy count below is an integer
  // and reaches 2147483647. An empty unit is "" in JSON and "-" in the text.
  EXPECT_EQ(fields[2], (Json{{"name", "speed_max"},
                             {"caption", "Max speed"},
                             {"unit", ""},
                             {"min", -2147483648LL},
                             {"max", 2147483520},  // the largest single that reads back
                             {"batch", true}}));
  EXPECT_NE(Run({"fields", "ship"}).out.find("decoys\t-\t-2147483648..2147483647\tbatch\tDecoys\n"),
            std::string::npos);
}

// The range zkv fields offers is what the file holds: for every field of
// every kind, the offered minimum and maximum are stored, read back as
// themselves, and the record saves again with them; one past is refused.
TEST_F(ZkvRecordsTest, TheOfferedRangeOfEveryFieldIsStoredReadBackAndSavedAgain) {
  // One record for each kind; a hardpoint or flame is named by its ship, a slash and its entry.
  const std::pair<const char*, const char*> records[] = {
      {"ship", "Kestrel"}, {"gun", "Ion Pulse"},           {"missile", "Dart"},
      {"pilot", "1"},      {"hardpoint", "Kestrel/gun_l"}, {"flame", "Ember Wisp/Flame 0"},
  };
  for (const auto& [kind, name] : records) {
    const Json fields = Json::parse(Run({"--json", "fields", kind}).out);
    // Without this an empty list would skip the inner loop and pass.
    ASSERT_FALSE(fields.empty()) << kind;
    for (const Json& field : fields) {
      const std::string field_name = field["name"];
      SCOPED_TRACE(std::string(kind) + " " + field_name);
      // Bounds are kept in 64 bits because a maximum of 2147483647 has to be raised by one further
      // down, which would overflow an int. The maximum comes second and stays in the file, so
      // later fields are saved in a record whose earlier fields are already at their limits.
      for (const std::int64_t bound :
           {field["min"].get<std::int64_t>(), field["max"].get<std::int64_t>()}) {
        const std::string setting = field_name + "=" + std::to_string(bound);
        const ZkvRun set = Run({"set", kind, name, setting});
        ASSERT_EQ(set.code, 0) << set.err;
        EXPECT_EQ(ShowJson(kind, name)["fields"][field_name], bound);
        // The second save starts from a file that already holds the bound, which shows that
        // loading it leaves the record fit to be saved.
        const ZkvRun again = Run({"set", kind, name, setting});
        EXPECT_EQ(again.code, 0) << again.err;
      }
      const std::int64_t past = field["max"].get<std::int64_t>() + 1;
      const ZkvRun refused = Run({"set", kind, name, field_name + "=" + std::to_string(past)});
      EXPECT_EQ(refused.code, 1);
      EXPECT_NE(refused.err.find(": " + std::to_string(past) + " is outside "), std::string::npos)
          << refused.err;
    }
  }
}

// Every field gets its own value in one set; each must come back in its own place.
TEST_F(ZkvRecordsTest, SetThenShowRoundTripsEveryShipField) {
  std::vector<std::string> args = {"set", "ship", "Kestrel"};
  std::map<std::string, int> values;
  int i = 0;
  for (const FieldSpec& field : ShipFieldSpecs()) {
    // Values run -1000, 1037, 1074, -1111 and so on: every third is negative and the sizes step by
    // 37. Two swapped fields, or a lost sign, can't go unnoticed.
    const int value = (i % 3 == 0 ? -1 : 1) * (1000 + 37 * i);
    values[field.name] = value;
    args.push_back(std::string(field.name) + "=" + std::to_string(value));
    ++i;
  }
  const ZkvRun set = Run(args);
  ASSERT_EQ(set.code, 0) << set.err;
  const Json shown = ShowJson("ship", "Kestrel")["fields"];
  for (const auto& [field, value] : values) EXPECT_EQ(shown[field], value) << field;
}

TEST_F(ZkvRecordsTest, SetChangesOnlyTheFieldItNames) {
  const Json before = ShowJson("ship", "Kestrel")["fields"];
  for (const FieldSpec& field : ShipFieldSpecs()) {
    // Seven more than the demo value, for example 520 to 527 for speed_max, so the set always has
    // something to change.
    const int value = before[field.name].get<int>() + 7;
    const ZkvRun set =
        Run({"set", "ship", "Kestrel", std::string(field.name) + "=" + std::to_string(value)});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.out, "ship \"Kestrel\" " + std::string(field.name) + ": " +
                           before[field.name].dump() + " → " + std::to_string(value) + "\n");
    // A copy of the first reading with one entry replaced; comparing the whole object catches a
    // side effect on any other shown field.
    Json expected = before;
    expected[field.name] = value;
    EXPECT_EQ(ShowJson("ship", "Kestrel")["fields"], expected) << field.name;
    // Puts the old value back, because the next round again expects all other fields to match the
    // first reading.
    ASSERT_EQ(
        Run({"set", "ship", "Kestrel", std::string(field.name) + "=" + before[field.name].dump()})
            .code,
        0);
  }
}

TEST_F(ZkvRecordsTest, SetReportsTheValueThePageShowsAfterTheSave) {
  // 123456789 has no single of its own: the page shows 123456792 after the save.
  const ZkvRun run = Run({"--json", "set", "ship", "Kestrel", "mass=123456789", "--dry-run"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Json::parse(run.out), Json::parse(R"([{"kind": "ship", "name": "Kestrel",
      "file": "Ships\\kestrel.iff", "field": "mass", "caption": "Mass", "old": 1800,
      "new": 123456792}])"));
  // The decoy count is an integer and keeps every digit.
  EXPECT_NE(
      Run({"set", "ship", "Kestrel", "decoys=123456789", "--dry-run"}).out.find("8 → 123456789"),
      std::string::npos);
}

TEST_F(ZkvRecordsTest, DryRunsWriteNothing) {
  const FolderSnapshot before = Snapshot();
  const ZkvRun set = Run({"set", "ship", "Kestrel", "speed_max=640", "--dry-run"});
  EXPECT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(set.out, "ship \"Kestrel\" speed_max: 520 → 640\n");
  const ZkvRun batch = Run({"batch", "ships", "hit_points", "110", "--dry-run"});
  EXPECT_EQ(batch.code, 0) << batch.err;
  // 110 % of 380 is 418, worked out and reported although nothing is stored.
  EXPECT_NE(batch.out.find("ship \"Kestrel\" hit_points: 380 → 418\n"), std::string::npos);
  EXPECT_EQ(ChangedFiles(before, Snapshot()), std::vector<std::string>{});
}

TEST_F(ZkvRecordsTest, SetKeepsTheShipsFirstStateAsItsDefaults) {
  // Makes sure the .def file found later was made by the first set and did not come with the demo
  // game.
  ASSERT_FALSE(std::filesystem::exists(GamePath("Ships\\kestrel.def")));
  ASSERT_EQ(Run({"set", "ship", "Kestrel", "speed_max=640"}).code, 0);
  const std::string defaults = ReadFileText(GamePath("Ships\\kestrel.def"));
  EXPECT_NE(defaults.find("speedmax=520\r\n"), std::string::npos) << defaults;
  ASSERT_EQ(Run({"set", "ship", "Kestrel", "speed_max=700"}).code, 0);
  // The second set starts from 640. Had it written the defaults again, speedmax would no longer be
  // 520.
  EXPECT_EQ(ReadFileText(GamePath("Ships\\kestrel.def")), defaults);
}

struct Refusal {
  std::vector<std::string> args;
  // A fragment is enough, so a case can leave out paths that are known only at run time.
  std::string message;  // part of the text on standard error
};

// Shows the command's arguments as the parameter in test output, which tells the many cases apart.
void PrintTo(const Refusal& refusal, std::ostream* os) {
  *os << ::testing::PrintToString(refusal.args);
}

class ZkvRefusalTest : public ZkvRecordsTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ZkvRefusalTest, SaysWhyAndLeavesEveryFileUnchanged) {
  // Written before the snapshot, so the file counts as part of the first state and an export that
  // replaced it would be seen as a change.
  testkit::write_text_file(dir_.path() / "old.zks", "[Ship]\r\nhp=1\r\n");
  const FolderSnapshot before = Snapshot();
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args) {
    // The parameters are built before any fixture has a temporary folder, so the table holds a
    // marker that is turned into the real path here.
    if (arg == "<old.zks>") arg = (dir_.path() / "old.zks").string();
  }
  const ZkvRun run = Run(args);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(ChangedFiles(before, Snapshot()), std::vector<std::string>{});
}

// Several cases pin a boundary. A mass of 2147483648 is one more than a 32-bit integer holds,
// while 2147483647 fits one but lies above the largest single offered. In the hit_points=1x case a
// good setting stands before the bad one, and in the batch a known ship before an unknown one;
// neither good part may be saved. "tarn" gets a suggestion, whereas the message for "Nobody" ends
// after the name.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ZkvRefusalTest,
    ::testing::Values(
        Refusal{{"set", "ship", "Kestrel", "speed_max=abc"},
                "\"speed_max\": 'abc' is not a valid integer value. Nothing was saved."},
        Refusal{{"set", "ship", "Kestrel", "speed_max=640", "hit_points=1x"},
                "\"hit_points\": '1x' is not a valid integer value"},
        Refusal{{"set", "ship", "Kestrel", "mass=2147483648"},
                "zkv: Range check error\nmass: 2147483648 is outside -2147483648 to 2147483520\n"},
        Refusal{{"set", "ship", "Kestrel", "speed_max=2147483647"},
                "speed_max: 2147483647 is outside -2147483648 to 2147483520"},
        Refusal{{"set", "gun", "Ion Pulse", "refire_delay=99999999999"},
                "refire_delay: 99999999999 is outside -2147483500 to 2147483500"},
        Refusal{{"show", "ship", "Kestral"},
                "There is no ship named \"Kestral\". Did you mean: Kestrel?"},
        Refusal{{"show", "ship", "tarn"},
                "There is no ship named \"tarn\". Did you mean: Tarn Gunboat?"},
        Refusal{{"set", "ship", "Kestrel", "mass="}, "'' is not a valid integer value"},
        Refusal{{"set", "ship", "Kestrel", "warp=9"}, "A ship has no field \"warp\""},
        Refusal{{"set", "ship", "Sorrow Drone", "hit_points=5"},
                "the ship Sorrow Drone has no HITP chunk"},
        Refusal{{"set", "ship", "Nobody", "mass=1"}, "There is no ship named \"Nobody\"."},
        Refusal{{"show", "ship", "Nobody"}, "There is no ship named \"Nobody\"."},
        Refusal{{"batch", "ships", "hit_points", "ten"}, "'ten' is not a valid integer value"},
        Refusal{{"batch", "ships", "hit_points", "1000000000"}, "Integer overflow"},
        Refusal{{"batch", "ships", "warp", "110"}, "can't change \"warp\""},
        Refusal{{"batch", "ships", "mass", "110", "--only", "Kestrel", "Nobody"},
                "There is no ship named \"Nobody\"."},
        Refusal{{"export", "Kestrel", "<old.zks>"}, "Give --yes to replace it"},
        Refusal{{"import", "Kestrel", "missing.zks"}, "File not found"},
        Refusal{{"swap", "Kestrel", "Kestrel"}, "Please do not select the same ship in both lists"},
        Refusal{{"restore", "--yes"}, "There is no backup"}));

TEST_F(ZkvRecordsTest, UsageErrorsExitWithTwo) {
  // The command line and what zkv says of it ("" where the parser words it).
  const std::vector<std::pair<std::vector<std::string>, std::string>> usages = {
      {{}, ""},
      {{"frobnicate"}, ""},
      {{"show", "ship"}, ""},
      {{"set", "ship", "Kestrel", "speed_max"}, "zkv: expected FIELD=VALUE, got \"speed_max\".\n"},
      {{"set", "ship", "Kestrel", "=5"}, "zkv: expected FIELD=VALUE, got \"=5\".\n"},
      {{"set", "ship", "Kestrel", "speed_max=1", "mass=5", "speed_max=2"},
       "zkv: speed_max is given twice; give each field once. Nothing was saved.\n"},
      {{"list", "weapons"},
       "zkv: unknown kind of record \"weapons\"; kinds: ship, gun, missile, pilot, hardpoint, "
       "flame (zkv list also takes mesh).\n"},
      {{"batch", "ships", "mass"}, ""},
      {{"list", "ships", "--colour"}, ""},
  };
  // One snapshot serves all the command lines, as none of them may write.
  const FolderSnapshot before = Snapshot();
  for (const auto& [args, message] : usages) {
    const ZkvRun run = Run(args);
    EXPECT_EQ(run.code, 2) << ::testing::PrintToString(args) << run.err;
    EXPECT_FALSE(run.err.empty());
    if (!message.empty()) {
      // Compares the entire text, so a given message must be all that zkv prints on standard
      // error.
      EXPECT_EQ(run.err, message);
    }
  }
  EXPECT_EQ(ChangedFiles(before, Snapshot()), std::vector<std::string>{});
}

TEST_F(ZkvRecordsTest, HelpListsTheCommandsAndTheJsonShapes) {
  const ZkvRun run = Run({"--help"});
  EXPECT_EQ(run.code, 0);
  for (const char* text :
       {"list", "show", "fields", "set", "batch", "export", "import", "swap", "backup", "restore",
        "patch", "unpatch", R"({"kind", "name", "file", "fields": {FIELD: VALUE, ...}})",
        R"([{"kind", "name", "file", "field", "caption", "old", "new"}, ...])"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
  // The formats are told once, at the top: a command's help is its own.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"mod", "--help"}, {"mod", "export", "--help"}, {"set", "--help"}}) {
    const ZkvRun sub = Run(args);
    EXPECT_EQ(sub.code, 0) << args[0];
    // Looks for the heading of the formats section, which must not be repeated in the help of a
    // subcommand.
    EXPECT_EQ(sub.out.find("JSON (--json)"), std::string::npos) << sub.out;
  }
  const ZkvRun version = Run({"--version"});
  EXPECT_EQ(version.code, 0) << version.err;
  // rfind with position 0 can match only at the start of the text, so this tests a prefix and
  // leaves the rest of the version open.
  EXPECT_EQ(version.out.rfind("zkv 1.", 0), 0u) << version.out;
}

TEST_F(ZkvRecordsTest, ReducedEditingRefusesTheValuesItDoesNotSave) {
  // A default ship with only the form type changed takes the place of Halden's file, and this
  // happens before the snapshot so that it isn't counted as a change.
  testkit::ShipSpec reduced;
  reduced.form_type = testkit::kReducedFormType;
  testkit::write_file(GamePath("Ships\\halden.iff"), testkit::build_ship(reduced).bytes);
  const FolderSnapshot before = Snapshot();
  for (const char* edit : {"gun_energy=5", "decoys=5"}) {
    const ZkvRun run = Run({"set", "ship", "Halden Freighter", edit});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("is edited in reduced mode, which does not save it"), std::string::npos)
        << run.err;
  }
  EXPECT_EQ(ChangedFiles(before, Snapshot()), std::vector<std::string>{});
  // The same ship accepts another field, so the refusal belongs to the two values and not to the
  // ship.
  EXPECT_EQ(Run({"set", "ship", "Halden Freighter", "armour_front=5"}).code, 0);
}

TEST_F(ZkvRecordsTest, TheManPageDescribesEveryCommand) {
  const std::string help = Run({"--help"}).out;
  const std::string page = ReadFileText(std::string(ZKV_SOURCE_DIR) + "/zkv.1");
  // The command list runs from this heading to the next blank line; the first getline below drops
  // the heading itself.
  const std::size_t commands = help.find("Subcommands:");
  ASSERT_NE(commands, std::string::npos);
  std::istringstream lines(help.substr(commands));
  std::string line;
  std::getline(lines, line);
  int described = 0;
  while (std::getline(lines, line) && !line.empty()) {
    // Command lines are indented by two spaces. In "  list  ..." the next space is at 6, so 6 - 2
    // = 4 characters are taken, which gives "list". A line without a further space is taken to its
    // end.
    const std::string command = line.substr(2, line.find(' ', 2) - 2);
    // A command's entry begins its own line: ".B diff" or ".BI "set " ...".
    EXPECT_TRUE(page.find("\n.B " + command + "\n") != std::string::npos ||
                page.find("\n.BI \"" + command + " ") != std::string::npos)
        << command;
    ++described;
  }
  // Guards the parsing: if the layout of the help changed and the loop ended early, the checks
  // inside it would pass without having looked at much.
  EXPECT_GE(described, 12);
}

TEST_F(ZkvRecordsTest, BatchScalesTheFieldOfTheChosenShipsAndSkipsThoseWithoutIt) {
  // Read before the first batch, which scales only hit_points, so its speed_max is still the right
  // one to compare with at the end.
  const Json varkan = ShowJson("ship", "Varkan Raider")["fields"];
  const ZkvRun all = Run({"batch", "ships", "hit_points", "110"});
  ASSERT_EQ(all.code, 0) << all.err;
  EXPECT_NE(all.err.find("Sorrow Drone was skipped: it has no hit_points."), std::string::npos);
  EXPECT_EQ(ShowJson("ship", "Kestrel")["fields"]["hit_points"], 418);
  EXPECT_EQ(ShowJson("ship", "Ember Wisp")["fields"]["hit_points"], 319);  // 290 * 1.1

  // The names pass through --only in any case, and the output gives them as the game spells them.
  // 50 % of 520 is 260.
  const ZkvRun only =
      Run({"--json", "batch", "ships", "speed_max", "50", "--only", "kestrel", "Tarn Gunboat"});
  ASSERT_EQ(only.code, 0) << only.err;
  const Json changes = Json::parse(only.out);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0]["name"], "Kestrel");
  EXPECT_EQ(changes[0]["old"], 520);
  EXPECT_EQ(changes[0]["new"], 260);
  EXPECT_EQ(changes[1]["name"], "Tarn Gunboat");
  EXPECT_EQ(ShowJson("ship", "Varkan Raider")["fields"]["speed_max"], varkan["speed_max"]);
}

// A record saved without a byte of its file changing is not "changed": a
// batch at 100 % lists nothing, counts its records unchanged and, having
// changed nothing, fails to a script. A dry run judges by the shown values.
TEST_F(ZkvRecordsTest, BatchCountsRecordsWhoseBytesStayTheSameAsUnchanged) {
  // The shown damage stays the same at 100 %, so the dry run finds nothing to change in the 12
  // guns and exits with 1, even though the real run after it does rewrite one byte.
  const ZkvRun dry = Run({"batch", "guns", "damage", "100", "--dry-run"});
  EXPECT_EQ(dry.code, 1);
  EXPECT_EQ(dry.out, "");
  EXPECT_NE(dry.err.find("zkv: 0 changed, 12 unchanged, 0 skipped (dry run)\n"), std::string::npos)
      << dry.err;
  // The first run stores Rail Spitter's needs-ammo byte (2) as the page shows it (1).
  const ZkvRun first = Run({"batch", "guns", "damage", "100"});
  EXPECT_EQ(first.code, 0) << first.err;
  // Damage is listed as 60 to 60 because the record counts as changed by its bytes, whatever the
  // named field did.
  EXPECT_EQ(first.out, "gun \"Rail Spitter\" damage: 60 \u2192 60\n");
  EXPECT_NE(first.err.find("zkv: 1 changed, 11 unchanged, 0 skipped\n"), std::string::npos)
      << first.err;
  const std::string history = Run({"history"}).out;
  // The needs-ammo byte is now stored as shown, so the same command finds nothing left to rewrite
  // and the count moves from 1 changed to 0.
  const ZkvRun again = Run({"batch", "guns", "damage", "100"});
  EXPECT_EQ(again.code, 1);
  EXPECT_EQ(again.out, "");
  EXPECT_NE(again.err.find("zkv: 0 changed, 12 unchanged, 0 skipped\n"), std::string::npos)
      << again.err;
  EXPECT_EQ(Run({"history"}).out, history);  // nothing was written
}

TEST_F(ZkvRecordsTest, LongOperationsShowProgressOnlyOnATerminal) {
  // At 100 % the masses stay as they are, so the second batch can print the same as the first.
  // Another percentage would scale the masses twice and break the comparison of the two outputs.
  const ZkvRun plain = Run({"batch", "ships", "mass", "100"});
  EXPECT_EQ(plain.err.find("\r"), std::string::npos) << plain.err;
  // The second argument makes Run act as on a terminal. The carriage return starts each progress
  // text at the beginning of the line again, and the count runs from 1 to the 7 ships.
  const ZkvRun batch = Run({"batch", "ships", "mass", "100"}, true);
  EXPECT_NE(batch.err.find("\rSaving 1/7 Ember Wisp"), std::string::npos) << batch.err;
  EXPECT_NE(batch.err.find("\rSaving 7/7 Varkan Raider"), std::string::npos) << batch.err;
  EXPECT_EQ(batch.out, plain.out);  // the changes themselves go to standard output alike
  const ZkvRun backup = Run({"backup"}, true);
  EXPECT_NE(backup.err.find("\rBacking up files... "), std::string::npos) << backup.err;
}

TEST_F(ZkvRecordsTest, BatchSkipsAShipWhoseFileIsMissing) {
  // Only the file goes; zkv still knows the ship by name and has to report it as skipped. The
  // batch nevertheless exits with 0 because other ships were changed, among them Kestrel from 1800
  // to 3600.
  std::filesystem::remove(GamePath("Ships\\varkan.iff"));
  const ZkvRun run = Run({"batch", "ships", "mass", "200"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find("Varkan Raider was skipped: it could not be loaded (Couldn't find file "),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ShowJson("ship", "Kestrel")["fields"]["mass"], 3600);
}

}  // namespace
}  // namespace zkv::testing
