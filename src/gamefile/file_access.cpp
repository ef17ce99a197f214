/*
 * Reads, changes, copies and removes files by name, with a FileDescriptor that lives no longer
 * than the call. A name is looked up in the memory folder first, and the file system is asked when
 * the memory folder does not hold it. The fixed-size readers go through ReadExactly; the writers
 * go through WriteExisting, which needs the file to exist, and WriteAt, which passes the transfer
 * to the fault injection. Permission bits are checked before a file is emptied, replaced or
 * removed, because the system itself lets a superuser past them. Failures leave as exceptions, so
 * a result that is returned can be used as it is.
 */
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
#include "gamefile/fault_injection.h"
#include "gamefile/file_descriptor.h"
#include "gamefile/game_paths.h"
#include "gamefile/memory_folder.h"

namespace zkv {

namespace {

// Null for a path that is not in the memory folder; the callers take that as the sign to use the
// disk.
testing::MemoryFolder* MemoryFor(std::string_view path) {
  return testing::MemoryFolderHolding(path);
}

// Writes at pos of an open file, counted by the fault injection.
void WriteAt(const FileDescriptor& file, std::int64_t pos, const std::uint8_t* bytes,
             std::size_t count) {
  // Checked here as well as in the descriptor, so a negative position is refused before the fault
  // injection sees a write.
  if (pos < 0) throw IoError(kIoNegativeSeek, file.name());
  // The callback writes as many bytes as it is handed, which need not be count.
  InjectedWrite(file.name(), count, [&](std::size_t fits) { file.WriteAt(pos, bytes, fits); });
}

// Tests the write bits of owner, group and others together: mode 0444 gives true, mode 0644 gives
// false.
bool NoOneMayWrite(unsigned mode) { return (mode & 0222) == 0; }
bool IsFolder(unsigned mode) { return S_ISDIR(mode); }

// Opens an existing file with `flags`, unless `refused` tells by its mode
// that it may not be opened so. A file of the memory folder is always
// readable and writable.
FileDescriptor OpenExisting(const std::string& file_name, int flags, bool (*refused)(unsigned)) {
  if (Bytes* file = testing::ExistingMemoryFile(file_name)) {
    return FileDescriptor(*MemoryFor(file_name), *file, file_name);
  }
  // The mode is read from the open descriptor, so it belongs to the very file that was opened,
  // even if the name is given to another file meanwhile.
  FileDescriptor file = FileDescriptor::Open(file_name, flags);
  // The open alone does not refuse these: POSIX opens a folder for reading, and a superuser may
  // open a file of mode 0444 for writing.
  if (refused(file.Mode())) throw IoError(kIoAccessDenied, file_name);
  return file;
}

// Opens an existing file for reading and writing.
FileDescriptor OpenExisting(const std::string& file_name) {
  return OpenExisting(file_name, O_RDWR, NoOneMayWrite);
}

// Creates a file or truncates an existing one, for reading and writing.
FileDescriptor OpenCreate(const std::string& file_name) {
  if (testing::MemoryFolder* memory = MemoryFor(file_name)) {
    memory->Put(file_name, {});
    return FileDescriptor(*memory, *memory->Find(file_name), file_name);
  }
  struct stat st {};
  // This check has to come before the open, since O_TRUNC would empty the file before its mode
  // could be looked at.
  if (::stat(file_name.c_str(), &st) == 0) {
    if (IsFolder(st.st_mode) || NoOneMayWrite(st.st_mode)) {
      throw IoError(kIoAccessDenied, file_name);
    }
  } else {
    // A new file has no mode of its own to test, so the folder it goes into decides.
    CheckFolderTakesFiles(file_name);
  }
  return FileDescriptor::Open(file_name, O_RDWR | O_CREAT | O_TRUNC, 0666);
}

// Reads all count bytes or raises. The buffer may be partly filled when it raises, so callers use
// it only after the call returns.
void ReadExactly(const std::string& file_name, std::int64_t pos, std::uint8_t* buffer,
                 std::size_t count) {
  const FileDescriptor file = OpenForReading(file_name);
  if (file.ReadAt(pos, buffer, count) != count) throw IoError(kIoReadBeyondEnd, file_name);
}

void WriteExisting(const std::string& file_name, std::int64_t pos, const std::uint8_t* bytes,
                   std::size_t count) {
  // The descriptor is a temporary that is destroyed at the end of this statement, so the file is
  // closed before the function returns.
  WriteAt(OpenExisting(file_name), pos, bytes, count);
}

// A folder's name as stat takes it everywhere: without the separators it ends
// with (Windows finds no "C:\\Games\\"), unless it is a root.
std::string StatName(const std::string& name) {
  // "C:\\Games\\" becomes "C:\\Games". "C:\\" stays whole because a colon stands before its
  // separator, and "/" stays because the last character is not removed.
  std::string trimmed = name;
  while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\') &&
         trimmed[trimmed.size() - 2] != ':') {
    trimmed.pop_back();
  }
  return trimmed;
}

// The folder a file of that name lies in ("." for a bare name).
std::string FolderOf(const std::string& file_name) {
  const std::filesystem::path path(file_name);
  return path.has_parent_path() ? path.parent_path().string() : std::string(".");
}

}  // namespace

