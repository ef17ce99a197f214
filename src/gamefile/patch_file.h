// Byte writes into one existing file made as a single whole-file replacement:
// either every write reaches the file or none does, and the replacement is
// seen by the replacement observer like every other one (file_access.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "gamefile/file_access.h"

namespace zkv {

struct BytePatch {
  std::int64_t offset = 0;
  Bytes bytes;
};

// Applies the patches in order to a copy of the file and replaces the file by
// it. Every patch must lie inside the file: one that runs past its end is
// refused with an Error, and so is a missing or read-only file (IoError); the
// file is left as it was then.
void PatchFile(const std::string& file_name, std::span<const BytePatch> patches,
               const ReplacementCheck& check);

}  // namespace zkv
