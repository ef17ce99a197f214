// Files the user names for the program to read (an exchange file, a mod):
// before a byte is read, such a file must be a regular file no larger than
// its kind ever is, so that a folder, a pipe, a device or a huge file is
// refused with a message instead of hanging or filling the memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gamefile/file_access.h"

namespace zkv {

// Exchange files and mods are a few kilobytes; this leaves a wide margin.
inline constexpr std::int64_t kInputFileLimit = std::int64_t{16} << 20;

// Raises, naming the file and the action in force: IoError "File not found"
// for a missing file, Error for a folder, for anything but a regular file,
// and for a file above `limit` bytes (`kind` names what it should be: "a
// mod file").
void CheckInputFile(const std::string& path, std::int64_t limit, std::string_view kind);
// The whole file after that check (a file that grows beyond the limit while
// it is read is refused too).
Bytes ReadInputFile(const std::string& path, std::int64_t limit, std::string_view kind);

}  // namespace zkv
