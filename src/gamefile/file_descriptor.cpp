/*
 * Moves bytes between a caller's buffer and one open file, which is either a system descriptor or
 * a byte vector of the memory folder; a set memory_ picks the second. ReadAt and WriteAt take
 * their place from the caller, while Read and Write go on from a current position, kept by the
 * system for a disk file and in memory_position_ for a memory file. Disk transfers run through
 * Repeat, which joins partial transfers and retries interrupted ones. Moving hands the descriptor
 * over, so that one object closes it.
 */
#include "gamefile/file_descriptor.h"

#ifdef _WIN32
#include "gamefile/posix_on_windows.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/memory_folder.h"

namespace zkv {

// A failed close goes unreported here, as a destructor must not throw; a writer that needs to know
// calls Close first.
FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1 and no memory file, so its destructor closes nothing. It keeps its
// name.
FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      folder_(std::exchange(other.folder_, nullptr)),
      memory_(std::exchange(other.memory_, nullptr)),
      memory_position_(other.memory_position_),
      name_(other.name_) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Without this test, assigning a file to itself would close its own descriptor.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    folder_ = std::exchange(other.folder_, nullptr);
    memory_ = std::exchange(other.memory_, nullptr);
    memory_position_ = other.memory_position_;
    name_ = other.name_;
  }
  return *this;
}

FileDescriptor FileDescriptor::Open(const std::string& name, int flags, int mode) {
  const int fd = ::open(name.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) ThrowIoFromErrno(errno, name);
  return FileDescriptor(fd, name);
}

std::int64_t FileDescriptor::Size() const {
  if (memory_) return static_cast<std::int64_t>(memory_->size());
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowIoFromErrno(errno, name());
  return st.st_size;
}

unsigned FileDescriptor::Mode() const {
  // A memory file passes as a regular file that everyone may read and write, so tests of the mode
  // accept it.
  if (memory_) return S_IFREG | 0666;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowIoFromErrno(errno, name());
  return st.st_mode;
}

bool FileDescriptor::IsDirectory() const { return S_ISDIR(Mode()); }

namespace {

// Repeats `step` (one transfer of the bytes from `done` on) until count bytes
// have moved, retrying interrupted calls; stops early where a step moves
// nothing (the end of the file, or a full disk).
template <typename Step>
std::size_t Repeat(const std::string& name, std::size_t count, Step step) {
  std::size_t done = 0;
  while (done < count) {
    // The step gets the bytes already moved: if 600 of 1000 went through, the next call asks for
    // 400 from byte 600 on.
    const ssize_t n = step(done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIoFromErrno(errno, name);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::int64_t At(std::int64_t pos, std::size_t done) {
  return pos + static_cast<std::int64_t>(done);
}

}  // namespace

std::size_t FileDescriptor::ReadAt(std::int64_t pos, std::uint8_t* buffer,
                                   std::size_t count) const {
  if (pos < 0) throw IoError(kIoNegativeSeek, name());
  if (memory_) {
    const auto size = static_cast<std::int64_t>(memory_->size());
    // Also keeps size - pos above zero for the minimum below.
    if (pos >= size) return 0;
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(count), size - pos));
    std::memcpy(buffer, memory_->data() + pos, n);
    return n;
  }
  return Repeat(name(), count, [&](std::size_t done) {
    return ::pread(fd_, buffer + done, count - done, At(pos, done));
  });
}

std::size_t FileDescriptor::Read(std::uint8_t* buffer, std::size_t count) {
  if (memory_) {
    const std::size_t n = ReadAt(memory_position_, buffer, count);
    memory_position_ += static_cast<std::int64_t>(n);
    return n;
  }
  return Repeat(name(), count,
                [&](std::size_t done) { return ::read(fd_, buffer + done, count - done); });
}

void FileDescriptor::WriteAt(std::int64_t pos, const std::uint8_t* bytes, std::size_t count) const {
  if (pos < 0) throw IoError(kIoNegativeSeek, name());
  if (memory_) {
    const std::uint64_t end = static_cast<std::uint64_t>(pos) + count;
    // Tested before anything changes, so a refused write leaves the bytes and the length as they
    // were.
    if (end > testing::kMemoryFileLimit) throw IoError(kIoDiskFull, name());
    folder_->Changed();
    // Only ever grows the file: a write in the middle keeps the bytes behind it.
    if (end > memory_->size()) memory_->resize(static_cast<std::size_t>(end));
    if (count > 0) std::memcpy(memory_->data() + pos, bytes, count);
    return;
  }
  const std::size_t done = Repeat(name(), count, [&](std::size_t done) {
    return ::pwrite(fd_, bytes + done, count - done, At(pos, done));
  });
  // Repeat ended early without an error. The bytes that did go through stay in the file.
  if (done < count) throw IoError(kIoDiskFull, name());
}

void FileDescriptor::Write(const std::uint8_t* bytes, std::size_t count) {
  if (memory_) {
    WriteAt(memory_position_, bytes, count);
    // Reached only when WriteAt did not raise, so a failed write leaves the position where it was.
    memory_position_ += static_cast<std::int64_t>(count);
    return;
  }
  const std::size_t done = Repeat(
      name(), count, [&](std::size_t done) { return ::write(fd_, bytes + done, count - done); });
  if (done < count) throw IoError(kIoDiskFull, name());
}

void FileDescriptor::Close() {
  folder_ = nullptr;
  memory_ = nullptr;
  // fd_ is cleared before the close, so that after a failure the destructor does not close the
  // same number again, which may belong to another file by then. A second Close does nothing.
  const int fd = std::exchange(fd_, -1);
  if (fd >= 0 && ::close(fd) != 0) ThrowIoFromErrno(errno, name());
}

}  // namespace zkv