// Reading never needs write access.
FileDescriptor OpenForReading(const std::string& file_name) {
  return OpenExisting(file_name, O_RDONLY, IsFolder);
}

void CheckFolderTakesFiles(const std::string& file_name) {
  if (MemoryFor(file_name)) return;
  struct stat st {};
  // A folder that stat cannot find passes without an error here; the operation that follows then
  // reports its own failure.
  if (::stat(FolderOf(file_name).c_str(), &st) == 0 && NoOneMayWrite(st.st_mode)) {
    throw IoError(kIoAccessDenied, file_name);
  }
}

bool MayWrite(const std::string& name) {
  if (MemoryFor(name)) return true;
  struct stat st {};
  // Both tests are needed: access alone would grant a superuser a file of mode 0444, and the bits
  // alone say nothing of this user's rights or a read-only mount.
  return !name.empty() && ::stat(StatName(name).c_str(), &st) == 0 && !NoOneMayWrite(st.st_mode) &&
         ::access(StatName(name).c_str(), W_OK) == 0;
}

std::uint8_t ReadByteAt(const std::string& file_name, std::int32_t offset) {
  std::uint8_t b = 0;
  ReadExactly(file_name, offset, &b, 1);
  return b;
}

std::uint16_t ReadWordAt(const std::string& file_name, std::int32_t offset) {
  std::uint8_t b[2];
  ReadExactly(file_name, offset, b, 2);
  // The low byte comes first: 34 12 (hex) in the file gives 0x1234.
  return LoadLe16(b);
}

std::int32_t ReadDWordAt(const std::string& file_name, std::int32_t offset) {
  std::uint8_t b[4];
  ReadExactly(file_name, offset, b, 4);
  // The cast keeps the bits, so four bytes FF read as -1.
  return static_cast<std::int32_t>(LoadLe32(b));
}

float ReadFloatAt(const std::string& file_name, std::int32_t offset, float& value,
                  std::int32_t back) {
  std::uint8_t b[4];
  // Widened to 64 bits before the subtraction so that it cannot overflow. Offset 100 with back 4
  // reads bytes 96 to 99; a back greater than the offset gives a negative position, which raises
  // kIoNegativeSeek.
  ReadExactly(file_name, static_cast<std::int64_t>(offset) - back, b, 4);
  value = LoadLeSingle(b);
  return value;
}

std::int32_t ReadBytesAt(const std::string& file_name, std::int32_t offset,
                         std::span<std::uint8_t> buffer, std::int32_t count) {
  // The count is checked against the buffer before the file is opened, so a wrong count raises
  // RangeError even when the file is missing.
  if (count < 0 || static_cast<std::size_t>(count) > buffer.size()) throw RangeError();
  const FileDescriptor file = OpenForReading(file_name);
  // Ten bytes asked for at offset 95 of a file of 100 bytes return 5; the rest of the buffer is
  // left as it was.
  return static_cast<std::int32_t>(
      file.ReadAt(offset, buffer.data(), static_cast<std::size_t>(count)));
}

