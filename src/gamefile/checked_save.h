// Saving some fields of a game file as a whole-file replacement: the file is
// read whole, the fields are changed in memory, and the complete new file is
// checked and renamed over the old one through AtomicFile. The new file
// differs from the old only in the bytes the caller changed; a refused or
// failed save leaves the file as it was.
#pragma once

#include <string>

#include "gamefile/atomic_file.h"
#include "gamefile/file_access.h"

namespace zkv {

// The whole file, read without write access. IoError as the primitives raise
// it; RangeError beyond 2 GiB.
Bytes ReadWholeFile(const std::string& path);

// Replaces the file at `path`, whose bytes are `old_bytes`, by `new_bytes`.
// Before the rename the new file is checked: when the old bytes nest as an
// IFF file walked to its end (ReadIffStructure with IffExtent::kWholeFile),
// the new ones must too, and then `reload` reads the new file by its path
// with the loader of its kind and raises to refuse it.
void SaveWholeFile(const std::string& path, const Bytes& old_bytes, const Bytes& new_bytes,
                   const ReplacementCheck& reload);

// The error of a refused save: "Cannot save " + what + ": " + reason +
// ". Nothing was written."
[[noreturn]] void RefuseSave(const std::string& what, const std::string& reason);

}  // namespace zkv
