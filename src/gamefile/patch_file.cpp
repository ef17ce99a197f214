/*
 * Reads the whole file into memory, applies the patches there and hands the result to one
 * AtomicFile, so a refused patch leaves the disk untouched.
 */
#include "gamefile/patch_file.h"

#include <algorithm>
#include <cstdint>

#include "gamefile/errors.h"

namespace zkv {

void PatchFile(const std::string& file_name, std::span<const BytePatch> patches,
               const ReplacementCheck& check) {
  const std::int64_t size = FileSize(file_name);
  if (size > INT32_MAX) throw RangeError();  // game files are far smaller
  Bytes content(static_cast<std::size_t>(size));
  // A short read, as when the file shrank after its size was taken, must not be written back as
  // content.
  if (size > 0 && ReadBytesAt(file_name, 0, content, static_cast<std::int32_t>(size)) != size) {
    throw IoError(kIoReadBeyondEnd, file_name);
  }
  for (const BytePatch& patch : patches) {
    if (patch.offset < 0) throw IoError(kIoNegativeSeek, file_name);
    if (patch.offset + static_cast<std::int64_t>(patch.bytes.size()) > size) {
      throw Error("The write at offset " + std::to_string(patch.offset) + " runs past the end of " +
                  file_name + " (" + std::to_string(size) + " bytes); nothing was written.");
    }
    // Where patches overlap, the later one wins.
    std::copy(patch.bytes.begin(), patch.bytes.end(),
              content.begin() + static_cast<std::ptrdiff_t>(patch.offset));
  }
  AtomicFile out(file_name);
  out.Write(content);
  out.Commit(check);
}

}  // namespace zkv
