// The lock of a game folder: its file says who holds it and counts the
// holders that changed the folder; another holder is waited for, named, and
// given up on; locks of one folder in one process join; a folder that cannot
// hold a lock file is not locked.
#include "gamefile/folder_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "gamefile/save_history.h"
#include "support/foreign_lock.h"
#include "support/temp_dir.h"

namespace zkv {
namespace {

using testing::ForeignLock;
using testing::ReadFileText;
using testing::TempDir;

std::string LockText(const GameDir& game) { return ReadFileText(FolderLockPath(game)); }

std::string Own() {
#ifdef _WIN32
  return std::to_string(::GetCurrentProcessId());
#else
  return std::to_string(::getpid());
#endif
}

LockRequest Request(std::chrono::milliseconds wait = std::chrono::milliseconds(50)) {
  return {"zkv", "set ship Kestrel hit_points=999", wait};
}

class FolderLockTest : public ::testing::Test {
 protected:
  TempDir dir_;
  GameDir game_{dir_.str()};
};

TEST_F(FolderLockTest, TheLockFileNamesTheHolderAndCountsTheHoldersThatChanged) {
  {
    const FolderLock lock(game_, Request());
    EXPECT_EQ(LockText(game_), "changes 0\npid " + Own() +
                                   "\nprogram zkv\ncommand set ship Kestrel hit_points=999\n"
                                   "changed-by-pid 0\nchanged-by-program \nchanged-by-command \n");
    EXPECT_TRUE(FolderLockTakenAt(game_).has_value());
  }
  EXPECT_FALSE(FolderLockTakenAt(game_).has_value());
  // A holder that read only changes no count.
  EXPECT_EQ(FolderChangeCount(game_), 0u);
  {
    FolderLock lock(game_, {"ZKVEdit", "\"Ships: Save Modifications\""});
    lock.NoteChange();
  }
  EXPECT_EQ(FolderChangeCount(game_), 1u);
  const FolderLock next(game_, Request());
  EXPECT_EQ(next.ChangesBefore(), 1u);
  EXPECT_EQ(next.LastChanger().Text(), "ZKVEdit \"Ships: Save Modifications\" (pid " + Own() + ")");
}

TEST_F(FolderLockTest, AnotherHolderIsWaitedForNamedAndGivenUpOn) {
  ForeignLock other(
      game_, "changes 4\npid 4242\nprogram ZKVEdit\ncommand \"Ships: Save Modifications\"\n");
  ASSERT_TRUE(other.held());
  std::vector<std::string> told;
  LockRequest request = Request();
  request.waiting = [&](const LockHolder& holder) { told.push_back(holder.Text()); };
  try {
    const FolderLock lock(game_, request);
    ADD_FAILURE() << "the lock was taken while another holds it";
  } catch (const FolderBusy& busy) {
    EXPECT_STREQ(busy.what(),
                 "The game folder is busy: ZKVEdit \"Ships: Save Modifications\" (pid 4242) is "
                 "changing it. Nothing was written; try again when it is done.");
  }
  EXPECT_EQ(told, std::vector<std::string>{"ZKVEdit \"Ships: Save Modifications\" (pid 4242)"});
  EXPECT_FALSE(FolderLockTakenAt(game_).has_value());

  // Once it lets go, the waiter goes on; what it left counts.
  request.wait = std::chrono::minutes(1);
  request.waiting = [&](const LockHolder&) {
    other.Release("changes 5\npid 0\nchanged-by-pid 4242\nchanged-by-program ZKVEdit\n");
  };
  const FolderLock lock(game_, request);
  EXPECT_EQ(lock.ChangesBefore(), 5u);
  EXPECT_EQ(lock.LastChanger().pid, 4242);
}

TEST_F(FolderLockTest, LocksOfOneFolderInOneProcessJoin) {
  auto outer = std::make_unique<FolderLock>(game_, Request());
  {
    // Another spelling of the same folder.
    const FolderLock inner(GameDir((dir_.path() / "." / "").string()), Request());
    EXPECT_FALSE(ForeignLock(game_, "").held());
  }
  EXPECT_FALSE(ForeignLock(game_, "").held());
  outer.reset();
  EXPECT_TRUE(ForeignLock(game_, "").held());
}

TEST_F(FolderLockTest, AFolderWithoutAPlainHistoryFolderIsNotLocked) {
  // The history's name taken by a file: nothing is written into it or beside it.
  testing::WriteFileText(game_.Path(kHistoryFolder), "not a folder");
  {
    const FolderLock lock(game_, Request());
    EXPECT_EQ(FolderChangeCount(game_), 0u);
  }
  EXPECT_EQ(ReadFileText(game_.Path(kHistoryFolder)), "not a folder");
  EXPECT_EQ(ListFolder(dir_.str(), "*", true), std::vector<std::string>{kHistoryFolder});
}

}  // namespace
}  // namespace zkv