// Reads blocks of 256 bytes until a zero byte turns up. The zero is counted but not appended:
// "abc" and its zero add three characters and return 4.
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
    // A short block without a zero byte means that the file ended before the string did. The
    // characters found so far have already been appended to text when this raises.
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

// Reads the word, works out the new value in 64 bits so that no delta can overflow it, and writes
// only after the range check has passed.
void AddToWordBE(const std::string& file_name, std::int32_t offset, std::int32_t delta,
                 bool subtract) {
  std::uint8_t b[2] = {0, 0};
  ReadBytesAt(file_name, offset, b, 2);
  const std::int64_t word = LoadBe16(b);
  const std::int64_t result = subtract ? word - delta : word + delta;
  if (result < 0 || result > 65535) throw RangeError();
  std::uint8_t lo = 0, hi = 0;
  SplitWord(static_cast<std::int32_t>(result), lo, hi);
  // The high byte goes first in the file. The bytes 01 02 are 258; adding 1 gives 259, split into
  // hi 1 and lo 3 and stored as 01 03.
  const std::uint8_t out[2] = {hi, lo};
  WriteBytesAt(file_name, offset, out, 2);
}

std::int32_t FindBytes(const std::string& file_name, std::span<const std::uint8_t, 8> pattern,
                       std::int32_t start_offset) {
  const FileDescriptor file = OpenForReading(file_name);
  // Comes after the open, so a missing file is reported before a negative start.
  if (start_offset < 0) throw IoError(kIoNegativeSeek, file_name);
  const std::int64_t size = file.Size();
  // Blocks overlap by seven bytes so that no candidate position is missed.
  constexpr std::size_t kBlock = 64 * 1024;
  // The seven extra bytes let a full block test exactly kBlock starting positions, the last of
  // them with all its eight bytes in the buffer.
  std::vector<std::uint8_t> buffer(kBlock + 7);
  std::int64_t pos = start_offset;
  while (pos + 8 <= size) {
    const std::size_t n = file.ReadAt(pos, buffer.data(), buffer.size());
    // The size was taken once before the loop; a file that has become shorter since then ends the
    // search here.
    if (n < 8) break;
    const auto end = buffer.begin() + static_cast<std::ptrdiff_t>(n);
    const auto hit = std::search(buffer.begin(), end, pattern.begin(), pattern.end());
    if (hit != end) return static_cast<std::int32_t>(pos + (hit - buffer.begin()));
    // The last seven bytes of a block are too few to hold a match, so they are read again as the
    // start of the next one. A full read of 65543 bytes moves pos on by 65536, and as n is at
    // least 8 the loop always advances.
    pos += static_cast<std::int64_t>(n) - 7;
  }
  return -1;
}

