// zkv on a game it may read but not write, the errors of failed writes, and
// the exit status of a batch.
#include <filesystem>

#include "gamefile/fault_injection.h"
#include "gamefile/file_access.h"
#include "support/read_only_tree.h"
#include "zkv_fixture.h"

namespace zkv::testing {
namespace {

class ZkvReadOnlyTest : public ZkvTest {
 protected:
  void SetUp() override { WriteGame(); }
  void TearDown() override { zkv::testing::FailAfter(0, zkv::testing::Counted::kWritesAndSyncs); }

  // "<first line>\n<game path> (<full path>) while <action>" on standard error.
  void ExpectNamedFailure(const ZkvRun& run, const std::string& first, const std::string& file,
                          const std::string& action) const {
    EXPECT_EQ(run.code, 1) << run.err;
    const std::string where =
        first + "\n" + file + " (" + GamePath(file) + ") while " + action + "\n";
    EXPECT_NE(run.err.find(where), std::string::npos) << run.err;
  }
};

TEST_F(ZkvReadOnlyTest, EveryReadingCommandWorksOnAReadOnlyGame) {
  const FolderSnapshot before = Snapshot();
  const ReadOnlyTree read_only(dir_.path());
  const std::vector<std::pair<std::vector<std::string>, std::string>> reads = {
      {{"list", "ships"}, "Kestrel\tShips\\kestrel.iff\n"},
      {{"show", "ship", "Kestrel"}, "speed_max=520\n"},
      {{"show", "gun", "Ion Pulse"}, "# gun \"Ion Pulse\""},
      {{"show", "missile", "Dart"}, "# missile \"Dart\""},
      {{"show", "pilot", "1"}, "# pilot \"1\""},
      {{"list", "meshes"}, "Kestrel"},
      {{"fields", "ship"}, "speed_max"},
      {{"history"}, ""},
  };
  for (const auto& [args, shown] : reads) {
    const ZkvRun run = Run(args);
    EXPECT_EQ(run.code, 0) << ::testing::PrintToString(args) << run.err;
    EXPECT_NE(run.out.find(shown), std::string::npos) << run.out;
  }
  EXPECT_EQ(ChangedFiles(before, Snapshot()), std::vector<std::string>{});
}

// Writing commands fail naming the file and what was being done, and
// nothing changes.
TEST_F(ZkvReadOnlyTest, WritingCommandsOnAReadOnlyGameNameTheFileAndTheAction) {
  struct Case {
    std::vector<std::string> args;
    const char* file;
    const char* action;
    const char* first = "zkv: File access denied";
  };
  const Case cases[] = {
      {{"set", "ship", "Kestrel", "mass=1000"}, "Ships\\kestrel.iff", "saving Kestrel"},
      {{"set", "gun", "Ion Pulse", "speed=5"}, "Game\\bullet.iff", "saving Ion Pulse"},
      {{"set", "missile", "Dart", "speed=5"}, "Game\\missile.iff", "saving Dart"},
      {{"swap", "Kestrel", "Tarn Gunboat"},
       "Ships\\kestrel.iff",
       "swapping Kestrel and Tarn Gunboat"},
      {{"backup"}, "uxinfo.dat", "writing the backup"},
      {{"patch"}, "uninstall.dat", "patching data.tre", "Install failed: File access denied"},
  };
  const FolderSnapshot before = Snapshot();
  const ReadOnlyTree read_only(dir_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ExpectNamedFailure(Run(c.args), c.first, c.file, c.action);
  }
  EXPECT_EQ(ChangedFiles(before, Snapshot()), std::vector<std::string>{});
}

// The same operations on a writable game whose file refuses the write: read
// only, or on a full disk.
TEST_F(ZkvReadOnlyTest, AFailedWriteNamesTheFileAndTheActionWhateverTheCause) {
  struct Case {
    std::vector<std::string> args;
    const char* file;  // the file that is made read-only
    const char* action;
  };
  const Case cases[] = {
      {{"set", "ship", "Kestrel", "mass=1000"}, "Ships\\kestrel.iff", "saving Kestrel"},
      {{"set", "gun", "Ion Pulse", "speed=5"}, "Game\\bullet.iff", "saving Ion Pulse"},
      {{"set", "pilot", "1", "value_1=5"}, "pilots\\pilots.iff", "saving 1"},
      {{"swap", "Kestrel", "Tarn Gunboat"}, "Ships\\tarn.iff", "swapping Kestrel and Tarn Gunboat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // After a first run the defaults files exist: the write that fails is the record's.
    ASSERT_EQ(Run(c.args).code, 0);
    const FolderSnapshot before = Snapshot();
    {
      const ReadOnlyTree read_only(GamePath(c.file));
      ExpectNamedFailure(Run(c.args), "zkv: File access denied", c.file, c.action);
    }
    zkv::testing::FailAfter(1, zkv::testing::Counted::kWritesAndSyncs);
    const ZkvRun full = Run(c.args);
    zkv::testing::FailAfter(0, zkv::testing::Counted::kWritesAndSyncs);
    EXPECT_EQ(full.code, 1);
    EXPECT_EQ(full.err.rfind("zkv: Disk full\n", 0), 0u) << full.err;
    EXPECT_NE(full.err.find(" while " + std::string(c.action) + "\n"), std::string::npos)
        << full.err;
    // Only the work file of ship saves, which stays on disk, may have changed.
    std::vector<std::string> changed = ChangedFiles(before, Snapshot());
    std::erase(changed, std::filesystem::path("Ships/tempfgtr.if~").make_preferred().string());
    EXPECT_EQ(changed, std::vector<std::string>{});
  }
  // A table that is missing is named too.
  std::filesystem::remove(GamePath("Game\\bullet.iff"));
  const ZkvRun missing = Run({"show", "gun", "Ion Pulse"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("zkv: File not found\nGame\\bullet.iff ("), std::string::npos)
      << missing.err;
}

TEST_F(ZkvReadOnlyTest, ABatchThatChangesNothingExitsWithOne) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* summary;
  };
  const Case cases[] = {
      {{"batch", "ships", "hit_points", "110", "--dry-run"}, 0, "6 changed, 1 skipped (dry run)"},
      {{"batch", "ships", "hit_points", "110", "--only", "Sorrow Drone"},
       1,
       "0 changed, 1 skipped"},
      {{"batch", "ships", "hit_points", "110", "--only", "Kestrel", "Sorrow Drone"},
       0,
       "1 changed, 1 skipped"},
      {{"batch", "ships", "hit_points", "110"}, 0, "6 changed, 1 skipped"},
  };
  for (const Case& c : cases) {
    const ZkvRun run = Run(c.args);
    EXPECT_EQ(run.code, c.code) << ::testing::PrintToString(c.args) << run.err;
    EXPECT_NE(run.err.find("zkv: " + std::string(c.summary) + "\n"), std::string::npos) << run.err;
  }
  // Every record skipped because none can be written (each says so before
  // anything is written): a failure, with the count.
  const FolderSnapshot before = Snapshot();
  const ReadOnlyTree read_only(dir_.path());
  const ZkvRun run = Run({"batch", "ships", "mass", "110"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("zkv: Kestrel was skipped: Read-only: the file " +
                         GamePath("Ships\\kestrel.iff") + " cannot be written.\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("zkv: 0 changed, 7 skipped\n"), std::string::npos) << run.err;
  EXPECT_EQ(ChangedFiles(before, Snapshot()), std::vector<std::string>{});
}

}  // namespace
}  // namespace zkv::testing
