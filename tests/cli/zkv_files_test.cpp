// zkv's file operations on the demo game: export and import, swap, backup and
// restore, patch and unpatch, with the window's questions answered by flags.
#include <nlohmann/json.hpp>

#include "gamefile/ini_file.h"
#include "ships/ship_file.h"
#include "testkit/backup_archive.h"
#include "testkit/data_tre.h"
#include "zkv_fixture.h"

namespace zkv::testing {
namespace {

using Json = nlohmann::json;

// The game is not written here but by each test, so that a test can change options_ before it
// calls WriteGame().
class ZkvFilesTest : public ZkvTest {
 protected:
  // Values are read back through the command itself, so a test sees what a user would see after
  // the change.
  Json Fields(const std::string& ship) const {
    const ZkvRun run = Run({"--json", "show", "ship", ship});
    EXPECT_EQ(run.code, 0) << run.err;
    return Json::parse(run.out)["fields"];
  }
  // Opens the file anew on each call and so sees what the last command wrote. A missing key gives
  // "(none)", which no stored value in these tests equals.
  std::string Info(const char* key) const {
    return IniFile(GamePath("uxinfo.dat")).ReadString("Info", key, "(none)");
  }
  std::vector<std::string> ArchiveNames() const {
    const auto files = testkit::read_backup_archive(testkit::read_file(GamePath("backup.dat")));
    EXPECT_TRUE(files.has_value());
    std::vector<std::string> names;
    // An unreadable archive fails the check above and then gives an empty list, so the test goes
    // on without touching a missing value.
    for (const testkit::PackedFile& file : files.value_or(std::vector<testkit::PackedFile>{})) {
      names.push_back(file.name);
    }
    return names;
  }

