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

// Opens an existing file for reading only (a source that may be read-only).
FileDescriptor OpenForReading(const std::string& file_name);
// Raises code 5 when the folder of `file_name` is one whose permission bits
// let no one write: it takes no new file, rename or removal.
void CheckFolderTakesFiles(const std::string& file_name);

// --- one operation's reads ------------------------------------------------
//
// While an OperationScope (operation_scope.h) lives on this thread, the reads
// of the primitives above take a file's bytes from one whole read of it, made
// at its first read in the operation, so that a file is opened once however
// many values are read from it. The primitives stay the only way to the disk:
// a write through them changes the file and its image alike, and a file
// replaced (AtomicFile), created, truncated or deleted loses its image (a
// replacement hands the new file's image to the target). A file longer than
// kFileImageLimit is read at every call, as without a scope. The images go
// when the outermost scope ends: nothing is kept across user actions.
inline constexpr std::int64_t kFileImageLimit = 16 << 20;

// The bytes of an existing file as the operation sees them, read whole now
// if they were not yet; nullptr outside a scope and for a file too long (or
// one of the memory folder, which is in memory already). Raises as the reads
// of the primitives do (a missing file, a read-only one).
const Bytes* ImageOfFile(const std::string& file_name);
// The operation's image of the file if it has one, without reading it.
const Bytes* KeptImageOfFile(const std::string& file_name);
// For the whole-file writers: `target` was replaced by the file `from` (which
// is gone), or changed or deleted (from empty).
void FileReplaced(const std::string& from, const std::string& target);
void BeginFileImages();
void EndFileImages();
// The operation reads every file afresh from here on: other programs may
// have written since it read them (the game folder's lock was not held).
void ForgetFileImages();

// While one lives, the reads make no new images: files the operation has not
// read yet are read at every call, so that a reader that must not allocate
// (the viewer's mesh load) does not.
class NoNewFileImages {
 public:
  NoNewFileImages();
  ~NoNewFileImages();
  NoNewFileImages(const NoNewFileImages&) = delete;
  NoNewFileImages& operator=(const NoNewFileImages&) = delete;
};

// A stretch of another file that the operation reads as a file of its own
// (a file's version inside the backup archive), under a name that is no file
// on disk: while the object lives (inside an OperationScope), the name exists
// for FileExists and FileSize, the primitives read the stretch's bytes (read
// once into the operation's image, when it is no longer than
// kFileImageLimit), and StretchNamed tells where they lie for readers that
// stream. Nothing is written anywhere.
struct FileStretch {
  std::string file;
  std::int64_t offset = 0;
  std::int64_t size = 0;
};
class StretchAsFile {
 public:
  StretchAsFile(std::string name, FileStretch stretch);
  ~StretchAsFile();
  StretchAsFile(const StretchAsFile&) = delete;
  StretchAsFile& operator=(const StretchAsFile&) = delete;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};
// The stretch a name stands for, or nullptr.
const FileStretch* StretchNamed(const std::string& name);

// --- whole-file operations -------------------------------------------------

// True when a file (not a folder) of that name exists.
bool FileExists(const std::string& file_name);
bool DirectoryExists(const std::string& dir_name);
// Whether an existing file or folder may be written (a folder: may take new
// files): someone may write it by its permission bits, and the program may
// (its user's rights, a read-only mount).
bool MayWrite(const std::string& name);
// Raises code 5 naming the file when it exists and may not be written, or
// its folder takes no new file: a replacement of it would fail.
void CheckReplaceable(const std::string& file_name);
// Size of an existing file; IoError otherwise.
std::int64_t FileSize(const std::string& file_name);
// Deletes a file; a file that does not exist is not an error.
void DeleteFileIfExists(const std::string& file_name);
// Creates the folder with all missing parents. A part of the path that exists
// but is no folder (a file, or a link to nothing) is named in the error.
void ForceDirectories(const std::string& dir_name);

}  // namespace zkv
