// The record readers inside one operation, where every file is read once into
// memory and its items walked there, against the same readers going to the
// file at every value, on every record file of the demo game and of the odd
// game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "gamefile/operation_scope.h"
#include "records/field_diff.h"
#include "records/mesh_records.h"
#include "records/ship_records.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/demo_game.h"
#include "testkit/odd_game.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;

// What a reader gave: its records, or its error's text.
struct Read {
  std::vector<FileRecord> records;
  std::string error;
};

Read ReadRecords(const RecordFiles& kind, const std::vector<RecordEntry>& catalogue,
                 const std::string& relative, const std::string& path) {
  Read read;
  try {
    read.records = kind.ReadFile(catalogue, relative, path);
  } catch (const std::exception& e) {
    read.error = e.what();
  }
  return read;
}

// Every file of a game folder that a kind holds records of, read both ways.
int CompareEveryRecordFile(const fs::path& dir, const std::string& info_file) {
  testing::ScriptedDialogs dialogs;
  testing::RecordingLauncher launcher;
  GameSession session(GameDir(dir.string()), info_file, dialogs, launcher);
  int compared = 0;
  for (const auto& found : fs::recursive_directory_iterator(dir)) {
    if (!found.is_regular_file()) continue;
    std::string relative = found.path().lexically_relative(dir).string();
    for (char& c : relative) {
      if (c == '/') c = '\\';
    }
    for (const RecordFiles* kind : RecordFileKinds()) {
      if (!kind->HoldsRecords(relative)) continue;
      const std::vector<RecordEntry> catalogue = kind->Catalogue(session);
      const Read direct = ReadRecords(*kind, catalogue, relative, found.path().string());
      const OperationScope operation;
      const Read once = ReadRecords(*kind, catalogue, relative, found.path().string());
      const Read again = ReadRecords(*kind, catalogue, relative, found.path().string());
      SCOPED_TRACE(relative + " as " + kind->singular());
      EXPECT_EQ(once.error, direct.error);
      EXPECT_EQ(again.error, direct.error);
      EXPECT_EQ(once.records.size(), direct.records.size());
      EXPECT_EQ(again.records.size(), direct.records.size());
      const std::size_t common =
          std::min({once.records.size(), again.records.size(), direct.records.size()});
      for (std::size_t i = 0; i < common; ++i) {
        EXPECT_EQ(once.records[i].entry.name, direct.records[i].entry.name);
        EXPECT_EQ(once.records[i].values, direct.records[i].values);
        EXPECT_EQ(once.records[i].ranges, direct.records[i].ranges);
        EXPECT_EQ(again.records[i].values, direct.records[i].values);
      }
      ++compared;
    }
  }
  return compared;
}

TEST(OperationReadsTest, EveryRecordFileReadsAsWithoutTheOperation) {
  testing::TempDir demo, odd;
  testkit::DemoOptions options;
  options.setup_folder = false;
  const testkit::DemoGame game = testkit::writeDemoGame(demo.path(), options);
  EXPECT_GT(CompareEveryRecordFile(demo.path(), game.info_file), 10);
  const oddgame::OddGame odd_game = oddgame::BuildOddGame(odd.path(), {.strays = true});
  EXPECT_GT(CompareEveryRecordFile(odd.path(), odd_game.info_file), 10);
}

// The hardpoint and flame lists, read in one pass, are what each name's
// entry gives.
TEST(OperationReadsTest, PositionListsAreTheEntriesOfTheirNames) {
  testing::TempDir dir;
  const oddgame::OddGame odd_game = oddgame::BuildOddGame(dir.path());
  testing::ScriptedDialogs dialogs;
  testing::RecordingLauncher launcher;
  GameSession session(GameDir(dir.str()), odd_game.info_file, dialogs, launcher);
  for (const RecordKind* kind : {&HardpointRecords(), &FlameRecords()}) {
    const std::vector<RecordEntry> list = kind->List(session);
    const std::vector<std::string> names = kind->Names(session);
    ASSERT_EQ(list.size(), names.size()) << kind->plural();
    EXPECT_FALSE(list.empty()) << kind->plural();
    for (std::size_t i = 0; i < names.size(); ++i) {
      const RecordEntry entry = kind->Entry(session, names[i]);
      EXPECT_EQ(list[i].name, entry.name);
      EXPECT_EQ(list[i].file, entry.file) << entry.name;
    }
  }
}

// One describer serves an operation; a change of the catalogue within it
// names the next files' records after the new one.
TEST(OperationReadsTest, AnOperationsDescriberFollowsTheCatalogue) {
  testing::TempDir dir, copies;
  testkit::DemoOptions options;
  options.setup_folder = false;
  testkit::writeDemoGame(dir.path(), options);
  testing::ScriptedDialogs dialogs;
  testing::RecordingLauncher launcher;
  GameSession session(GameDir(dir.str()), "uxinfo.dat", dialogs, launcher);
  const DescribeFileChanges describe = MakeOperationFileDescriber(session);
  const std::string varkan = session.game.Path("Ships\\varkan.iff");
  const std::string empty = (copies.path() / "none").string();
  const auto first_name = [&] {
    const FileChanges changes = describe("Ships\\varkan.iff", empty, varkan);
    return changes.fields.empty() ? std::string() : changes.fields[0].name;
  };
  const OperationScope operation;
  EXPECT_EQ(first_name(), "Varkan Raider");
  // After a swap, Kestrel's data lies in Varkan Raider's file.
  session.switches.WriteString("swships", "Kestrel", "Varkan Raider");
  session.switches.WriteString("swships", "Varkan Raider", "Kestrel");
  EXPECT_EQ(first_name(), "Kestrel");
}

}  // namespace
}  // namespace zkv
