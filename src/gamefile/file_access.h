// Positioned binary file primitives. Each call names the file by path, opens
// it, positions at an absolute offset, transfers a few bytes and closes it
// again: no handle or buffer survives between calls, so every change is on disk
// when the call returns and calls on several files may interleave freely.
//
// Reads open an existing file for reading only, so a read-only file can be
// read; writes open it for reading and writing. A file whose permission bits
// allow no one to write counts as read-only, whoever runs the program (the
// counterpart of the read-only attribute), and so does a folder for the files
// that would be added to it, renamed in it or removed from it.
//
// Offsets and counts are 32-bit signed; numbers are little-endian except in
// AddToWordBE. Failures raise IoError (see errors.h) or RangeError.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamefile/file_descriptor.h"

namespace zkv {

using Bytes = std::vector<std::uint8_t>;

std::uint8_t ReadByteAt(const std::string& file_name, std::int32_t offset);
std::uint16_t ReadWordAt(const std::string& file_name, std::int32_t offset);
std::int32_t ReadDWordAt(const std::string& file_name, std::int32_t offset);
// Reads the single at offset - back into value and returns it, bit for bit.
float ReadFloatAt(const std::string& file_name, std::int32_t offset, float& value,
                  std::int32_t back);
// Reads up to count bytes; a short read at the end of the file is not an error.
std::int32_t ReadBytesAt(const std::string& file_name, std::int32_t offset,
                         std::span<std::uint8_t> buffer, std::int32_t count);
// Appends the bytes up to the first zero byte to text (which is not cleared)
// and returns the string's length + 1.
std::int32_t ReadStringAt(const std::string& file_name, std::int32_t offset, std::string& text);

// Writes at or beyond the end extend the file; the gap reads as zero bytes.
void WriteByteAt(const std::string& file_name, std::int32_t offset, std::uint8_t value);
void WriteBytesAt(const std::string& file_name, std::int32_t offset,
                  std::span<const std::uint8_t> bytes, std::int32_t count);
void WriteDWordAt(const std::string& file_name, std::int32_t offset, std::int32_t value);
void WriteFloatAt(const std::string& file_name, std::int32_t offset, std::int32_t back,
                  float value);

// Adds delta to (or subtracts it from) the big-endian 16-bit word at offset;
// a result outside 0..65535 raises RangeError and writes nothing.
void AddToWordBE(const std::string& file_name, std::int32_t offset, std::int32_t delta,
                 bool subtract);

// Offset of the first occurrence of the 8-byte pattern at or after start, or -1.
std::int32_t FindBytes(const std::string& file_name, std::span<const std::uint8_t, 8> pattern,
                       std::int32_t start_offset);

// Copies the whole source onto the end of dest; with keep_dest false dest is
// created or truncated first (a plain copy).
void AppendFile(const std::string& source_name, const std::string& dest_name, bool keep_dest);

// Creates the file, or truncates an existing one to length 0.
bool CreateEmptyFile(const std::string& file_name);

// buffer receives text's characters and ten zero bytes; count = length + 1.
void StringToBytes(const std::string& text, Bytes& buffer, std::uint8_t& count);
void SplitWord(std::int32_t value, std::uint8_t& lo, std::uint8_t& hi);
std::uint16_t MakeWord(std::int32_t lo, std::int32_t hi);
bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
               std::int32_t count);

// --- whole-file operations -------------------------------------------------

// True when a file (not a folder) of that name exists.
bool FileExists(const std::string& file_name);
bool DirectoryExists(const std::string& dir_name);
// Whether an existing file or folder may be written (a folder: may take new
// files): someone may write it by its permission bits, and the program may
// (its user's rights, a read-only mount).
bool MayWrite(const std::string& name);
// Size of an existing file; IoError otherwise.
std::int64_t FileSize(const std::string& file_name);
// Deletes a file; a file that does not exist is not an error.
void DeleteFileIfExists(const std::string& file_name);
// Creates the folder with all missing parents. A part of the path that exists
// but is no folder (a file, or a link to nothing) is named in the error.
void ForceDirectories(const std::string& dir_name);

// --- whole-file replacement -----------------------------------------------
//
// Every whole-file replacement goes through AtomicFile (ReplaceFile is a copy
// into one): the new bytes go to a sibling temporary file that is renamed over
// the target, keeping its permissions, so no failure at any point leaves the
// target truncated or half-written. A read-only target fails with code 5 and
// is left alone. The folder of the target must exist.
//
// Before the rename the new bytes are checked: Commit takes the check for the
// kind of file being written, and the check reads the complete temporary file
// by its path, with the same loader that will read the target later. A check
// that raises refuses the replacement and leaves the target as it was. Then
// the replacement observer (if one is set) sees the target and the new file,
// and may refuse too. Only then is the temporary file renamed.

// Reads the complete new file by its path and raises an Error to refuse it.
using ReplacementCheck = std::function<void(const std::string& new_file)>;

// The check of files that no loader of the program reads back (settings
// files, menu entries, the backup archive's own records are checked where
// they are written). Naming it keeps the choice visible at the call.
void NoContentCheck(const std::string& new_file);

