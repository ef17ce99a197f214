// A game folder's lock held as another process holds it: through an open of
// the lock file of its own, whose record names that process. A waiting
// writer sees it as it sees any other program.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#include "gamefile/windows_api.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include "gamefile/folder_lock.h"
#include "gamefile/save_history.h"

namespace zkv::testing {

class ForeignLock {
 public:
  // Takes the lock and writes `record` as the lock file's contents.
  ForeignLock(const GameDir& game, const std::string& record) {
    std::filesystem::create_directories(game.Path(kHistoryFolder));
    const std::string path = FolderLockPath(game);
#ifdef _WIN32
    file_ = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED at{};
    at.OffsetHigh = kLockByteOffsetHigh;
    held_ = file_ != INVALID_HANDLE_VALUE &&
            ::LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
#else
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
#endif
    if (held_) Write(record);
  }
  ~ForeignLock() { Release(); }
  ForeignLock(const ForeignLock&) = delete;
  ForeignLock& operator=(const ForeignLock&) = delete;

  bool held() const { return held_; }
  // Writes `record`, then lets the lock go.
  void Release(const std::string& record = "") {
    if (held_ && !record.empty()) Write(record);
#ifdef _WIN32
    if (held_) {
      OVERLAPPED at{};
      at.OffsetHigh = kLockByteOffsetHigh;
      ::UnlockFileEx(file_, 0, 1, 0, &at);
    }
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
#else
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
#endif
    held_ = false;
  }

 private:
  void Write(const std::string& record) {
#ifdef _WIN32
    LARGE_INTEGER start{};
    DWORD written = 0;
    ::SetFilePointerEx(file_, start, nullptr, FILE_BEGIN);
    ::WriteFile(file_, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    ::SetEndOfFile(file_);
#else
    ASSERT_EQ(::pwrite(fd_, record.data(), record.size(), 0), static_cast<ssize_t>(record.size()));
    ASSERT_EQ(::ftruncate(fd_, static_cast<off_t>(record.size())), 0);
#endif
  }

#ifdef _WIN32
  HANDLE file_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
  bool held_ = false;
};

}  // namespace zkv::testing
