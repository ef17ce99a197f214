/*
 * Reads a game file whole and replaces it only after the temporary copy has been read back and
 * accepted. The callback given to Commit refuses by throwing, from RefuseSave or from the caller's
 * loader.
 */
#include "gamefile/checked_save.h"

#include <limits>

#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"
#include "gamefile/iff_reader.h"

namespace zkv {

Bytes ReadWholeFile(const std::string& path) {
  if (const Bytes* image = ImageOfFile(path)) return *image;
  const std::int64_t size = FileSize(path);
  // Tested before the buffer is allocated and before the cast to 32 bits could change the value.
  if (size > std::numeric_limits<std::int32_t>::max()) throw RangeError();
  Bytes bytes(static_cast<std::size_t>(size));
  const auto count = static_cast<std::int32_t>(size);
  if (ReadBytesAt(path, 0, bytes, count) != count) throw IoError(kIoReadBeyondEnd, path);
  return bytes;
}

void SaveWholeFile(const std::string& path, const Bytes& old_bytes, const Bytes& new_bytes,
                   const ReplacementCheck& reload) {
  // Old bytes that do not nest themselves set no such demand on the new ones; reload alone then
  // decides.
  const bool nested = ReadIffStructure(old_bytes, IffExtent::kWholeFile).Sound();
  AtomicFile file(path);
  file.Write(new_bytes);
  file.Commit([&](const std::string& new_file) {
    if (nested) {
      const IffStructure walked = ReadIffStructure(ReadWholeFile(new_file), IffExtent::kWholeFile);
      if (!walked.Sound())
        RefuseSave(path, "the new file would not nest as an IFF file: " + walked.Fault);
    }
    reload(new_file);
  });
}

void RefuseSave(const std::string& what, const std::string& reason) {
  throw Error("Cannot save " + what + ": " + reason + ". Nothing was written.");
}

}  // namespace zkv
