// zkv mod: field changes exported from one game folder as a .zkm file,
// checked against and applied to another one made by the testkit, as one
// history entry that undoes byte for byte; conflicts, unknown fields and
// hand-edited mods are refused with nothing written.
#include <nlohmann/json.hpp>

#include "gamefile/fault_injection.h"
#include "gamefile/save_history.h"
#include "zkv_fixture.h"

namespace zkv::testing {
namespace {

using Json = nlohmann::json;

// The game files of a snapshot: the history's store and the structural
// edits' work file (which the program leaves on disk) are not game data.
FolderSnapshot GameFiles(FolderSnapshot files) {
  std::erase_if(files, [](const auto& file) {
    return file.first.rfind(kHistoryFolder, 0) == 0 ||
           file.first.find("tempfgtr.if~") != std::string::npos;
  });
  return files;
}

class ZkvModTest : public ZkvTest {
 protected:
  void SetUp() override {
    WriteGame();
    testkit::writeDemoGame(other_.path(), options_);
    // Both folders as a user leaves them after the first start.
    ASSERT_EQ(Run({"backup"}).code, 0);
    ASSERT_EQ(RunOther({"backup"}).code, 0);
  }

  ZkvRun RunOther(std::vector<std::string> args) const { return RunIn(other_, std::move(args)); }
  FolderSnapshot OtherFiles() const { return GameFiles(SnapshotOf(other_.path())); }