// Sees every replacement after its check passed and before the rename; used
// to keep what a later undo needs. BeforeReplace may raise to refuse the
// replacement; AfterReplace runs once the new file is in place (it must not
// raise). Replacements made by the observer itself are not observed.
class ReplacementObserver {
 public:
  virtual ~ReplacementObserver() = default;
  virtual void BeforeReplace(const std::string& target, const std::string& new_file) = 0;
  virtual void AfterReplace(const std::string& target) = 0;
};

// Sets the observer of every later replacement (nullptr: none). Returns the
// previous one.
ReplacementObserver* SetReplacementObserver(ReplacementObserver* observer);

// Replaces target by a copy of source; the source is only read (it may be
// read-only).
void ReplaceFile(const std::string& source_name, const std::string& target_name,
                 const ReplacementCheck& check);

// A file written in one go that replaces its target only on Commit(); until
// then (and if the writer fails or is abandoned) the target keeps its old
// contents.
class AtomicFile {
 public:
  explicit AtomicFile(std::string target_name);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  // The new file's descriptor, for copies the kernel makes straight into it
  // (install/stream_file.h); such bytes follow those written before.
  int descriptor() const { return file_.get(); }
  // Makes the new bytes durable, checks them, lets the observer see them and
  // renames them over the target. On any failure the target is unchanged.
  void Commit(const ReplacementCheck& check);
  const std::string& target() const { return target_; }

 private:
  std::string target_;
  std::string temp_;
  FileDescriptor file_{-1, target_};  // the new file, named by the target
  unsigned mode_ = 0644;
  std::int64_t written_ = 0;
  std::int64_t started_writeback_ = 0;
  bool in_memory_ = false;  // the target lies in a testing::MemoryFolder
};

// Whether a file name (without its folder) is that of the temporary file of a
// replacement: "." + the target's name + ".zkv-" + six letters or digits.
bool IsReplacementTempName(std::string_view file_name);
// Deletes the temporary files of replacements that an earlier run left in
// the folder when it was ended in the middle of one. Only regular files whose
// name matches exactly go; returns how many were deleted.
int RemoveLeftoverReplacementFiles(const std::string& folder);

namespace testing {

// Fault injection for tests of interrupted writes. Counted are the physical
// writes, the syncs that make a replacement's new file durable and the
// renames that put it in place.
//
// Makes the n-th counted call from now on (1 = the next one) fail: a write
// with "Disk full", a sync or a rename with the system's input/output error.
// 0 switches the injection off.
void FailOperationAfter(int n);
// The older form: counts only the writes and the sync of a replacement, and
// every injected failure is "Disk full".
void FailWriteAfter(int n);
// How many calls were counted since the injection was last set, and whether
// its failure was raised.
int CountedOperations();
bool InjectedFailureRaised();
// A disk with `bytes` of free space: a write beyond it stores what still fits
// and then fails with "Disk full", as on a full file system. Negative: no limit.
void LimitFreeSpace(std::int64_t bytes);

// Files held in memory instead of on disk, for the fuzz targets, which must
// run many thousands of inputs a second. While a MemoryFolder exists, every
// operation of this unit on a path inside its root (the positioned
// primitives, the whole-file operations and the replacements) works on its
// buffers, whatever the disk holds there; every other path still goes to the
// disk. Folders inside the root exist implicitly. A file cannot grow beyond
// kMemoryFileLimit bytes (the write fails as on a full disk). At most one
// exists at a time; the program itself never makes one.
inline constexpr std::size_t kMemoryFileLimit = 64 << 20;

class MemoryFolder {
 public:
  // root: an absolute folder, ending with "/". (An empty folder on disk at
  // that place lets the game's path resolver find it quickly.)
  explicit MemoryFolder(std::string root);
  ~MemoryFolder();
  MemoryFolder(const MemoryFolder&) = delete;
  MemoryFolder& operator=(const MemoryFolder&) = delete;

  const std::string& root() const { return root_; }
  bool Holds(std::string_view path) const;
  // Creates or replaces a file (the buffers of removed files are reused).
  void Put(const std::string& path, std::span<const std::uint8_t> bytes);
  // The file's bytes; nullptr when there is no such file.
  Bytes* Find(std::string_view path);
  void Remove(std::string_view path);
  void Clear();
  // Paths of the files that exist, in the order they were first made.
  std::vector<std::string> Files() const;
  // Counts every change of any file (a new file, a write, a removal), so that
  // a cache of a file's contents can tell whether it is still current.
  std::uint64_t changes() const { return changes_; }
  void Changed() { ++changes_; }

 private:
  struct File {
    std::string path;
    Bytes bytes;
    bool exists = false;
  };
  std::string root_;
  std::deque<File> files_;  // a file's buffer stays where it is while others are added
  std::uint64_t changes_ = 0;
};

// The memory folder that holds `path`, or nullptr: for the readers of whole
// files that do not go through the primitives (the settings files).
MemoryFolder* MemoryFolderHolding(std::string_view path);

}  // namespace testing

}  // namespace zkv
