// Every kind zkv changes (ships, guns, missiles, pilots, hardpoints, flames),
// the same way: set then show gives back each field in its own place, one set
// changes one field, a dry run writes nothing and a refused value changes no
// file.
#include <map>
#include <nlohmann/json.hpp>

#include "zkv_fixture.h"

namespace zkv::testing {
namespace {

using Json = nlohmann::json;

// One parameter of the suite: the kind and the record go to the command line as they stand here.
// What counts as a name differs by kind: a pilot goes by its number, a hardpoint or flame by its
// ship and entry, as in "Kestrel/gun_c".
struct KindCase {
  std::string kind;
  std::string name;  // a record of the demo game
};

// GoogleTest calls this overload when it prints a parameter, so a failure reads "gun Ion Pulse"
// rather than a dump of bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.kind << " " << c.name; }

class ZkvKindTest : public ZkvTest, public ::testing::WithParamInterface<KindCase> {
 protected:
  void SetUp() override { WriteGame(); }

  // Uses EXPECT because ASSERT can't stand in a function that returns a value; the output is
  // parsed even after a failed run.
  Json Shown() const {
    const ZkvRun run = Run({"--json", "show", GetParam().kind, GetParam().name});
    EXPECT_EQ(run.code, 0) << run.err;
    return Json::parse(run.out)["fields"];
  }
  Json Fields() const { return Json::parse(Run({"--json", "fields", GetParam().kind}).out); }
  // Leaves the exit code to the caller, because RefusedValuesChangeNoFile expects 1 where the
  // other tests expect 0.
  ZkvRun Set(const std::vector<std::string>& edits, bool dry_run = false) const {
    std::vector<std::string> args = {"set", GetParam().kind, GetParam().name};
    args.insert(args.end(), edits.begin(), edits.end());
    if (dry_run) args.push_back("--dry-run");
    return Run(args);
  }

