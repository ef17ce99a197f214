#include "gamefile/file_access.h"

#ifdef _WIN32
#include "gamefile/posix_on_windows.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "gamefile/byte_order.h"
#include "gamefile/errors.h"
#include "gamefile/file_descriptor.h"

namespace zkv {

namespace {

int g_write_budget = 0;  // 0: no injected failure; n > 0: the n-th write fails
ReplacementObserver* g_observer = nullptr;

// How many written bytes AtomicFile collects before it starts their writeback.
constexpr std::int64_t kWritebackStep = 4 << 20;

void ConsumeWrite(const std::string& file_name) {
  if (g_write_budget > 0 && --g_write_budget == 0) throw IoError(kIoDiskFull, file_name);
}

// Writes through the descriptor, counted by the injected write failure.
void WriteAt(const FileDescriptor& file, std::int64_t pos, const std::uint8_t* bytes,
             std::size_t count) {
  ConsumeWrite(file.name());
  file.WriteAt(pos, bytes, count);
}

using Fd = FileDescriptor;

bool NoOneMayWrite(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// Opens an existing file for reading and writing.
Fd OpenExisting(const std::string& file_name) {
  const int fd = ::open(file_name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) ThrowIoFromErrno(errno, file_name);
  Fd file(fd, file_name);
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowIoFromErrno(errno, file_name);
  if (NoOneMayWrite(st)) throw IoError(kIoAccessDenied, file_name);
  return file;
}

// Creates a file or truncates an existing one, for reading and writing.
Fd OpenCreate(const std::string& file_name) {
  struct stat st {};
  if (::stat(file_name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || NoOneMayWrite(st)) throw IoError(kIoAccessDenied, file_name);
  }
  const int fd = ::open(file_name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) ThrowIoFromErrno(errno, file_name);
  return Fd(fd, file_name);
}

void ReadExactly(const std::string& file_name, std::int64_t pos, std::uint8_t* buffer,
                 std::size_t count) {
  const Fd file = OpenExisting(file_name);
  if (file.ReadAt(pos, buffer, count) != count) throw IoError(kIoReadBeyondEnd, file_name);
}

void WriteExisting(const std::string& file_name, std::int64_t pos, const std::uint8_t* bytes,
                   std::size_t count) {
  const Fd file = OpenExisting(file_name);
  WriteAt(file, pos, bytes, count);
}

// The file that a replacement must change: a symbolic link is followed, so
// the link stays a link.
std::string ReplacementTarget(const std::string& target_name) {
  std::error_code ec;
  if (std::filesystem::is_symlink(target_name, ec)) {
    const auto real = std::filesystem::canonical(target_name, ec);
    if (!ec) return real.string();
  }
  return target_name;
}

}  // namespace

std::uint8_t ReadByteAt(const std::string& file_name, std::int32_t offset) {
  std::uint8_t b = 0;
  ReadExactly(file_name, offset, &b, 1);
  return b;
}

std::uint16_t ReadWordAt(const std::string& file_name, std::int32_t offset) {
  std::uint8_t b[2];
  ReadExactly(file_name, offset, b, 2);
  return LoadLe16(b);
}

std::int32_t ReadDWordAt(const std::string& file_name, std::int32_t offset) {
  std::uint8_t b[4];
  ReadExactly(file_name, offset, b, 4);
  return static_cast<std::int32_t>(LoadLe32(b));
}

float ReadFloatAt(const std::string& file_name, std::int32_t offset, float& value,
                  std::int32_t back) {
  std::uint8_t b[4];
  ReadExactly(file_name, static_cast<std::int64_t>(offset) - back, b, 4);
  value = LoadLeSingle(b);
  return value;
}

std::int32_t ReadBytesAt(const std::string& file_name, std::int32_t offset,
                         std::span<std::uint8_t> buffer, std::int32_t count) {
  if (count < 0 || static_cast<std::size_t>(count) > buffer.size()) throw RangeError();
  const Fd file = OpenExisting(file_name);
  return static_cast<std::int32_t>(
      file.ReadAt(offset, buffer.data(), static_cast<std::size_t>(count)));
}

std::int32_t ReadStringAt(const std::string& file_name, std::int32_t offset, std::string& text) {
  const Fd file = OpenExisting(file_name);
  std::int64_t pos = offset;
  std::int32_t consumed = 0;
  std::uint8_t block[256];
  for (;;) {
    const std::size_t n = file.ReadAt(pos, block, sizeof block);
    for (std::size_t i = 0; i < n; ++i) {
      ++consumed;
      if (block[i] == 0) return consumed;
      text.push_back(static_cast<char>(block[i]));
    }
    if (n < sizeof block) throw IoError(kIoReadBeyondEnd, file_name);
    pos += static_cast<std::int64_t>(n);
  }
}

void WriteByteAt(const std::string& file_name, std::int32_t offset, std::uint8_t value) {
  WriteExisting(file_name, offset, &value, 1);
}

void WriteBytesAt(const std::string& file_name, std::int32_t offset,
                  std::span<const std::uint8_t> bytes, std::int32_t count) {
  if (count < 0 || static_cast<std::size_t>(count) > bytes.size()) throw RangeError();
  WriteExisting(file_name, offset, bytes.data(), static_cast<std::size_t>(count));
}

void WriteDWordAt(const std::string& file_name, std::int32_t offset, std::int32_t value) {
  std::uint8_t b[4];
  StoreLe32(b, static_cast<std::uint32_t>(value));
  WriteExisting(file_name, offset, b, 4);
}

void WriteFloatAt(const std::string& file_name, std::int32_t offset, std::int32_t back,
                  float value) {
  std::uint8_t b[4];
  StoreLeSingle(b, value);
  WriteExisting(file_name, static_cast<std::int64_t>(offset) - back, b, 4);
}

void AddToWordBE(const std::string& file_name, std::int32_t offset, std::int32_t delta,
                 bool subtract) {
  std::uint8_t b[2] = {0, 0};
  ReadBytesAt(file_name, offset, b, 2);
  const std::int64_t word = LoadBe16(b);
  const std::int64_t result = subtract ? word - delta : word + delta;
  if (result < 0 || result > 65535) throw RangeError();
  std::uint8_t lo = 0, hi = 0;
  SplitWord(static_cast<std::int32_t>(result), lo, hi);
  const std::uint8_t out[2] = {hi, lo};
  WriteBytesAt(file_name, offset, out, 2);
}

std::int32_t FindBytes(const std::string& file_name, std::span<const std::uint8_t, 8> pattern,
                       std::int32_t start_offset) {
  const Fd file = OpenExisting(file_name);
  if (start_offset < 0) throw IoError(kIoNegativeSeek, file_name);
  const std::int64_t size = file.Size();
  // Blocks overlap by seven bytes so that no candidate position is missed.
  constexpr std::size_t kBlock = 64 * 1024;
  std::vector<std::uint8_t> buffer(kBlock + 7);
  std::int64_t pos = start_offset;
  while (pos + 8 <= size) {
    const std::size_t n = file.ReadAt(pos, buffer.data(), buffer.size());
    if (n < 8) break;
    const auto end = buffer.begin() + static_cast<std::ptrdiff_t>(n);
    const auto hit = std::search(buffer.begin(), end, pattern.begin(), pattern.end());
    if (hit != end) return static_cast<std::int32_t>(pos + (hit - buffer.begin()));
    pos += static_cast<std::int64_t>(n) - 7;
  }
  return -1;
}

void AppendFile(const std::string& source_name, const std::string& dest_name, bool keep_dest) {
  const Fd source = OpenExisting(source_name);
  const Fd dest = keep_dest ? OpenExisting(dest_name) : OpenCreate(dest_name);
  std::int64_t out = dest.Size();
  std::int64_t in = 0;
  std::uint8_t block[1024];
  for (;;) {
    const std::size_t n = source.ReadAt(in, block, sizeof block);
    if (n == 0) break;
    WriteAt(dest, out, block, n);
    in += static_cast<std::int64_t>(n);
    out += static_cast<std::int64_t>(n);
  }
}

bool CreateEmptyFile(const std::string& file_name) {
  OpenCreate(file_name);
  return true;
}

void StringToBytes(const std::string& text, Bytes& buffer, std::uint8_t& count) {
  if (text.size() + 1 > 255) throw RangeError();
  buffer.assign(text.begin(), text.end());
  buffer.insert(buffer.end(), 10, 0);
  count = static_cast<std::uint8_t>(text.size() + 1);
}

void SplitWord(std::int32_t value, std::uint8_t& lo, std::uint8_t& hi) {
  if (value < 0 || value > 65535) throw RangeError();
  hi = static_cast<std::uint8_t>(value / 256);
  lo = static_cast<std::uint8_t>(value - hi * 256);
}

std::uint16_t MakeWord(std::int32_t lo, std::int32_t hi) {
  if (lo < 0 || lo > 255 || hi < 0 || hi > 255) throw RangeError();
  return static_cast<std::uint16_t>(lo + hi * 256);
}

bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
               std::int32_t count) {
  if (count < 0 || static_cast<std::size_t>(count) > a.size() ||
      static_cast<std::size_t>(count) > b.size()) {
    throw RangeError();
  }
  return std::equal(a.begin(), a.begin() + count, b.begin());
}

bool FileExists(const std::string& file_name) {
  struct stat st {};
  return !file_name.empty() && ::stat(file_name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& dir_name) {
  struct stat st {};
  return !dir_name.empty() && ::stat(dir_name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t FileSize(const std::string& file_name) {
  struct stat st {};
  if (::stat(file_name.c_str(), &st) != 0) ThrowIoFromErrno(errno, file_name);
  return st.st_size;
}

void DeleteFileIfExists(const std::string& file_name) {
  if (::unlink(file_name.c_str()) != 0 && errno != ENOENT) ThrowIoFromErrno(errno, file_name);
}

void ForceDirectories(const std::string& dir_name) {
  if (dir_name.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(dir_name, ec);
  if (ec) ThrowIoFromErrno(ec.value(), dir_name);
}

AtomicFile::AtomicFile(std::string target_name) : target_(ReplacementTarget(target_name)) {
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || NoOneMayWrite(st) || ::access(target_.c_str(), W_OK) != 0) {
      throw IoError(kIoAccessDenied, target_);
    }
    mode_ = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0666 & ~mask;
  }
  const std::filesystem::path target_path(target_);
  const std::string dir = target_path.has_parent_path() ? target_path.parent_path().string() : ".";
  std::string pattern = dir + "/." + target_path.filename().string() + ".zkv-XXXXXX";
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) ThrowIoFromErrno(errno, target_);
  temp_ = pattern;
  ::fchmod(fd_, static_cast<mode_t>(mode_));
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

void AtomicFile::Write(std::span<const std::uint8_t> bytes) {
  ConsumeWrite(target_);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIoFromErrno(errno, target_);
    }
    if (n == 0) throw IoError(kIoDiskFull, target_);
    done += static_cast<std::size_t>(n);
  }
  // Large files are handed to the disk while they are written, so that the
  // fdatasync of Commit only waits for the last few megabytes. A hint only:
  // durability still comes from Commit.
  written_ += static_cast<std::int64_t>(bytes.size());
  if (written_ - started_writeback_ >= kWritebackStep) {
    ::sync_file_range(fd_, started_writeback_, written_ - started_writeback_,
                      SYNC_FILE_RANGE_WRITE);
    started_writeback_ = written_;
  }
}

void NoContentCheck(const std::string&) {}

ReplacementObserver* SetReplacementObserver(ReplacementObserver* observer) {
  ReplacementObserver* previous = g_observer;
  g_observer = observer;
  return previous;
}

void AtomicFile::Commit(const ReplacementCheck& check) {
  ConsumeWrite(target_);
  if (::fdatasync(fd_) != 0) ThrowIoFromErrno(errno, target_);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) ThrowIoFromErrno(errno, target_);
  check(temp_);
  // The observer's own replacements (its store) are not observed again.
  ReplacementObserver* const observer = g_observer;
  if (observer != nullptr) {
    g_observer = nullptr;
    try {
      observer->BeforeReplace(target_, temp_);
    } catch (...) {
      g_observer = observer;
      throw;
    }
    g_observer = observer;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) ThrowIoFromErrno(errno, target_);
  temp_.clear();
  if (observer != nullptr) {
    g_observer = nullptr;
    observer->AfterReplace(target_);
    g_observer = observer;
  }
}

void ReplaceFile(const std::string& source_name, const std::string& target_name,
                 const ReplacementCheck& check) {
  // Only the target is written, so the source may be read-only.
  const int fd = ::open(source_name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowIoFromErrno(errno, source_name);
  const Fd source(fd, source_name);
  if (source.IsDirectory()) throw IoError(kIoAccessDenied, source_name);
  AtomicFile target(target_name);
  std::vector<std::uint8_t> block(64 * 1024);
  std::int64_t pos = 0;
  for (;;) {
    const std::size_t n = source.ReadAt(pos, block.data(), block.size());
    if (n == 0) break;
    target.Write(std::span<const std::uint8_t>(block.data(), n));
    pos += static_cast<std::int64_t>(n);
  }
  target.Commit(check);
}

namespace testing {
void FailWriteAfter(int n) { g_write_budget = n; }
}  // namespace testing

}  // namespace zkv
