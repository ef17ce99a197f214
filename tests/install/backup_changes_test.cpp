/*
 * Checks the comparison of a game folder with its backup archive, and putting single files back
 * from it. Small files are written into a temporary folder together with a backup.dat that differs
 * from them in known ways; the comparison then hands each pair of versions to a describer
 * function, which the fixture wraps to note what it was given. The put back is tested for its
 * effect on the files, for its entry in the save history and for leaving the file alone when
 * writing fails.
 */
#include "install/backup_changes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "gamefile/errors.h"
#include "gamefile/fault_injection.h"
#include "gamefile/file_access.h"
#include "gamefile/save_history.h"
#include "support/temp_dir.h"
#include "testkit/backup_archive.h"
#include "testkit/files.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;
using testkit::Bytes;

// The temporary folder is the game folder itself, and backup.dat lies in it. The archive never
// shows up among the changes, since the comparison goes by the archive's records and not by the
// folder's files.
class BackupChangesTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::FailAfter(0); }

  fs::path At(const std::string& relative) const { return dir_.path() / relative; }
  void Put(const std::string& relative, const Bytes& data) const {
    fs::create_directories(At(relative).parent_path());
    testkit::write_file(At(relative), data);
  }
  std::string Archive() const { return At("backup.dat").string(); }
  void WriteArchive(const std::vector<testkit::PackedFile>& files) const {
    testkit::write_file(Archive(), testkit::build_backup_archive(files));
  }
  GameDir Game() const { return GameDir(dir_.str()); }

  // Compares as the history's byte describer does, and notes what it was given.
  std::vector<BackupChange> Changes() {
    seen_.clear();
    BackupComparison comparison =
        ChangesSinceBackup(Game(), Archive(),
                           [this](const std::string& relative, const std::string& old_file,
                                  const std::string& new_file) {
                             // The backed-up version is read during the call, so the tests don't
                             // rely on its path once the comparison is over. For the folder's file
                             // the path itself is what they check.
                             seen_[relative] = {testkit::read_file(old_file), new_file};
                             return DescribeChangedBytes(relative, old_file, new_file);
                           });
    cut_short_ = comparison.cut_short;
    return comparison.changes;
  }

  testing::TempDir dir_;
  // relative → (the backed-up bytes the describer read, the folder's path it got)
  std::map<std::string, std::pair<Bytes, std::string>> seen_;
  std::string cut_short_;  // of the last comparison
};

TEST_F(BackupChangesTest, ListsTheFilesThatDifferFromTheBackupWithWhatChanged) {
  Put("Ships/Kestrel.IFF", {1, 2, 3, 4});
  Put("Game/bullet.iff", {9, 9, 9});
  Put("uxinfo.dat", {5, 6, 7});
  // Kestrel differs at its second and fourth byte, giving 2; the byte uxinfo.dat has grown by
  // counts as 1; and both bytes of the missing pilots.iff count, giving 2. The changes come in the
  // archive's order.
  WriteArchive({{"ships\\kestrel.iff", {1, 0, 3, 0}},  // two bytes changed since
                {"game\\bullet.iff", {9, 9, 9}},       // as backed up
                {"uxinfo.dat", {5, 6}},                // grown by one byte
                {"pilots\\pilots.iff", {8, 8}}});      // gone from the folder
  const Bytes archive_before = testkit::read_file(Archive());

  const std::vector<BackupChange> changes = Changes();
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].file, "Ships\\Kestrel.IFF") << "named as the folder spells it";
  EXPECT_EQ(changes[0].stored, "ships\\kestrel.iff");
  EXPECT_TRUE(changes[0].present);
  EXPECT_EQ(changes[0].changes.other_bytes, 2);
  EXPECT_EQ(changes[1].file, "uxinfo.dat");
  EXPECT_EQ(changes[1].backup_size, 2);
  EXPECT_EQ(changes[1].current_size, 3);
  EXPECT_EQ(changes[1].changes.other_bytes, 1);
  EXPECT_EQ(changes[2].file, "pilots\\pilots.iff");
  EXPECT_FALSE(changes[2].present);
  EXPECT_EQ(changes[2].changes.other_bytes, 2);

  // The describer reads the backed-up version and the folder's own file.
  EXPECT_EQ(seen_.at("Ships\\Kestrel.IFF").first, (Bytes{1, 0, 3, 0}));
  EXPECT_EQ(fs::path(seen_.at("Ships\\Kestrel.IFF").second), At("Ships/Kestrel.IFF"));
  // An unchanged file also goes through the describer; it is dropped from the list only because
  // nothing differs.
  EXPECT_EQ(seen_.at("Game\\bullet.iff").first, (Bytes{9, 9, 9}));
  EXPECT_EQ(seen_.at("pilots\\pilots.iff").second, "") << "a missing file has no path";
  EXPECT_EQ(cut_short_, "");
  // Only read.
  EXPECT_EQ(testkit::read_file(Archive()), archive_before);
  EXPECT_EQ(testkit::read_file(At("Ships/Kestrel.IFF")), (Bytes{1, 2, 3, 4}));
}

