#include "gamefile/file_descriptor.h"

#ifdef _WIN32
#include "gamefile/posix_on_windows.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>

#include "gamefile/errors.h"

namespace zkv {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t FileDescriptor::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowIoFromErrno(errno, name_);
  return st.st_size;
}

bool FileDescriptor::IsDirectory() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowIoFromErrno(errno, name_);
  return S_ISDIR(st.st_mode);
}

namespace {

// Repeats `step` (one transfer of the bytes from `done` on) until count bytes
// have moved, retrying interrupted calls; stops early where a step moves
// nothing (the end of the file, or a full disk).
template <typename Step>
std::size_t Repeat(const std::string& name, std::size_t count, Step step) {
  std::size_t done = 0;
  while (done < count) {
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

off_t At(std::int64_t pos, std::size_t done) {
  return static_cast<off_t>(pos + static_cast<std::int64_t>(done));
}

}  // namespace

std::size_t FileDescriptor::ReadAt(std::int64_t pos, std::uint8_t* buffer,
                                   std::size_t count) const {
  if (pos < 0) throw IoError(kIoNegativeSeek, name_);
  return Repeat(name_, count, [&](std::size_t done) {
    return ::pread(fd_, buffer + done, count - done, At(pos, done));
  });
}

std::size_t FileDescriptor::Read(std::uint8_t* buffer, std::size_t count) const {
  return Repeat(name_, count,
                [&](std::size_t done) { return ::read(fd_, buffer + done, count - done); });
}

void FileDescriptor::WriteAt(std::int64_t pos, const std::uint8_t* bytes, std::size_t count) const {
  if (pos < 0) throw IoError(kIoNegativeSeek, name_);
  const std::size_t done = Repeat(name_, count, [&](std::size_t done) {
    return ::pwrite(fd_, bytes + done, count - done, At(pos, done));
  });
  if (done < count) throw IoError(kIoDiskFull, name_);
}

}  // namespace zkv