  TempDir files_;  // the user's files outside the game folder
};

TEST_F(ZkvFilesTest, ExportThenImportCarriesAShipsValuesToAnother) {
  WriteGame();
  const std::string chosen = (dir_.path() / "Kestrel.ZKS").string();
  const ZkvRun exported = Run({"export", "Kestrel", chosen});
  ASSERT_EQ(exported.code, 0) << exported.err;
  const std::string written = (dir_.path() / "kestrel.zks").string();  // the name in lower case
  const std::string text = ReadFileText(written);
  // The exchange file is a settings text with CRLF line ends, and its key is speedmax, not the
  // speed_max of the command line.
  EXPECT_NE(text.find("speedmax=520\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("booster=1\r\n"), std::string::npos);

  // The refusal concerns the existing file and not the ship: the same target is accepted with
  // --yes, even for another ship.
  EXPECT_EQ(Run({"export", "Kestrel", written}).code, 1);  // exists: only with --yes
  EXPECT_EQ(Run({"export", "Varkan Raider", written, "--yes"}).code, 0);
  EXPECT_NE(ReadFileText(written).find("speedmax="), std::string::npos);
  // The file holds Varkan Raider's values by now, so Kestrel is exported again; otherwise the
  // import below would carry the wrong ship's values.
  ASSERT_EQ(Run({"export", "Kestrel", written, "--yes"}).code, 0);

  const ZkvRun imported = Run({"import", "Tarn Gunboat", written});
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_NE(imported.out.find("ship \"Tarn Gunboat\" speed_max: "), std::string::npos);
  const Json kestrel = Fields("Kestrel");
  const Json tarn = Fields("Tarn Gunboat");
  for (const char* field : {"speed_max", "hit_points", "armour_left", "shield_rear", "mass"}) {
    EXPECT_EQ(tarn[field], kestrel[field]) << field;
  }
  // The check boxes come along: the file's booster and autoslide are switched on.
  const LoadedShip ship = ReadShipFile(GamePath("Ships\\tarn.iff"));
  EXPECT_TRUE(ship.ship.BoosterInFile);
  EXPECT_TRUE(ship.ship.AutoslideInFile);
}

TEST_F(ZkvFilesTest, ImportOfAFileWithoutABoosterTakesTheBoosterOut) {
  WriteGame();
  const std::string file = (dir_.path() / "hp.zks").string();
  testkit::write_text_file(file, "[Ship]\r\nhp=500\r\n");
  // Taken before the import, to show that the booster really leaves the file and is not merely
  // switched off in place.
  const std::int64_t size = std::filesystem::file_size(GamePath("Ships\\marrow.iff"));
  const ZkvRun run = Run({"import", "Marrow Lancer", file});
  ASSERT_EQ(run.code, 0) << run.err;
  // Only the field that the file names is listed, 510 to 500. The booster goes without a line of
  // its own.
  EXPECT_EQ(run.out, "ship \"Marrow Lancer\" hit_points: 510 → 500\n");
  EXPECT_FALSE(ReadShipFile(GamePath("Ships\\marrow.iff")).ship.BoosterInFile);
  EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(GamePath("Ships\\marrow.iff"))),
            size - 114);
}

// What is no exchange file or mod is refused before it is read: a folder is
// called one, a file far larger than either kind is never read into memory.
TEST_F(ZkvFilesTest, ImportAndModCheckRefuseAFolderAndAHugeFile) {
  WriteGame();
  // The folder and the huge file lie in files_, outside the game, so any difference found at the
  // end would come from the commands.
  const FolderSnapshot before = Snapshot();
  const std::string folder = (files_.path() / "ships").string();
  std::filesystem::create_directory(folder);
  const std::string huge = (files_.path() / "huge.zks").string();
  testkit::write_text_file(huge, "[Ship]\r\nhp=500\r\n");
  // 200 << 20 is 209,715,200 bytes. The start is still a proper [Ship] section, so the refusal can
  // rest only on the size. The 64-bit type keeps the shift free of any narrower limit.
  std::filesystem::resize_file(huge, std::int64_t{200} << 20);  // sparse
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  for (const Case& c : std::vector<Case>{
           {{"import", "Kestrel", folder}, "This is a folder, not an exchange file"},
           {{"import", "Kestrel", huge}, "The file is too large for an exchange file"},
           {{"mod", "check", folder}, "This is a folder, not a mod file"},
           {{"mod", "check", huge}, "The file is too large for a mod file"},
       }) {
    const ZkvRun run = Run(c.args);
    EXPECT_EQ(run.code, 1) << c.args[2];
    // rfind with position 0 tests for a prefix: the reason has to open the message, and the path
    // may follow anywhere after it.
    EXPECT_EQ(run.err.rfind("zkv: " + c.first_line, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.args.back()), std::string::npos) << run.err;
  }
  EXPECT_TRUE(ChangedFiles(before, Snapshot()).empty());
}

TEST_F(ZkvFilesTest, SwapExchangesTheShipsAndSwappingAgainUndoesIt) {
  WriteGame();
  const FolderSnapshot before = Snapshot();
  ASSERT_EQ(Run({"swap", "Kestrel", "Varkan Raider"}).code, 0);
  const FolderSnapshot swapped = Snapshot();
  // The two files trade their whole contents, byte for byte, while their names stay.
  EXPECT_EQ(swapped.at("Ships/kestrel.iff"), before.at("Ships/varkan.iff"));
  EXPECT_EQ(swapped.at("Ships/varkan.iff"), before.at("Ships/kestrel.iff"));
  // Kestrel's data now lies in Varkan Raider's file.
  const ZkvRun show = Run({"--json", "show", "ship", "Kestrel"});
  // The name follows the data: Kestrel is now read from varkan.iff and still has its own top speed
  // of 520.
  EXPECT_EQ(Json::parse(show.out)["file"], "Ships\\varkan.iff");
  EXPECT_EQ(Json::parse(show.out)["fields"]["speed_max"], 520);

  // One swapped ship is enough for the refusal; Tarn Gunboat has not been swapped. Only the same
  // pair can be swapped again, which undoes it.
  const ZkvRun refused = Run({"swap", "Kestrel", "Tarn Gunboat"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("Can't swap ships that are already swapped."), std::string::npos);
  EXPECT_EQ(ChangedFiles(swapped, Snapshot()), std::vector<std::string>{});

  ASSERT_EQ(Run({"swap", "Kestrel", "Varkan Raider"}).code, 0);
  const FolderSnapshot undone = Snapshot();
  EXPECT_EQ(undone.at("Ships/kestrel.iff"), before.at("Ships/kestrel.iff"));
  EXPECT_EQ(undone.at("Ships/varkan.iff"), before.at("Ships/varkan.iff"));
  // After the undo the table still has an entry for Kestrel, which now points to itself.
  EXPECT_EQ(IniFile(GamePath("Ships\\switch.dat")).ReadString("swships", "Kestrel", ""), "Kestrel");
}

TEST_F(ZkvFilesTest, BackupIsMadeOnceAndRestoreNeedsYes) {
  WriteGame();
  // Shows that the key was on before, so the 0 found later is the backup command's doing.
  ASSERT_EQ(Info("AskBackup"), "1");
  const ZkvRun backup = Run({"backup"});
  ASSERT_EQ(backup.code, 0) << backup.err;
  // The first start's offer (whose No deletes backup.dat) is switched off, also in the archive.
  EXPECT_EQ(Info("AskBackup"), "0");
  const std::vector<std::string> names = ArchiveNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "ships\\kestrel.iff"), names.end());
  // The swap table is made first, as at the first start, so that a restore brings it back.
  EXPECT_NE(std::find(names.begin(), names.end(), "ships\\switch.dat"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "data.tre"), names.end());  // Umbrex: never
  const auto archived = testkit::read_backup_archive(testkit::read_file(GamePath("backup.dat")));
  const auto info =
      std::find_if(archived->begin(), archived->end(),
                   [](const testkit::PackedFile& f) { return f.name == "uxinfo.dat"; });
  ASSERT_NE(info, archived->end());
  // The switched-off key has to be in the archived copy as well, or a restore would bring the
  // question back.
  EXPECT_EQ(info->data, testkit::read_file(GamePath("uxinfo.dat")));

