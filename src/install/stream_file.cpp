#include "install/stream_file.h"

#ifdef _WIN32
#include "gamefile/posix_on_windows.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>

#include "gamefile/errors.h"

namespace zkv {

ReadOnlyFile::ReadOnlyFile(std::string file_name) : name_(std::move(file_name)) {
  fd_ = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ThrowIoFromErrno(errno, name_);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowIoFromErrno(errno, name_);
  if (S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw IoError(kIoAccessDenied, name_);
  }
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t ReadOnlyFile::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowIoFromErrno(errno, name_);
  return st.st_size;
}

std::size_t ReadOnlyFile::Read(std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = ::read(fd_, buffer.data() + done, buffer.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIoFromErrno(errno, name_);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace zkv