void AppendFile(const std::string& source_name, const std::string& dest_name, bool keep_dest) {
  // The source is opened first, so a missing or unreadable one raises before dest is created or
  // emptied.
  const FileDescriptor source = OpenForReading(source_name);
  const FileDescriptor dest = keep_dest ? OpenExisting(dest_name) : OpenCreate(dest_name);
  // The end of a kept file, or 0 after OpenCreate. Both positions are tracked here because the
  // transfers name their place explicitly.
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

// Returns true whenever it returns; a failure comes as an exception.
bool CreateEmptyFile(const std::string& file_name) {
  OpenCreate(file_name);
  return true;
}

void StringToBytes(const std::string& text, Bytes& buffer, std::uint8_t& count) {
  // Text of up to 254 characters passes, so that its length and the final zero fit the 8-bit
  // count.
  if (text.size() + 1 > 255) throw RangeError();
  buffer.assign(text.begin(), text.end());
  // The count takes in only the first of these zeros: "abc" gives a buffer of 13 bytes and a count
  // of 4.
  buffer.insert(buffer.end(), 10, 0);
  count = static_cast<std::uint8_t>(text.size() + 1);
}

// 4660 (0x1234) gives hi 18 (0x12) and lo 52 (0x34); MakeWord puts them together again.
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
  // The check guards std::equal, which takes no end for b and would read beyond it. A count of 0
  // compares nothing and gives true.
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
  // stat follows links, so a link that leads nowhere counts as no file.
  return !file_name.empty() && ::stat(file_name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& dir_name) {
  if (testing::MemoryFolder* memory = MemoryFor(dir_name)) {
    // The root and every folder that holds a file exist.
    std::string folder = dir_name;
    // The closing slash keeps a folder from matching a longer name: "Ships/" is no prefix of
    // "Ships2/a.iff".
    if (folder.back() != '/') folder += '/';
    if (folder == memory->root()) return true;
    for (const std::string& file : memory->Files()) {
      if (file.compare(0, folder.size(), folder) == 0) return true;
    }
    return false;
  }
  struct stat st {};
  return !dir_name.empty() && ::stat(StatName(dir_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CheckReplaceable(const std::string& file_name) {
  // A missing file is no obstacle in itself; then the folder check alone decides.
  if (FileExists(file_name) && !MayWrite(file_name)) throw IoError(kIoAccessDenied, file_name);
  CheckFolderTakesFiles(file_name);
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
  // lstat looks at the link itself, so a link that leads nowhere is found and removed too, which
  // stat would have taken for a missing file.
  if (::lstat(file_name.c_str(), &st) != 0) return;
  CheckFolderTakesFiles(file_name);
  // ENOENT is let pass because someone else may remove the file between the lstat and this call,
  // and the outcome is the one asked for.
  if (::unlink(file_name.c_str()) != 0 && errno != ENOENT) ThrowIoFromErrno(errno, file_name);
}

namespace {

// After a failed ForceDirectories: the first part of the path that exists but
// is no folder, raised as an error that names it; returns when there is none.
void NameWhatIsInTheWay(const std::string& dir_name) {
  namespace fs = std::filesystem;
  // Grows by one component per round. For "a/b/c" where "a/b" is a file, "a" passes as a folder
  // and the error names "a/b".
  fs::path part;
  for (const fs::path& component : fs::path(dir_name)) {
    if (component.empty()) continue;
    part /= component;
    if (!part.has_relative_path()) continue;  // the root ("/", "C:", "C:\\")
    std::error_code ec;
    // Does not follow links, so that a link can be told from the file or folder it leads to.
    const fs::file_status link = fs::symlink_status(part, ec);
    if (ec || !fs::exists(link)) return;  // nothing there: no obstacle so far
    if (fs::is_directory(link)) continue;
    std::string what = "a file";
    if (fs::is_symlink(link)) {
      const fs::file_status target = fs::status(part, ec);
      if (ec || !fs::exists(target)) {
        what = "a link that leads nowhere";
      } else if (fs::is_directory(target)) {
        // A link to a folder serves as a folder, so the walk goes on through it.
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
  // Climbs from the full name towards the root. For "a/b/c" where only "a" exists, missing goes
  // from "a/b/c" to "a/b", whose parent exists, and "a" is then checked for taking new files. The
  // loop is not entered when the folder is already there.
  while (!missing.empty() && !DirectoryExists(missing.string())) {
    const std::filesystem::path parent = missing.parent_path();
    // A root is its own parent; without this stop the climb would not end.
    if (parent == missing) break;
    if (DirectoryExists(parent.empty() ? "." : parent.string())) {
      CheckFolderTakesFiles(missing.string());
      break;
    }
    missing = parent;
  }
  std::error_code ec;
  // The form with an error code does not throw for a file system failure, which leaves room to
  // name the obstacle first.
  std::filesystem::create_directories(dir_name, ec);
  if (!ec) return;
  // A file in the way shows as "exists" or "not a folder" (or, on Windows, as
  // a path not found): the error names it.
  NameWhatIsInTheWay(dir_name);
  ThrowIoFromErrno(ec.value(), dir_name);
}

}  // namespace zkv