  // The modder's three edits, exported as a mod.
  void MakeMod() {
    for (const std::vector<std::string>& set : std::vector<std::vector<std::string>>{
             {"set", "ship", "Kestrel", "speed_max=640", "hit_points=130"},
             {"set", "gun", "Mass Driver", "damage=46"},
             {"set", "missile", "Dart", "rear_firing=1"},
             {"set", "hardpoint", "Kestrel/gun_c", "y=-15"},
             {"set", "flame", "Ember Wisp/Flame 1", "x=75"},
             {"set", "pilot", "1", "value_3=7"}}) {
      ASSERT_EQ(Run(set).code, 0) << set[2];
    }
    const ZkvRun exported = Run({"mod", "export", Mod(), "--title", "Faster Kestrel"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(exported.out, "Wrote 7 changes of 6 records to " + Mod() + ".\n");
  }

  std::string Mod(const std::string& name = "balance.zkm") const {
    return (files_.path() / name).string();
  }
  // A hand-written mod of the demo game with these changes.
  std::string WriteMod(const std::string& changes, const std::string& name = "hand.zkm") const {
    WriteFileText(Mod(name), R"({"format": "zkvedit-mod", "version": 1, "game": "Umbrex",
        "changes": [)" + changes +
                                 "]}");
    return Mod(name);
  }

  TempDir other_;
  TempDir files_;
};

// The change of a kind in a list of the mod's (or check's) changes.
Json OfKind(const Json& changes, const std::string& kind) {
  for (const Json& change : changes) {
    if (change["kind"] == kind) return change;
  }
  ADD_FAILURE() << "no " << kind << " in " << changes.dump();
  return {};
}

TEST_F(ZkvModTest, AModAppliesToAnotherGameFolderAsOneEntryThatUndoesByteForByte) {
  MakeMod();
  const Json mod = Json::parse(ReadFileText(Mod()));
  EXPECT_EQ(mod["format"], "zkvedit-mod");
  EXPECT_EQ(mod["title"], "Faster Kestrel");
  EXPECT_EQ(mod["game"], "Umbrex");
  EXPECT_EQ(OfKind(mod["changes"], "hardpoint"),
            Json::parse(R"({"kind": "hardpoint", "name": "Kestrel/gun_c", "field": "y",
                "from": -70, "to": -15})"));
  EXPECT_EQ(OfKind(mod["changes"], "flame")["name"], "Ember Wisp/Flame 1");

  const FolderSnapshot before = OtherFiles();
  const ZkvRun checked = RunOther({"mod", "check", Mod()});
  EXPECT_EQ(checked.code, 0) << checked.out;
  EXPECT_NE(checked.out.find("applies\tship \"Kestrel\" speed_max: 520 \u2192 640\n"),
            std::string::npos)
      << checked.out;
  EXPECT_NE(checked.out.find("All 7 changes apply."), std::string::npos);
  EXPECT_EQ(OtherFiles(), before) << "a check writes nothing";

  const ZkvRun applied = RunOther({"mod", "apply", Mod()});
  ASSERT_EQ(applied.code, 0) << applied.err;
  EXPECT_NE(applied.out.find("Applied \"mod: Faster Kestrel\": 7 fields of 6 records"),
            std::string::npos)
      << applied.out;
  // Exactly the modder's files changed, to the modder's bytes.
  const FolderSnapshot modder = GameFiles(Snapshot());
  const FolderSnapshot after = OtherFiles();
  const std::vector<std::string> changed = ChangedFiles(before, after);
  EXPECT_FALSE(changed.empty());
  for (const std::string& file : changed) {
    ASSERT_TRUE(modder.count(file)) << file;
    EXPECT_EQ(after.at(file), modder.at(file)) << file;
  }
  EXPECT_EQ(ChangedFiles(after, modder), std::vector<std::string>{});

  // One entry in the history, which one undo takes back whole.
  const Json history = Json::parse(RunOther({"--json", "history"}).out);
  ASSERT_EQ(history.size(), 2u) << "the backup's and the mod's";
  EXPECT_EQ(history[0]["action"], "mod: Faster Kestrel");
  // Applied again, it writes nothing.
  const ZkvRun again = RunOther({"mod", "apply", Mod()});
  EXPECT_EQ(again.code, 0);
  EXPECT_NE(again.out.find("7 changes are applied already"), std::string::npos) << again.out;
  EXPECT_EQ(OtherFiles(), after);
  EXPECT_EQ(Json::parse(RunOther({"--json", "history"}).out).size(), 2u);
  const ZkvRun state = RunOther({"mod", "check", Mod()});
  EXPECT_EQ(state.code, 0);
  EXPECT_NE(state.out.find("All 7 changes are already applied."), std::string::npos);

  const ZkvRun undone = RunOther({"undo", "--yes"});
  ASSERT_EQ(undone.code, 0) << undone.err;
  // It names the mod's entry and the first of the changes it put back.
  EXPECT_EQ(undone.out.rfind("Undid entry 2 \"mod: Faster Kestrel\": ", 0), 0u) << undone.out;
  EXPECT_NE(undone.out.find(" more changes.\n"), std::string::npos) << undone.out;
  EXPECT_EQ(OtherFiles(), before);
}

TEST_F(ZkvModTest, ADryRunPrintsOldToNewAndWritesNothing) {
  MakeMod();
  const FolderSnapshot before = SnapshotOf(other_.path());
  const ZkvRun dry = RunOther({"mod", "apply", Mod(), "--dry-run"});
  EXPECT_EQ(dry.code, 0) << dry.err;
  EXPECT_NE(dry.out.find("ship \"Kestrel\" speed_max: 520 \u2192 640\n"), std::string::npos);
  EXPECT_NE(dry.out.find("flame \"Ember Wisp/Flame 1\" x: 70 \u2192 75\n"), std::string::npos);
  EXPECT_EQ(dry.err, "zkv: dry run, nothing was written.\n");
  EXPECT_EQ(SnapshotOf(other_.path()), before);
}

TEST_F(ZkvModTest, AConflictIsNamedAndNothingIsWrittenUnlessForced) {
  MakeMod();
  ASSERT_EQ(RunOther({"set", "ship", "Kestrel", "speed_max=600"}).code, 0);
  const FolderSnapshot before = SnapshotOf(other_.path());

  const ZkvRun checked = RunOther({"--json", "mod", "check", Mod()});
  EXPECT_EQ(checked.code, 1);
  const Json report = Json::parse(checked.out);
  EXPECT_EQ(report["applies"], false);
  const Json ship = OfKind(report["changes"], "ship");
  EXPECT_EQ(ship["state"], "conflict");
  EXPECT_EQ(ship["found"], 600);
  EXPECT_EQ(OfKind(report["changes"], "gun")["state"], "applies");

  const ZkvRun refused = RunOther({"mod", "apply", Mod()});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(
      refused.err,
      "zkv: The mod does not fit this game folder; nothing was written.\n"
      "change 2, conflict: ship \"Kestrel\" speed_max: 520 \u2192 640; expected 520, found 600\n"
      "zkv: give --force to set the conflicting fields to the mod's values.\n");
  EXPECT_EQ(SnapshotOf(other_.path()), before);

  const ZkvRun forced = RunOther({"mod", "apply", Mod(), "--force"});
  ASSERT_EQ(forced.code, 0) << forced.err;
  EXPECT_NE(forced.out.find("ship \"Kestrel\" speed_max: 600 \u2192 640\n"), std::string::npos);
  EXPECT_NE(forced.out.find("Overrode: ship \"Kestrel\" speed_max: 520 \u2192 640; expected 520, "
                            "found 600\n"),
            std::string::npos)
      << forced.out;
  EXPECT_EQ(Json::parse(RunOther({"--json", "show", "ship", "Kestrel"}).out)["fields"]["speed_max"],
            640);
}

TEST_F(ZkvModTest, TwoModsOfTheSameFieldConflict) {
  const std::string first =
      WriteMod(R"({"kind": "gun", "name": "Mass Driver", "field": "damage", "from": 45, "to": 50})",
               "first.zkm");
  const std::string second =
      WriteMod(R"({"kind": "gun", "name": "Mass Driver", "field": "damage", "from": 45, "to": 60})",
               "second.zkm");
  ASSERT_EQ(RunOther({"mod", "apply", first}).code, 0);
  const ZkvRun refused = RunOther({"mod", "apply", second});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("gun \"Mass Driver\" damage: 45 \u2192 60; expected 45, found 50"),
            std::string::npos)
      << refused.err;
  // Named after the file when it has no title.
  EXPECT_EQ(Json::parse(RunOther({"--json", "history"}).out)[0]["action"], "mod: first.zkm");
}

TEST_F(ZkvModTest, AModOfTheOtherGameAppliesOnlyWhenForced) {
  const std::string mod = WriteMod(
      R"({"kind": "gun", "name": "Mass Driver", "field": "damage", "from": 45, "to": 50})");
  WriteFileText(mod, [&] {
    std::string text = ReadFileText(mod);
    text.replace(text.find("Umbrex"), 6, "Vorune");
    return text;
  }());
  const ZkvRun checked = RunOther({"mod", "check", mod});
  EXPECT_EQ(checked.code, 1);
  EXPECT_NE(checked.out.find("It was made for Vorune, not for Umbrex."), std::string::npos)
      << checked.out;
  const ZkvRun refused = RunOther({"mod", "apply", mod});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("It was made for Vorune, not for Umbrex."), std::string::npos);
  const ZkvRun forced = RunOther({"mod", "apply", mod, "--force"});
  EXPECT_EQ(forced.code, 0) << forced.err;
  EXPECT_NE(forced.out.find("gun \"Mass Driver\" damage: 45 \u2192 50"), std::string::npos);
}

// A hand-edited mod that is no mod, or that names what the game lacks, is
// refused naming the change; nothing is written, not even by --force.
TEST_F(ZkvModTest, HandEditedModsAreRefusedNamingTheChange) {
  const std::string good =
      R"({"kind": "gun", "name": "Mass Driver", "field": "damage", "from": 45, "to": 46})";
  struct Case {
    std::string text;      // the whole file
    std::string expected;  // in the refusal
    // Read as a mod: check lists the problem as a state, and apply names
    // the change by its number and state first ("change 2, refused: ").
    std::string change = {};
  };
  const auto mod = [](const std::string& changes) {
    return R"({"format": "zkvedit-mod", "version": 1, "game": "Umbrex", "changes": [)" + changes +
           "]}";
  };
  const std::vector<Case> cases = {
      {"{\"format\": \"zkvedit-mod\",\n  \"version\": 1,\n  \"game\" \"Umbrex\"}",
       "hand.zkm, line 3, column 17: this is no JSON"},
      {R"({"format": "zkvedit-mod", "version": 1e999})",
       "hand.zkm: this is no JSON (number overflow parsing '1e999')"},
      {R"({"format": "zks", "version": 1, "changes": []})", "this is no ZKVEdit mod"},
      {R"({"format": "zkvedit-mod", "version": 2, "game": "Umbrex", "changes": []})",
       "a mod of version 2, made by a later ZKVEdit"},
      {R"({"format": "zkvedit-mod", "version": 1, "game": "Quake", "changes": []})",
       "its \"game\" is neither \"Vorune\" nor \"Umbrex\""},
      {mod(good + R"(, {"kind": "weapon", "name": "X", "field": "damage", "from": 1, "to": 2})"),
       "change 2: \"weapon\" is no kind of record; a mod changes ship, gun, missile, pilot, "
       "hardpoint, flame."},
      {mod(R"({"kind": "gun", "name": "Mass Driver", "field": "damage", "to": 46})"),
       "change 1 (gun \"Mass Driver\"): it has no \"from\""},
      {mod(R"({"kind": "gun", "name": "Mass Driver", "field": "damage", "from": 45, "to": 4.5})"),
       "change 1 (gun \"Mass Driver\"): its \"to\" (4.5) is neither a whole number nor a text"},
      {mod(R"({"kind": "gun", "name": "Mass Driver", "field": "damage", "from": 45, "too": 46})"),
       "change 1 (gun \"Mass Driver\"): \"too\" is no member of a change"},
      {mod(good + ", " + good),
       "change 2 (gun \"Mass Driver\"): it changes damage again, as "
       "change 1 does"},
      {mod(good + R"(, {"kind": "ship", "name": "Kestrel", "field": "speed_max", "from": 520,
          "to": 99999999999})"),
       // A line of the listing: no "Nothing was saved." inside it.
       "ship \"Kestrel\" speed_max: 520 \u2192 99999999999; speed_max: 99999999999 is outside "
       "-2147483648 to 2147483520\n",
       "change 2, refused: "},
      {mod(R"({"kind": "ship", "name": "Kestrel", "field": "warp", "from": 1, "to": 2})"),
       "ship \"Kestrel\" warp: 1 \u2192 2; a ship has no field \"warp\"",
       "change 1, unknown field: "},
      {mod(good + R"(, {"kind": "ship", "name": "Nowhere", "field": "speed_max", "from": 1,
          "to": 2})"),
       "ship \"Nowhere\" speed_max: 1 \u2192 2; the record is missing (There is no ship named "
       "\"Nowhere\".)",
       "change 2, conflict: "},
  };
  const FolderSnapshot before = SnapshotOf(other_.path());
  for (const Case& c : cases) {
    WriteFileText(Mod("hand.zkm"), c.text);
    const ZkvRun checked = RunOther({"mod", "check", Mod("hand.zkm")});
    EXPECT_EQ(checked.code, 1) << c.text;
    EXPECT_NE((c.change.empty() ? checked.err : checked.out).find(c.expected), std::string::npos)
        << checked.out << checked.err;
    for (const char* force : {"--dry-run", "--force"}) {
      const ZkvRun refused = RunOther({"mod", "apply", Mod("hand.zkm"), force});
      EXPECT_EQ(refused.code, 1) << c.text;
      EXPECT_NE(refused.err.find(c.change + c.expected), std::string::npos) << refused.err;
      EXPECT_EQ(refused.out, "");
    }
    EXPECT_EQ(SnapshotOf(other_.path()), before) << c.text;
  }
}

