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
#include <cstring>
#include <filesystem>
#include <system_error>

#include "gamefile/byte_order.h"
#include "gamefile/errors.h"
#include "gamefile/file_descriptor.h"
#include "gamefile/game_paths.h"

namespace zkv {

namespace {

ReplacementObserver* g_observer = nullptr;
testing::MemoryFolder* g_memory = nullptr;

// How many written bytes AtomicFile collects before it starts their writeback.
constexpr std::int64_t kWritebackStep = 4 << 20;

// --- fault injection (testing::FailOperationAfter and friends) --------------

enum class Operation { kWrite, kSync, kRename };

struct Injection {
  int countdown = 0;         // 0: off; n > 0: the n-th counted call fails
  bool writes_only = false;  // FailWriteAfter: syncs count as writes, renames not at all
  bool raised = false;
  int counted = 0;
  std::int64_t free_space = -1;  // negative: no limit
};
Injection g_injection;

// Counts one call and raises the injected failure when it is this one.
void Count(Operation operation, const std::string& file_name) {
  if (g_injection.writes_only && operation == Operation::kRename) return;
  ++g_injection.counted;
  if (g_injection.countdown == 0 || --g_injection.countdown > 0) return;
  g_injection.raised = true;
  if (operation == Operation::kWrite || g_injection.writes_only) {
    throw IoError(kIoDiskFull, file_name);
  }
  ThrowIoFromErrno(EIO, file_name);
}

// How many of `count` new bytes the (limited) disk still takes.
std::size_t Space(std::size_t count) {
  if (g_injection.free_space < 0) return count;
  const auto fits = static_cast<std::size_t>(
      std::min<std::int64_t>(g_injection.free_space, static_cast<std::int64_t>(count)));
  g_injection.free_space -= static_cast<std::int64_t>(fits);
  return fits;
}

testing::MemoryFolder* MemoryFor(std::string_view path) {
  return g_memory != nullptr && g_memory->Holds(path) ? g_memory : nullptr;
}

// The memory file of an existing file's name (the file is looked for first:
// that is the common case of the fuzz targets); IoError when the name lies
// in the memory folder but no such file is there; nullptr for a disk file.
Bytes* ExistingMemoryFile(const std::string& file_name) {
  if (g_memory == nullptr) return nullptr;
  if (Bytes* file = g_memory->Find(file_name)) return file;
  if (g_memory->Holds(file_name)) throw IoError(kIoFileNotFound, file_name);
  return nullptr;
}

// One write as the injected faults let it happen: counted, and cut to what
// the (limited) disk still takes, after which it fails as on a full disk.
// `transfer` writes the first `fits` bytes.
template <typename Transfer>
void InjectedWrite(const std::string& file_name, std::size_t count, Transfer transfer) {
  Count(Operation::kWrite, file_name);
  const std::size_t fits = Space(count);
  transfer(fits);
  if (fits < count) throw IoError(kIoDiskFull, file_name);
}

// Writes at pos of an open file, counted by the fault injection.
void WriteAt(const FileDescriptor& file, std::int64_t pos, const std::uint8_t* bytes,
             std::size_t count) {
  if (pos < 0) throw IoError(kIoNegativeSeek, file.name());
  InjectedWrite(file.name(), count, [&](std::size_t fits) { file.WriteAt(pos, bytes, fits); });
}

bool NoOneMayWrite(unsigned mode) { return (mode & 0222) == 0; }
bool IsFolder(unsigned mode) { return S_ISDIR(mode); }

// Opens an existing file with `flags`, unless `refused` tells by its mode
// that it may not be opened so. A file of the memory folder is always
// readable and writable.
FileDescriptor OpenExisting(const std::string& file_name, int flags, bool (*refused)(unsigned)) {
  if (Bytes* file = ExistingMemoryFile(file_name)) {
    return FileDescriptor(*g_memory, *file, file_name);
  }
  FileDescriptor file = FileDescriptor::Open(file_name, flags);
  if (refused(file.Mode())) throw IoError(kIoAccessDenied, file_name);
  return file;
}

// Opens an existing file for reading and writing.
FileDescriptor OpenExisting(const std::string& file_name) {
  return OpenExisting(file_name, O_RDWR, NoOneMayWrite);
}

// Opens an existing file for reading only: reading never needs write access.
FileDescriptor OpenForReading(const std::string& file_name) {
  return OpenExisting(file_name, O_RDONLY, IsFolder);
}

// The folder a file of that name lies in ("." for a bare name).
std::string FolderOf(const std::string& file_name) {
  const std::filesystem::path path(file_name);
  return path.has_parent_path() ? path.parent_path().string() : std::string(".");
}

// Refuses to add, rename or remove a file in a folder whose permission bits
// allow no one to write (whoever runs the program, as for files).
void CheckFolderTakesFiles(const std::string& file_name) {
  struct stat st {};
  if (::stat(FolderOf(file_name).c_str(), &st) == 0 && NoOneMayWrite(st.st_mode)) {
    throw IoError(kIoAccessDenied, file_name);
  }
}

// Creates a file or truncates an existing one, for reading and writing.
FileDescriptor OpenCreate(const std::string& file_name) {
  if (testing::MemoryFolder* memory = MemoryFor(file_name)) {
    memory->Put(file_name, {});
    return FileDescriptor(*memory, *memory->Find(file_name), file_name);
  }
  struct stat st {};
  if (::stat(file_name.c_str(), &st) == 0) {
    if (IsFolder(st.st_mode) || NoOneMayWrite(st.st_mode)) {
      throw IoError(kIoAccessDenied, file_name);
    }
  } else {
    CheckFolderTakesFiles(file_name);
  }
  return FileDescriptor::Open(file_name, O_RDWR | O_CREAT | O_TRUNC, 0666);
}

void ReadExactly(const std::string& file_name, std::int64_t pos, std::uint8_t* buffer,
                 std::size_t count) {
  const FileDescriptor file = OpenForReading(file_name);
  if (file.ReadAt(pos, buffer, count) != count) throw IoError(kIoReadBeyondEnd, file_name);
}

void WriteExisting(const std::string& file_name, std::int64_t pos, const std::uint8_t* bytes,
                   std::size_t count) {
  WriteAt(OpenExisting(file_name), pos, bytes, count);
}

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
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
  const FileDescriptor file = OpenForReading(file_name);
  return static_cast<std::int32_t>(
      file.ReadAt(offset, buffer.data(), static_cast<std::size_t>(count)));
}

std::int32_t ReadStringAt(const std::string& file_name, std::int32_t offset, std::string& text) {
  const FileDescriptor file = OpenForReading(file_name);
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
  const FileDescriptor file = OpenForReading(file_name);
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
  const FileDescriptor source = OpenForReading(source_name);
  const FileDescriptor dest = keep_dest ? OpenExisting(dest_name) : OpenCreate(dest_name);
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
  if (testing::MemoryFolder* memory = MemoryFor(file_name)) {
    return memory->Find(file_name) != nullptr;
  }
  struct stat st {};
  return !file_name.empty() && ::stat(file_name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& dir_name) {
  if (testing::MemoryFolder* memory = MemoryFor(dir_name)) {
    // The root and every folder that holds a file exist.
    std::string folder = dir_name;
    if (folder.back() != '/') folder += '/';
    if (folder == memory->root()) return true;
    for (const std::string& file : memory->Files()) {
      if (file.compare(0, folder.size(), folder) == 0) return true;
    }
    return false;
  }
  struct stat st {};
  return !dir_name.empty() && ::stat(dir_name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MayWrite(const std::string& name) {
  if (MemoryFor(name)) return true;
  struct stat st {};
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && !NoOneMayWrite(st.st_mode) &&
         ::access(name.c_str(), W_OK) == 0;
}

std::int64_t FileSize(const std::string& file_name) {
  if (testing::MemoryFolder* memory = MemoryFor(file_name)) {
    const Bytes* file = memory->Find(file_name);
    if (!file) throw IoError(kIoFileNotFound, file_name);
    return static_cast<std::int64_t>(file->size());
  }
  struct stat st {};
  if (::stat(file_name.c_str(), &st) != 0) ThrowIoFromErrno(errno, file_name);
  return st.st_size;
}

void DeleteFileIfExists(const std::string& file_name) {
  if (testing::MemoryFolder* memory = MemoryFor(file_name)) {
    memory->Remove(file_name);
    return;
  }
  struct stat st {};
  if (::lstat(file_name.c_str(), &st) != 0) return;
  CheckFolderTakesFiles(file_name);
  if (::unlink(file_name.c_str()) != 0 && errno != ENOENT) ThrowIoFromErrno(errno, file_name);
}

namespace {

// After a failed ForceDirectories: the first part of the path that exists but
// is no folder, raised as an error that names it; returns when there is none.
void NameWhatIsInTheWay(const std::string& dir_name) {
  namespace fs = std::filesystem;
  fs::path part;
  for (const fs::path& component : fs::path(dir_name)) {
    if (component.empty()) continue;
    part /= component;
    if (!part.has_relative_path()) continue;  // the root ("/", "C:", "C:\\")
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(part, ec);
    if (ec || !fs::exists(link)) return;  // nothing there: no obstacle so far
    if (fs::is_directory(link)) continue;
    std::string what = "a file";
    if (fs::is_symlink(link)) {
      const fs::file_status target = fs::status(part, ec);
      if (ec || !fs::exists(target)) {
        what = "a link that leads nowhere";
      } else if (fs::is_directory(target)) {
        continue;
      } else {
        what = "a link to a file";
      }
    }
    throw IoError(kIoAccessDenied, part.string(),
                  "The folder " + dir_name + " cannot be created: " + part.string() + " is " +
                      what + ", not a folder.");
  }
}

}  // namespace

void ForceDirectories(const std::string& dir_name) {
  if (dir_name.empty() || MemoryFor(dir_name)) return;
  // The first missing folder goes into the deepest one that exists.
  std::filesystem::path missing(dir_name);
  while (!missing.empty() && !DirectoryExists(missing.string())) {
    const std::filesystem::path parent = missing.parent_path();
    if (parent == missing) break;
    if (DirectoryExists(parent.empty() ? "." : parent.string())) {
      CheckFolderTakesFiles(missing.string());
      break;
    }
    missing = parent;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir_name, ec);
  if (!ec) return;
  // A file in the way shows as "exists" or "not a folder" (or, on Windows, as
  // a path not found): the error names it.
  NameWhatIsInTheWay(dir_name);
  ThrowIoFromErrno(ec.value(), dir_name);
}

bool IsReplacementTempName(std::string_view file_name) {
  constexpr std::string_view kMark = ".zkv-";
  constexpr std::size_t kRandom = 6;
  // "." + at least one character of the target's name + ".zkv-" + six random characters.
  if (file_name.size() < 1 + 1 + kMark.size() + kRandom || file_name[0] != '.') return false;
  const std::size_t mark = file_name.size() - kRandom - kMark.size();
  if (file_name.substr(mark, kMark.size()) != kMark) return false;
  const std::string_view random = file_name.substr(file_name.size() - kRandom);
  return std::all_of(random.begin(), random.end(), IsLetterOrDigit);
}

int RemoveLeftoverReplacementFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> leftovers;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder.empty() ? "." : folder, ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (IsReplacementTempName(it->path().filename().string())) leftovers.push_back(it->path());
  }
  int removed = 0;
  for (const fs::path& path : leftovers) {
    if (fs::is_regular_file(fs::symlink_status(path, ec)) && fs::remove(path, ec)) ++removed;
  }
  return removed;
}

AtomicFile::AtomicFile(std::string target_name) {
  if (testing::MemoryFolder* memory = MemoryFor(target_name)) {
    target_ = std::move(target_name);
    in_memory_ = true;
    temp_ = FolderPart(target_) + "." + FileNamePart(target_) + ".zkv-memory";
    memory->Put(temp_, {});
    file_ = FileDescriptor(*memory, *memory->Find(temp_), target_);
    return;
  }
  target_ = ReplacementTarget(target_name);
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) {
    if (IsFolder(st.st_mode) || NoOneMayWrite(st.st_mode) || ::access(target_.c_str(), W_OK) != 0) {
      throw IoError(kIoAccessDenied, target_);
    }
    CheckFolderTakesFiles(target_);
    mode_ = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0666 & ~mask;
    CheckFolderTakesFiles(target_);
  }
  const std::filesystem::path target_path(target_);
  const std::string dir = target_path.has_parent_path() ? target_path.parent_path().string() : ".";
  std::string pattern = dir + "/." + target_path.filename().string() + ".zkv-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) ThrowIoFromErrno(errno, target_);
  file_ = FileDescriptor(fd, target_);
  temp_ = pattern;
  ::fchmod(fd, static_cast<mode_t>(mode_));
}

AtomicFile::~AtomicFile() {
  file_ = FileDescriptor(-1, target_);  // closed first: Windows deletes no open file
  if (temp_.empty()) return;
  if (in_memory_) {
    if (g_memory) g_memory->Remove(temp_);
  } else {
    ::unlink(temp_.c_str());
  }
}

void AtomicFile::Write(std::span<const std::uint8_t> bytes) {
  InjectedWrite(target_, bytes.size(), [&](std::size_t fits) { file_.Write(bytes.data(), fits); });
  if (in_memory_) return;
  // Large files are handed to the disk while they are written, so that the
  // fdatasync of Commit only waits for the last few megabytes. A hint only:
  // durability still comes from Commit.
  written_ += static_cast<std::int64_t>(bytes.size());
  if (written_ - started_writeback_ >= kWritebackStep) {
    ::sync_file_range(file_.get(), started_writeback_, written_ - started_writeback_,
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
  Count(Operation::kSync, target_);
  if (!in_memory_) {
    if (::fdatasync(file_.get()) != 0) ThrowIoFromErrno(errno, target_);
  }
  file_.Close();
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
  Count(Operation::kRename, target_);
  if (in_memory_) {
    Bytes* file = g_memory ? g_memory->Find(temp_) : nullptr;
    if (!file) throw IoError(kIoFileNotFound, temp_);
    g_memory->Put(target_, *file);
    g_memory->Remove(temp_);
  } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    ThrowIoFromErrno(errno, target_);
  }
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
  const FileDescriptor source = OpenForReading(source_name);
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

void FailOperationAfter(int n) { g_injection = {n, false, false, 0, g_injection.free_space}; }
void FailWriteAfter(int n) { g_injection = {n, true, false, 0, g_injection.free_space}; }
int CountedOperations() { return g_injection.counted; }
bool InjectedFailureRaised() { return g_injection.raised; }
void LimitFreeSpace(std::int64_t bytes) { g_injection.free_space = bytes; }

MemoryFolder::MemoryFolder(std::string root) : root_(std::move(root)) {
  if (root_.empty() || root_.front() != '/' || root_.back() != '/') {
    throw Error("A memory folder needs an absolute root ending with \"/\": " + root_);
  }
  if (g_memory != nullptr) throw Error("Only one memory folder may exist at a time.");
  g_memory = this;
}

MemoryFolder::~MemoryFolder() { g_memory = nullptr; }

namespace {

// Paths compared from their end (the files of a memory folder share their
// start) without memcmp, which a fuzzer intercepts at every call.
bool SamePath(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t i = a.size();
  for (; i >= 8; i -= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i - 8, 8);
    std::memcpy(&y, b.data() + i - 8, 8);
    if (x != y) return false;
  }
  for (; i > 0; --i) {
    if (a[i - 1] != b[i - 1]) return false;
  }
  return true;
}

}  // namespace

bool MemoryFolder::Holds(std::string_view path) const {
  const std::size_t folder = root_.size() - 1;  // the root without its "/"
  return path.size() >= folder &&
         SamePath(path.substr(0, folder), std::string_view(root_).substr(0, folder)) &&
         (path.size() == folder || path[folder] == '/');
}

void MemoryFolder::Put(const std::string& path, std::span<const std::uint8_t> bytes) {
  File* slot = nullptr;
  for (File& file : files_) {
    if (SamePath(file.path, path)) slot = &file;
  }
  for (auto it = files_.begin(); slot == nullptr && it != files_.end(); ++it) {
    if (!it->exists) slot = &*it;  // a removed file's buffer
  }
  if (slot == nullptr) slot = &files_.emplace_back();
  if (bytes.data() != slot->bytes.data() || bytes.size() != slot->bytes.size()) {
    slot->bytes.assign(bytes.begin(), bytes.end());
  }
  slot->path = path;
  slot->exists = true;
  ++changes_;
}

Bytes* MemoryFolder::Find(std::string_view path) {
  for (File& file : files_) {
    if (file.exists && SamePath(file.path, path)) return &file.bytes;
  }
  return nullptr;
}

void MemoryFolder::Remove(std::string_view path) {
  for (File& file : files_) {
    if (file.exists && SamePath(file.path, path)) {
      file.exists = false;
      file.bytes.clear();
      ++changes_;
    }
  }
}

void MemoryFolder::Clear() {
  for (File& file : files_) {
    file.exists = false;
    file.bytes.clear();
  }
  ++changes_;
}

MemoryFolder* MemoryFolderHolding(std::string_view path) { return MemoryFor(path); }

std::vector<std::string> MemoryFolder::Files() const {
  std::vector<std::string> paths;
  for (const File& file : files_) {
    if (file.exists) paths.push_back(file.path);
  }
  return paths;
}

}  // namespace testing

}  // namespace zkv
