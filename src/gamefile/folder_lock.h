// One writer at a time per game folder. The lock is an advisory lock of the
// file zkvedit.lock in the folder "ZKVEdit History" (flock on Linux,
// LockFileEx on Windows), so it ends with its process whatever way that ends.
// The lock file says who holds the lock (process, program, command) for the
// message of a writer that waits, and counts the holders that
// changed files of the folder, so that work begun before the lock was taken
// can tell whether the folder changed under it.
//
// Within one process the lock is taken once per folder: a lock of a folder
// this process already holds joins it, and the folder is free again when the
// last of them ends. The lock file is not inherited by programs started
// meanwhile.
//
// A folder whose lock file cannot be made (a read-only game folder, or a
// history folder that is no plain folder) is not locked: nothing can be
// replaced in it either, and reading is never refused.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "gamefile/errors.h"
#include "gamefile/game_paths.h"

namespace zkv {

inline constexpr const char* kFolderLockName = "zkvedit.lock";
// On Windows the lock is the byte at this offset × 2^32 of the lock file, far
// beyond its record, which a Windows lock would keep others from reading.
inline constexpr std::uint32_t kLockByteOffsetHigh = 0x40000000;
inline constexpr std::chrono::milliseconds kDefaultLockWait{10000};

// The lock file of a game folder: "ZKVEdit History\zkvedit.lock".
std::string FolderLockPath(const GameDir& game);

// Who holds a folder's lock, as its lock file says.
struct LockHolder {
  std::int64_t pid = 0;  // 0: nobody
  std::string program;   // "zkv", "ZKVEdit"
  std::string command;   // what it is doing ("set ship Kestrel hit_points=999")

  // "zkv set ship Kestrel hit_points=999 (pid 1234)".
  std::string Text() const;
  bool operator==(const LockHolder&) const = default;
};

struct LockRequest {
  std::string program;
  std::string command;
  // How long to wait for another holder before giving up.
  std::chrono::milliseconds wait = kDefaultLockWait;
  // Told while waiting, once for each holder seen, and told nobody (pid 0)
  // once the lock is taken after a wait.
  std::function<void(const LockHolder& holder)> waiting = {};
  // Called every few milliseconds while waiting (a window keeps painting).
  std::function<void()> idle = {};
};

// The lock was still held by another process when the wait ended.
class FolderBusy : public Error {
 public:
  explicit FolderBusy(const LockHolder& holder);
  const LockHolder& holder() const { return holder_; }

 private:
  LockHolder holder_;
};

// The lock of one game folder, held from construction to destruction.
class FolderLock {
 public:
  // Takes the lock, waiting up to request.wait while another process holds
  // it (request.waiting is told who); raises FolderBusy after that.
  FolderLock(const GameDir& game, const LockRequest& request);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // The holder replaced files of the folder: the change count goes up when
  // the lock is released, and the lock file names this holder as the last
  // one that changed the folder.
  void NoteChange();
  // The folder's change count when this process took the lock.
  std::uint64_t ChangesBefore() const;
  // Who changed the folder last before this process took the lock.
  LockHolder LastChanger() const;

 private:
  std::string key_;  // empty: the folder is not locked
};

// The folder's change count as its lock file says now (0 when it has none),
// read without taking the lock.
std::uint64_t FolderChangeCount(const GameDir& game);

// When this process took the folder's lock; nothing when it does not hold it.
// A file of a replacement in the folder that was last written before then
// belongs to no live writer.
std::optional<std::filesystem::file_time_type> FolderLockTakenAt(const GameDir& game);

namespace testing {
// Makes FolderLock lock nothing (for the benchmark of what the lock costs).
void SetFolderLocking(bool enabled);
}  // namespace testing

}  // namespace zkv