  // The state right after the backup, which the restore at the end is measured against.
  const FolderSnapshot made = Snapshot();
  const ZkvRun again = Run({"backup"});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("exists already"), std::string::npos);

  ASSERT_EQ(Run({"set", "ship", "Kestrel", "speed_max=640"}).code, 0);
  const FolderSnapshot changed = Snapshot();
  // Without --yes the command ends with an error and writes nothing, so the set of 640 is still
  // there for the real restore.
  const ZkvRun unasked = Run({"restore"});
  EXPECT_EQ(unasked.code, 1);
  EXPECT_NE(unasked.err.find("Give --yes to restore"), std::string::npos);
  EXPECT_EQ(ChangedFiles(changed, Snapshot()), std::vector<std::string>{});

  const ZkvRun restore = Run({"restore", "--yes"});
  ASSERT_EQ(restore.code, 0) << restore.err;
  EXPECT_EQ(restore.out, "All files restored.\n");
  EXPECT_EQ(Fields("Kestrel")["speed_max"], 520);
  // The defaults and work files the set wrote are no files of the backup: they
  // stay (as does the history, which keeps the set and the restore).
  std::vector<std::string> stayed = ChangedFiles(made, Snapshot());
  std::erase_if(stayed,
                [](const std::string& name) { return name.rfind("ZKVEdit History/", 0) == 0; });
  EXPECT_EQ(stayed, (std::vector<std::string>{"Ships/kestrel.def", "Ships/tempfgtr.if~"}));
}

TEST_F(ZkvFilesTest, ABackupThatStoppedPartWayIsMadeWhole) {
  WriteGame();
  // Two complete records are built and the last 10 bytes cut off, so the second one ends too
  // early. Unlike a complete backup.dat, which is refused as existing already, this one is
  // replaced without being asked about.
  testkit::Bytes partial = testkit::build_backup_archive(
      {{"ships\\kestrel.iff", testkit::read_file(GamePath("Ships\\kestrel.iff"))},
       {"ships\\varkan.iff", testkit::read_file(GamePath("Ships\\varkan.iff"))}});
  partial.resize(partial.size() - 10);  // the second record cut short
  testkit::write_file(GamePath("backup.dat"), partial);
  const ZkvRun backup = Run({"backup"});
  ASSERT_EQ(backup.code, 0) << backup.err;
  const std::vector<std::string> names = ArchiveNames();
  // This ship was not in the partial archive, so its presence shows that the backup was made anew
  // and not just kept.
  EXPECT_NE(std::find(names.begin(), names.end(), "ships\\tarn.iff"), names.end());
}

