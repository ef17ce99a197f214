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
