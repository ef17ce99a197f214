#include "install/stream_file.h"

#ifdef _WIN32
#include "gamefile/posix_on_windows.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <vector>

#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"

namespace zkv {

namespace {

int g_fail_copy_step = 0;  // 0: no injected failure; n > 0: the n-th step fails
bool g_in_kernel_copy = true;
std::int64_t g_copy_step = 0;  // 0: kCopyStep
std::int64_t g_kernel_bytes = 0;

void ConsumeCopyStep(const std::string& target) {
  if (g_fail_copy_step > 0 && --g_fail_copy_step == 0) throw IoError(kIoDiskFull, target);
}

#ifdef __linux__
// Errors that say the kernel cannot copy between these two files (other file
// systems, a kernel without the call, special files), not that the copy failed.
bool KernelCannotCopy(int err) {
  return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP ||
         err == EPERM || err == ETXTBSY;
}
#endif

}  // namespace

ReadOnlyFile::ReadOnlyFile(std::string file_name)
    : name_(std::move(file_name)), file_(FileDescriptor::Open(name_, O_RDONLY)) {
  if (file_.IsDirectory()) throw IoError(kIoAccessDenied, name_);
  ::posix_fadvise(file_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

std::size_t ReadOnlyFile::Read(std::span<std::uint8_t> buffer) {
  return file_.Read(buffer.data(), buffer.size());
}

std::size_t ReadOnlyFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> buffer) const {
  return file_.ReadAt(offset, buffer.data(), buffer.size());
}

std::int64_t CopyPageSize() {
#ifdef __linux__
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page > 0) return page;
#endif
  return 4096;
}

void CutBack(AtomicFile& file, std::int64_t size) {
  const int fd = file.descriptor();
#ifdef _WIN32
  const bool cut = ::_chsize_s(fd, size) == 0 && ::_lseeki64(fd, size, SEEK_SET) == size;
#else
  const bool cut = ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
                   ::lseek(fd, static_cast<off_t>(size), SEEK_SET) == static_cast<off_t>(size);
#endif
  if (!cut) ThrowIoFromErrno(errno, file.target());
}

void CopyInto(AtomicFile& to, const ReadOnlyFile& from, std::int64_t at, std::int64_t count,
              const std::function<void(std::int64_t)>& copied) {
#ifdef __linux__
  // The kernel's copy moves whole pages of the page cache. Between positions
  // that lie differently within their pages (as most records of an archive
  // do) it copies slower than reads and writes of large blocks, so such
  // copies go through the buffer.
  const std::int64_t start = ::lseek(to.descriptor(), 0, SEEK_CUR);
  bool in_kernel = g_in_kernel_copy && start >= 0 && (at - start) % CopyPageSize() == 0;
#endif
  std::vector<std::uint8_t> buffer;  // only for a copy the kernel does not make
  std::int64_t done = 0;
  while (done < count) {
    ConsumeCopyStep(to.target());
    const std::int64_t step = std::min(count - done, g_copy_step > 0 ? g_copy_step : kCopyStep);
    std::int64_t step_done = 0;
    while (step_done < step) {
#ifdef __linux__
      if (in_kernel) {
        loff_t source_offset = at + done + step_done;
        const ssize_t n = ::copy_file_range(from.descriptor(), &source_offset, to.descriptor(),
                                            nullptr, static_cast<std::size_t>(step - step_done), 0);
        if (n > 0) {
          step_done += n;
          g_kernel_bytes += n;
          continue;
        }
        if (n == 0) throw IoError(kIoReadBeyondEnd, from.name());
        if (errno == EINTR) continue;
        if (!KernelCannotCopy(errno)) ThrowIoFromErrno(errno, to.target());
        in_kernel = false;
      }
#endif
      // No larger than the copy needs: a restore copies many small files.
      if (buffer.empty()) {
        buffer.resize(static_cast<std::size_t>(
            std::min<std::int64_t>(count, static_cast<std::int64_t>(kCopyBufferSize))));
      }
      const auto want = std::min(static_cast<std::size_t>(step - step_done), buffer.size());
      const std::size_t n =
          from.ReadAt(at + done + step_done, std::span<std::uint8_t>(buffer.data(), want));
      if (n < want) throw IoError(kIoReadBeyondEnd, from.name());
      to.Write(std::span<const std::uint8_t>(buffer.data(), n));
      step_done += static_cast<std::int64_t>(n);
    }
#ifdef __linux__
    // Hands the step to the disk at once, so that the final fdatasync only
    // waits for the last one (a hint; durability comes from the commit).
    // Writes through the buffer get the same hint from AtomicFile::Write.
    if (in_kernel) {
      ::sync_file_range(to.descriptor(), static_cast<off_t>(start + done), step,
                        SYNC_FILE_RANGE_WRITE);
    }
#endif
    done += step;
    copied(done);
  }
}

namespace testing {
void FailCopyStepAfter(int n) { g_fail_copy_step = n; }
void UseInKernelCopy(bool use) { g_in_kernel_copy = use; }
void SetCopyStep(std::int64_t bytes) { g_copy_step = bytes; }
std::int64_t BytesCopiedByKernel() { return g_kernel_bytes; }
}  // namespace testing

}  // namespace zkv