TEST_F(ZkvFilesTest, DataTreIsPackedOnlyWithItsFlag) {
  // Has to be set before WriteGame(), which lays out the game according to the options.
  options_.exe = testkit::GameExe::kVorune;  // the base game: the question is asked
  WriteGame();
  const ZkvRun without = Run({"backup"});
  ASSERT_EQ(without.code, 0) << without.err;
  // Leaving the archive out is no error: the backup succeeds, and the hint about the flag goes to
  // the error output.
  EXPECT_NE(without.err.find("give --include-data-tre"), std::string::npos) << without.err;
  std::vector<std::string> names = ArchiveNames();
  EXPECT_EQ(std::find(names.begin(), names.end(), "data.tre"), names.end());

  // A complete backup is never overwritten, so it has to be removed before the second run.
  std::filesystem::remove(GamePath("backup.dat"));
  ASSERT_EQ(Run({"backup", "--include-data-tre"}).code, 0);
  names = ArchiveNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "data.tre"), names.end());
}

TEST_F(ZkvFilesTest, PatchWhenNeededAndUnpatch) {
  WriteGame();
  const testkit::DataTreSpec tre;
  // Kept whole, since unpatch has to bring back every byte and not only those at the patched
  // offsets.
  const testkit::Bytes original = testkit::read_file(GamePath("data.tre"));
  const ZkvRun patch = Run({"patch"});
  ASSERT_EQ(patch.code, 0) << patch.err;
  EXPECT_EQ(patch.out, "Data.tre patched successfully.\n");
  const testkit::Bytes patched = testkit::read_file(GamePath("data.tre"));
  // Each offset of the default spec has to hold the patched value, not just the first.
  for (std::uint32_t offset : tre.offsets) EXPECT_EQ(patched[offset], 0x41) << offset;

  // A second run leaves the archive and the recorded bytes alone.
  const FolderSnapshot once = Snapshot();
  EXPECT_EQ(Run({"patch"}).out, "data.tre is patched already.\n");
  EXPECT_EQ(ChangedFiles(once, Snapshot()), std::vector<std::string>{});

  const ZkvRun unpatch = Run({"--json", "unpatch"});
  ASSERT_EQ(unpatch.code, 0) << unpatch.err;
  // The message is compared letter for letter, so its spelling is part of the expected output.
  EXPECT_EQ(Json::parse(unpatch.out), (Json{{"messages", {"Uninstall successfull"}}}));
  EXPECT_EQ(testkit::read_file(GamePath("data.tre")), original);
}

TEST_F(ZkvFilesTest, PatchFailuresExitWithOne) {
  WriteGame();
  std::filesystem::remove(GamePath("data.tre"));
  const ZkvRun missing = Run({"patch"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("data.tre not found."), std::string::npos) << missing.err;

  // No patch has run in this game, so unpatch stops with a message about a file it cannot find and
  // the same exit code 1.
  const ZkvRun unpatch = Run({"unpatch"});
  EXPECT_EQ(unpatch.code, 1);
  EXPECT_NE(unpatch.err.find("Couldn't find file "), std::string::npos) << unpatch.err;

  // The game is written again without the install data. Having nothing to patch is reported on the
  // normal output and counts as success, unlike the two failures above.
  options_.install_data = false;
  WriteGame();
  const ZkvRun none = Run({"patch"});
  EXPECT_EQ(none.code, 0);
  EXPECT_NE(none.out.find("No patch of data.tre is configured"), std::string::npos);
}

}  // namespace
}  // namespace zkv::testing
