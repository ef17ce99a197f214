// Streaming access for the long copies of the backup and the restore: a file
// held open for reading from start to end, and the copy of a stretch of it
// into a file being written. (The positioned primitives of gamefile/ open and
// close the file at every call, which suits single values, not copies.)
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "gamefile/atomic_file.h"
#include "gamefile/file_access.h"
#include "gamefile/file_descriptor.h"

namespace zkv {

// An existing file opened for reading only, so that read-only sources (a
// setup folder on a read-only medium, a write-protected game file) can be
// copied. Failures raise IoError.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(std::string file_name);
  ReadOnlyFile(const ReadOnlyFile&) = delete;  // the descriptor refers to name_
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  std::int64_t Size() const { return file_.Size(); }
  // Reads up to buffer.size() bytes at the current position; fewer only at
  // the end of the file.
  std::size_t Read(std::span<std::uint8_t> buffer);
  // Reads up to buffer.size() bytes at offset, leaving the current position
  // alone; fewer only at the end of the file.
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> buffer) const;
  const std::string& name() const { return name_; }
  int descriptor() const { return file_.get(); }

 private:
  std::string name_;
  FileDescriptor file_;
};

// The most a copy moves between two calls of its `copied` callback (so that a
// progress display keeps moving), and the buffer of a copy that cannot be made
// by the kernel.
inline constexpr std::int64_t kCopyStep = 8 << 20;
inline constexpr std::size_t kCopyBufferSize = 1 << 20;

// The size of the memory pages whose alignment decides whether the kernel
// copies (below).
std::int64_t CopyPageSize();
// Whether this system has the kernel's copy between files at all.
#ifdef __linux__
inline constexpr bool kKernelCopyExists = true;
#else
inline constexpr bool kKernelCopyExists = false;
#endif

// Cuts the new file back to its first `size` bytes; later writes follow them.
void CutBack(AtomicFile& file, std::int64_t size);

// Appends count bytes of `from`, starting at its offset `at`, to `to`. The
// kernel copies them itself (copy_file_range) where both files allow it and
// the two positions lie alike within their memory pages; otherwise they go
// through one buffer of at most kCopyBufferSize bytes. Memory use does not grow with
// count. After every step `copied` gets the number of
// bytes copied so far. A source that ends early fails with "Read beyond end
// of file"; a failing write with its IoError (the bytes already appended stay
// in `to`, which is not committed).
void CopyInto(AtomicFile& to, const ReadOnlyFile& from, std::int64_t at, std::int64_t count,
              const std::function<void(std::int64_t)>& copied);

namespace testing {
// Makes the n-th copy step from now on (1 = the next one) fail with "Disk
// full"; 0 switches the injection off.
void FailCopyStepAfter(int n);
// False: every copy goes through the buffer, as on file systems without an
// in-kernel copy.
void UseInKernelCopy(bool use);
// The most a copy step moves (kCopyStep when 0), so that steps show with small files.
void SetCopyStep(std::int64_t bytes);
// The bytes the kernel copied so far, of all copies.
std::int64_t BytesCopiedByKernel();
}  // namespace testing

}  // namespace zkv