// A record whose name leads out of the folder is skipped without reaching the describer, and the
// records after it are still compared. A restore, in contrast, stops at such a name.
TEST_F(BackupChangesTest, NamesOutsideTheFolderAreLeftOutAndOtherArchivesRefused) {
  Put("uxinfo.dat", {1});
  WriteArchive({{"..\\outside.dat", {1, 2}}, {"uxinfo.dat", {2}}});
  const std::vector<BackupChange> changes = Changes();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].file, "uxinfo.dat");
  EXPECT_EQ(seen_.count("..\\outside.dat"), 0u);

  // Eight bytes are enough for an archive head, but they don't hold the right mark, so this is
  // refused for its format and not for its length.
  testkit::write_file(Archive(), {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_THROW(Changes(), Error);
  EXPECT_THROW(PutBackFromBackup(Game(), Archive(), "uxinfo.dat"), Error);
  EXPECT_EQ(testkit::read_file(At("uxinfo.dat")), (Bytes{1}));
}

TEST_F(BackupChangesTest, ABackupCutShortIsComparedUpToItsLastWholeFile) {
  Put("uxinfo.dat", {1});
  Put("Game/bullet.iff", {2});
  WriteArchive({{"uxinfo.dat", {7}}, {"game\\bullet.iff", {8, 8, 8, 8}}});
  Bytes archive = testkit::read_file(Archive());
  // Two of bullet.iff's four bytes remain. Its content differs from the folder's, yet it must not
  // be listed as changed; it is only named in cut_short_.
  archive.resize(archive.size() - 2);  // ends inside the second file
  testkit::write_file(Archive(), archive);
  const std::vector<BackupChange> changes = Changes();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].file, "uxinfo.dat");
  EXPECT_NE(cut_short_.find("bullet.iff"), std::string::npos) << cut_short_;
}

TEST_F(BackupChangesTest, PutBackRestoresOneFileByteForByteAsAnEntryOfTheHistory) {
  Put("Ships/Kestrel.IFF", {1, 2, 3, 4});
  Put("uxinfo.dat", {5, 6, 7});
  WriteArchive(
      {{"ships\\kestrel.iff", {1, 0, 3}}, {"uxinfo.dat", {5}}, {"pilots\\pilots.iff", {8, 8}}});
  SaveHistory history(Game());
  {
    const SaveHistory::Action action(&history, "Put back");
    PutBackFromBackup(Game(), Archive(), "ships\\kestrel.iff");
    PutBackFromBackup(Game(), Archive(), "pilots\\pilots.iff");  // its folder is made
  }
  EXPECT_EQ(testkit::read_file(At("Ships/Kestrel.IFF")), (Bytes{1, 0, 3}));
  EXPECT_EQ(testkit::read_file(At("pilots/pilots.iff")), (Bytes{8, 8}));
  EXPECT_EQ(testkit::read_file(At("uxinfo.dat")), (Bytes{5, 6, 7})) << "the others stay";
  const std::vector<BackupChange> left = Changes();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].file, "uxinfo.dat");

  // The put back can be undone like any save.
  const std::vector<HistoryEntry> entries = history.Entries();
  ASSERT_EQ(entries.size(), 1u);
  // Reverting the one entry undoes both: Kestrel gets its four bytes back, and pilots.iff, which
  // didn't exist before, is removed.
  history.Revert(entries[0]);
  EXPECT_EQ(testkit::read_file(At("Ships/Kestrel.IFF")), (Bytes{1, 2, 3, 4}));
  EXPECT_FALSE(fs::exists(At("pilots/pilots.iff")));

  // A name that the archive doesn't hold is an error, not a silent no-op.
  EXPECT_THROW(PutBackFromBackup(Game(), Archive(), "ships\\ember.iff"), Error);
}

TEST_F(BackupChangesTest, APutBackThatFailsWhileWritingLeavesTheFileAsItWas) {
  Put("uxinfo.dat", {5, 6, 7});
  WriteArchive({{"uxinfo.dat", {5}}});
  testing::FailAfter(1, zkv::testing::Counted::kWritesAndSyncs);
  EXPECT_THROW(PutBackFromBackup(Game(), Archive(), "uxinfo.dat"), IoError);
  // Cleared before the checks, which need working file access. The comparison at the end still
  // finds uxinfo.dat changed, so the failed put back had no effect.
  testing::FailAfter(0);
  EXPECT_EQ(testkit::read_file(At("uxinfo.dat")), (Bytes{5, 6, 7}));
  EXPECT_EQ(Changes().size(), 1u);
}

}  // namespace
}  // namespace zkv
