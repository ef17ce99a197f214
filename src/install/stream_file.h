// Streaming access for the long copies of the backup and the restore: a file
// held open for reading from start to end. (The positioned primitives of
// gamefile/ open and close the file at every call, which suits single values,
// not copies.)
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zkv {

// The block size of the archive copies: one buffer of this size carries all bytes.
inline constexpr std::size_t kCopyBlockSize = 4097;

// An existing file opened for reading only, so that read-only sources (a
// setup folder on a read-only medium, a write-protected game file) can be
// copied. Failures raise IoError.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(std::string file_name);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  std::int64_t Size() const;
  // Reads up to buffer.size() bytes at the current position; fewer only at
  // the end of the file.
  std::size_t Read(std::span<std::uint8_t> buffer);
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  int fd_ = -1;
};

}  // namespace zkv