TEST_F(ZkvModTest, ExportLeavesOutWhatNoFieldCoversAndSaysSo) {
  ASSERT_EQ(Run({"set", "ship", "Kestrel", "speed_max=640"}).code, 0);
  const std::string language = GamePath("language\\spacefli.eng");
  WriteFileText(language, ReadFileText(language) + "!");
  const ZkvRun exported = Run({"mod", "export", Mod()});
  ASSERT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(exported.out,
            "1 file is left out of the mod, wholly or in part, since a mod holds field changes "
            "only. language\\spacefli.eng: no field table describes it (1 byte differs).\n"
            "Wrote 1 change of 1 record to " +
                Mod() + ".\n");
  EXPECT_EQ(Json::parse(ReadFileText(Mod()))["changes"].size(), 1u);
  // An existing file is replaced only when asked to.
  EXPECT_EQ(Run({"mod", "export", Mod()}).code, 1);
  EXPECT_EQ(Run({"mod", "export", Mod(), "--yes"}).code, 0);

  // Nothing a field covers: no mod at all.
  const ZkvRun none = RunOther({"mod", "export", Mod("none.zkm")});
  EXPECT_EQ(none.code, 1);
  EXPECT_FALSE(std::filesystem::exists(Mod("none.zkm")));
}

// A backup cut short gives no mod: one of the files before the cut would
// silently miss the changes of those after it.
TEST_F(ZkvModTest, ExportFromABackupCutShortIsRefused) {
  MakeMod();
  const std::string archive = GamePath("backup.dat");
  std::filesystem::resize_file(archive, std::filesystem::file_size(archive) / 2);
  const ZkvRun exported = Run({"mod", "export", Mod("cut.zkm")});
  EXPECT_EQ(exported.code, 1);
  EXPECT_NE(exported.err.find("ends inside the file"), std::string::npos) << exported.err;
  EXPECT_NE(exported.err.find("no mod was written"), std::string::npos) << exported.err;
  EXPECT_EQ(exported.out, "");
  EXPECT_FALSE(std::filesystem::exists(Mod("cut.zkm")));
}

