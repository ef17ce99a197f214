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

std::size_t FileDescriptor::ReadAt(std::int64_t pos, std::uint8_t* buffer,
                                   std::size_t count) const {
  if (pos < 0) throw IoError(kIoNegativeSeek, name_);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, buffer + done, count - done,
                              static_cast<off_t>(pos + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIoFromErrno(errno, name_);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t FileDescriptor::Read(std::uint8_t* buffer, std::size_t count) const {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd_, buffer + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIoFromErrno(errno, name_);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void FileDescriptor::WriteAt(std::int64_t pos, const std::uint8_t* bytes, std::size_t count) const {
  if (pos < 0) throw IoError(kIoNegativeSeek, name_);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(fd_, bytes + done, count - done,
                               static_cast<off_t>(pos + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIoFromErrno(errno, name_);
    }
    if (n == 0) throw IoError(kIoDiskFull, name_);
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace zkv
