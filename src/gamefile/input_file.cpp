/*
 * Checks that a path names a regular file within a size limit, then reads it whole, with each
 * rejected condition ending in an exception that carries the path.
 */
#include "gamefile/input_file.h"

#ifdef _WIN32
#include "gamefile/posix_on_windows.h"
#else
#include <sys/stat.h>
#endif

#include <cerrno>

#include "gamefile/checked_save.h"
#include "gamefile/errors.h"
#include "gamefile/memory_folder.h"

namespace zkv {

namespace {

[[noreturn]] void Refuse(const std::string& problem, const std::string& path) {
  throw Error(problem + "\n" + WhereText(path, ErrorAction::Current()));
}

std::string TooLarge(std::int64_t size, std::int64_t limit, std::string_view kind) {
  // The limit is shown in whole megabytes, rounded down: 16 << 20 shows as 16, and a limit below 1
  // << 20 would show as 0.
  return "The file is too large for " + std::string(kind) + " (" + std::to_string(size) +
         " bytes; at most " + std::to_string(limit >> 20) + " MB)";
}

}  // namespace

void CheckInputFile(const std::string& path, std::int64_t limit, std::string_view kind) {
  // A file held in memory has no disk entry for stat to judge, so only its size is checked.
  if (testing::MemoryFolderHolding(path)) {
    const std::int64_t size = FileSize(path);
    if (size > limit) Refuse(TooLarge(size, limit, kind), path);
    return;
  }
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    // stat does not run for an empty path, so errno would hold an older error; ENOENT reports it
    // as a missing file.
    ThrowIoFromErrno(path.empty() ? ENOENT : errno, path);
  }
  if (S_ISDIR(st.st_mode)) Refuse("This is a folder, not " + std::string(kind), path);
  if (!S_ISREG(st.st_mode)) {
    Refuse("This is no ordinary file (a pipe or a device), not " + std::string(kind), path);
  }
  if (st.st_size > limit) Refuse(TooLarge(st.st_size, limit, kind), path);
}

Bytes ReadInputFile(const std::string& path, std::int64_t limit, std::string_view kind) {
  CheckInputFile(path, limit, kind);
  Bytes bytes = ReadWholeFile(path);
  if (static_cast<std::int64_t>(bytes.size()) > limit) {
    Refuse(TooLarge(static_cast<std::int64_t>(bytes.size()), limit, kind), path);
  }
  return bytes;
}

}  // namespace zkv
