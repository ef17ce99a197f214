// The few POSIX calls the file primitives use, on Windows (MinGW-w64 has the
// rest: open, read, write, close, stat, unlink). Files are opened in binary
// mode and not inherited; a rename replaces an existing target as it does on
// POSIX. Included only by the Windows build.
#pragma once

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gamefile/windows_api.h"

// Everything that declares a member or overload named like the two calls
// replaced by macros below comes first.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

// Every open of the primitives names O_CLOEXEC: there it also keeps the bytes
// as they are (no text-mode translation of line ends).
#ifndef O_CLOEXEC
#define O_CLOEXEC (_O_BINARY | _O_NOINHERIT)
#endif
#ifndef EDQUOT
#define EDQUOT 10069  // not raised on Windows; kept distinct from ENOSPC
#endif
#ifndef POSIX_FADV_SEQUENTIAL
#define POSIX_FADV_SEQUENTIAL 2
#endif
#ifndef SYNC_FILE_RANGE_WRITE
#define SYNC_FILE_RANGE_WRITE 2
#endif

namespace zkv::posix_on_windows {

inline int ErrnoFromLastError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return EINVAL;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    default:
      return EIO;
  }
}

}  // namespace zkv::posix_on_windows

inline ssize_t pread(int fd, void* buffer, size_t count, off64_t pos) {
  if (_lseeki64(fd, pos, SEEK_SET) < 0) return -1;
  return _read(fd, buffer, static_cast<unsigned>(count));
}

inline ssize_t pwrite(int fd, const void* bytes, size_t count, off64_t pos) {
  if (_lseeki64(fd, pos, SEEK_SET) < 0) return -1;
  return _write(fd, bytes, static_cast<unsigned>(count));
}

inline int fdatasync(int fd) { return _commit(fd); }
// A new temporary file is writable; Windows keeps no other permission bits.
inline int fchmod(int, int) { return 0; }
// Writeback hints do not exist; Commit's flush is what counts.
inline int sync_file_range(int, off64_t, off64_t, unsigned) { return 0; }
inline int posix_fadvise(int, off64_t, off64_t, int) { return 0; }
inline int lstat(const char* name, struct stat* st) { return stat(name, st); }

inline int zkv_mkstemp(char* pattern) {
  const std::size_t length = std::char_traits<char>::length(pattern);
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (_mktemp_s(pattern, length + 1) != 0) return -1;
    const int fd = _open(pattern, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                         _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) return fd;
    for (std::size_t i = length - 6; i < length; ++i) pattern[i] = 'X';
  }
  return -1;
}

inline int zkv_rename(const char* from, const char* to) {
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  errno = zkv::posix_on_windows::ErrnoFromLastError(GetLastError());
  return -1;
}

#define mkstemp(pattern) zkv_mkstemp(pattern)
#define rename(from, to) zkv_rename(from, to)

#endif  // _WIN32