// The work file of structural edits is the editor's scratch: a mod neither
// holds it nor lists it as left out.
TEST_F(ZkvModTest, ExportPassesOverTheWorkFile) {
  // The backup holds the work file as the first start left it.
  const std::string work = GamePath("Ships\\tempfgtr.if~");
  WriteFileText(work, "x");
  std::filesystem::remove(GamePath("backup.dat"));
  ASSERT_EQ(Run({"backup"}).code, 0);
  ASSERT_EQ(Run({"set", "ship", "Kestrel", "speed_max=640"}).code, 0);
  WriteFileText(work, "y");
  const ZkvRun exported = Run({"mod", "export", Mod()});
  ASSERT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(exported.out, "Wrote 1 change of 1 record to " + Mod() + ".\n");
}

TEST_F(ZkvModTest, ExportOfHistoryEntriesTakesTheirFieldsFromFirstToLast) {
  ASSERT_EQ(Run({"set", "ship", "Kestrel", "speed_max=600"}).code, 0);
  ASSERT_EQ(Run({"set", "gun", "Mass Driver", "damage=46"}).code, 0);
  ASSERT_EQ(Run({"set", "ship", "Kestrel", "speed_max=640"}).code, 0);
  const Json history = Json::parse(Run({"--json", "history"}).out);  // newest first
  ASSERT_EQ(history[2]["action"], "zkv set");
  const ZkvRun exported = Run({"mod", "export", Mod(), "--entry", history[0]["id"].dump(),
                               "--entry", history[2]["id"].dump()});
  ASSERT_EQ(exported.code, 0) << exported.err;
  const Json changes = Json::parse(ReadFileText(Mod()))["changes"];
  EXPECT_EQ(changes, Json::parse(R"([{"kind": "ship", "name": "Kestrel", "field": "speed_max",
      "from": 520, "to": 640}])"));
  EXPECT_EQ(Run({"mod", "export", Mod("x.zkm"), "--entry", "9"}).code, 1);
  EXPECT_EQ(Run({"mod", "export", Mod("x.zkm"), "--entry", "1", "--since-backup"}).code, 2);
}

// A failure at any write, sync or rename of an apply leaves the game files as
// they were: what was written before it is put back.
TEST_F(ZkvModTest, AFailurePartWayPutsBackWhatWasWritten) {
  MakeMod();
  const FolderSnapshot before = OtherFiles();
  int failures = 0;
  for (int k = 1;; ++k) {
    ASSERT_LT(k, 500) << "the apply never succeeded";
    zkv::testing::FailAfter(k);
    const ZkvRun run = RunOther({"mod", "apply", Mod()});
    const bool raised = zkv::testing::InjectedFailureRaised();
    zkv::testing::FailAfter(0);
    if (!raised) {
      EXPECT_EQ(run.code, 0) << run.err;
      break;
    }
    ++failures;
    EXPECT_EQ(run.code, 1) << k;
    EXPECT_NE(run.err.find("The mod could not be applied: "), std::string::npos) << run.err;
    EXPECT_EQ(OtherFiles(), before) << "failure " << k << ": " << run.err;
    if (OtherFiles() != before) break;
  }
  EXPECT_GT(failures, 5);
  EXPECT_NE(OtherFiles(), before);
}

}  // namespace
}  // namespace zkv::testing