  // A value of its own for the k-th field within the field's range; `turn`
  // gives another set of values.
  static std::int64_t Distinct(const Json& field, int k, int turn) {
    // The maximum picks the formula. A yes/no field alternates with k, and the next turn flips it.
    // A byte field steps by 7, which shares no factor with 256, so no two of the first 256 fields
    // get the same value: k = 2, turn = 1 gives 18. Wider fields get 100, 137, 174 and so on, 1000
    // more in the next turn, with a minus sign when k is a multiple of 3, so that lost signs show
    // up too.
    const std::int64_t high = field["max"];
    if (high == 1) return (k + turn) % 2;
    if (high == 255) return (7 * k + 3 * turn + 1) % 256;
    const std::int64_t magnitude = 100 + 37 * k + 1000 * turn;
    return k % 3 == 0 ? -magnitude : magnitude;
  }
};

TEST_P(ZkvKindTest, SetThenShowRoundTripsEveryField) {
  const Json fields = Fields();
  // Without this an empty field list would skip the inner loops and the test would pass having
  // checked nothing.
  ASSERT_FALSE(fields.empty());
  // The second turn gives each field a different value, so a field that merely happened to hold
  // its first value can't pass unchanged.
  for (int turn = 0; turn < 2; ++turn) {
    std::vector<std::string> edits;
    Json expected = Json::object();
    int k = 0;
    for (const Json& field : fields) {
      const std::int64_t value = Distinct(field, k++, turn);
      edits.push_back(field["name"].get<std::string>() + "=" + std::to_string(value));
      expected[field["name"].get<std::string>()] = value;
    }
    // The edits go in one command, so two fields sharing a storage place would overwrite each
    // other and one would come back wrong.
    const ZkvRun set = Set(edits);
    ASSERT_EQ(set.code, 0) << set.err;
    const Json shown = Shown();
    for (const auto& [name, value] : expected.items()) EXPECT_EQ(shown[name], value) << name;
  }
}

TEST_P(ZkvKindTest, OneSetChangesOnlyItsField) {
  const Json before = Shown();
  for (const Json& field : Fields()) {
    const std::string name = field["name"];
    const std::int64_t old_value = before[name];
    // The new value has to differ from the old and stay in range. A yes/no field is flipped; the
    // others go up by 7, or to 3 if that would pass the maximum: a byte of 250 would become 257,
    // so it gets 3.
    const std::int64_t value =
        field["max"] == 1 ? 1 - old_value : (old_value + 7 <= field["max"] ? old_value + 7 : 3);
    const ZkvRun set = Set({name + "=" + std::to_string(value)});
    ASSERT_EQ(set.code, 0) << name << ": " << set.err;
    Json expected = before;
    expected[name] = value;
    // Comparing the whole object catches a change in any other shown field as well.
    EXPECT_EQ(Shown(), expected) << name;
    // Puts the old value back, so that `before` is still the right baseline for the next field.
    ASSERT_EQ(Set({name + "=" + std::to_string(old_value)}).code, 0);
  }
}

TEST_P(ZkvKindTest, DryRunWritesNothing) {
  const Json field = Fields()[1];
  const std::string name = field["name"];
  const FolderSnapshot before = Snapshot();
  // With k = 1 and turn = 1 this is 0 for a yes/no field, 11 for a byte and 1174 for a wider
  // field.
  const ZkvRun run = Set({name + "=" + std::to_string(Distinct(field, 1, 1))}, true);
  ASSERT_EQ(run.code, 0) << run.err;
  // The report line shows that the command got as far as working out the change, so the unchanged
  // files below aren't due to an early exit.
  EXPECT_NE(run.out.find(GetParam().kind + " \"" + GetParam().name + "\" " + name + ": "),
            std::string::npos)
      << run.out;
  EXPECT_EQ(ChangedFiles(before, Snapshot()), std::vector<std::string>{});
}

TEST_P(ZkvKindTest, RefusedValuesChangeNoFile) {
  const Json fields = Fields();
  const std::string first = fields[0]["name"];
  const FolderSnapshot before = Snapshot();
  std::vector<std::vector<std::string>> refused = {
      {first + "=abc"},
      {first + "=1", "nonesuch=1"},
      {first + "=99999999999"},
  };
  for (const Json& field : fields) {
    // The first value outside a narrow range (bytes, yes/no fields).
    if (field["max"] < 256) refused.push_back({field["name"].get<std::string>() + "=256"});
  }
  for (const std::vector<std::string>& edits : refused) {
    const ZkvRun run = Set(edits);
    EXPECT_EQ(run.code, 1) << ::testing::PrintToString(edits);
    // Names the field: quoted, or first on the range error's second line.
    const bool named = run.err.find("\"") != std::string::npos ||
                       run.err.find("\n" + edits.back().substr(0, edits.back().find('=')) + ": ") !=
                           std::string::npos;
    EXPECT_TRUE(named) << run.err;
  }
  const ZkvRun missing = Run({"set", GetParam().kind, "Nonesuch 99", first + "=1"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(ChangedFiles(before, Snapshot()), std::vector<std::string>{});
}

// Each kind runs through the four tests above. A new kind needs at least two fields, because the
// dry run edits the second one.
INSTANTIATE_TEST_SUITE_P(Kinds, ZkvKindTest,
                         ::testing::Values(KindCase{"ship", "Kestrel"},
                                           KindCase{"gun", "Ion Pulse"},
                                           KindCase{"missile", "Dart"}, KindCase{"pilot", "2"},
                                           KindCase{"hardpoint", "Kestrel/gun_c"},
                                           KindCase{"flame", "Ember Wisp/Flame 1"}));

TEST_F(ZkvTest, WeaponValuesAreShownAsThePageShowsThem) {
  WriteGame();
  // 333 ms is stored as 0.333 and shown as 333 again; a spoof of 35 % as 0.35.
  const ZkvRun set = Run({"--json", "set", "missile", "Dart", "refire_delay=333", "spoof=35"});
  ASSERT_EQ(set.code, 0) << set.err;
  const Json shown = Json::parse(Run({"--json", "show", "missile", "Dart"}).out)["fields"];
  EXPECT_EQ(shown["refire_delay"], 333);
  EXPECT_EQ(shown["spoof"], 35);

  const ZkvRun batch = Run({"batch", "missiles", "refire_delay", "150", "--only", "Dart"});
  ASSERT_EQ(batch.code, 0) << batch.err;
  EXPECT_EQ(batch.out, "missile \"Dart\" refire_delay: 333 → 499\n");
  const ZkvRun flags = Run({"batch", "missiles", "rear_firing", "110"});
  EXPECT_EQ(flags.code, 1);
  EXPECT_NE(flags.err.find("can't change \"rear_firing\""), std::string::npos);
}

// A position is stored in model units: the change printed is what a show of
// the saved position gives.
TEST_F(ZkvTest, PositionsAreShownAsTheSavedFileGivesThem) {
  WriteGame();
  for (const char* kind : {"hardpoint", "flame"}) {
    const char* name = std::string(kind) == "flame" ? "Ember Wisp/Flame 0" : "Kestrel/gun_c";
    const ZkvRun set = Run({"--json", "set", kind, name, "x=-2147483600", "y=123456789"});
    ASSERT_EQ(set.code, 0) << set.err;
    const Json fields = Json::parse(Run({"--json", "show", kind, name}).out)["fields"];
    std::map<std::string, Json> printed;
    for (const Json& change : Json::parse(set.out)) printed[change["field"]] = change["new"];
    EXPECT_EQ(fields["x"], printed["x"]) << kind;
    EXPECT_EQ(fields["y"], printed["y"]) << kind;
    EXPECT_NE(fields["y"], 123456789) << kind;  // no single holds it in hundredths
  }
}

TEST_F(ZkvTest, ListsEveryKindInThePagesOrder) {
  WriteGame();
  const Json guns = Json::parse(Run({"--json", "list", "guns"}).out);
  ASSERT_FALSE(guns.empty());
  // The braces make a JSON object of name and value pairs, and the extra parentheses keep their
  // commas from splitting the macro's arguments.
  EXPECT_EQ(guns[0], (Json{{"name", "Ion Pulse"}, {"file", "Game\\bullet.iff"}}));
  const Json pilots = Json::parse(Run({"--json", "list", "pilots"}).out);
  ASSERT_EQ(pilots.size(), 5u);
  EXPECT_EQ(pilots[1],
            (Json{{"name", "1"}, {"file", "pilots\\pilots.iff"}, {"caption", "p01=Dace Morrow"}}));
  // rfind with position 0 can match at the start alone, so a result of 0 means that the output
  // begins with this text.
  EXPECT_EQ(Run({"list", "meshes"}).out.rfind("Ember Wisp\tmesh\\ember.iff\nHalden", 0), 0u);
  // The entries of the Mesh page's tables, named after their ship.
  EXPECT_EQ(Run({"list", "hardpoints"}).out.rfind("Ember Wisp/gun_l\tmesh\\ember.iff\n", 0), 0u);
  const Json flames = Json::parse(Run({"--json", "list", "flames"}).out);
  // Flames are found in the ship's file, whereas the hardpoints of the same ship above come from
  // its mesh file.
  ASSERT_EQ(flames.size(), 3u);
  EXPECT_EQ(flames[2], (Json{{"name", "Ember Wisp/Flame 2"}, {"file", "Ships\\ember.iff"}}));
}

}  // namespace
}  // namespace zkv::testing
