#include "gamefile/checked_save.h"

#include <limits>

#include "gamefile/errors.h"
#include "gamefile/iff_nesting.h"

namespace zkv {

Bytes ReadWholeFile(const std::string& path) {
  const std::int64_t size = FileSize(path);
  if (size > std::numeric_limits<std::int32_t>::max()) throw RangeError();
  Bytes bytes(static_cast<std::size_t>(size));
  const auto count = static_cast<std::int32_t>(size);
  if (ReadBytesAt(path, 0, bytes, count) != count) throw IoError(kIoReadBeyondEnd, path);
  return bytes;
}

void SaveWholeFile(const std::string& path, const Bytes& old_bytes, const Bytes& new_bytes,
                   const ReplacementCheck& reload) {
  const bool nested = IffNestingProblem(old_bytes).empty();
  AtomicFile file(path);
  file.Write(new_bytes);
  file.Commit([&](const std::string& new_file) {
    if (nested) {
      const std::string problem = IffNestingProblem(ReadWholeFile(new_file));
      if (!problem.empty())
        RefuseSave(path, "the new file would not nest as an IFF file: " + problem);
    }
    reload(new_file);
  });
}

void RefuseSave(const std::string& what, const std::string& reason) {
  throw Error("Cannot save " + what + ": " + reason + ". Nothing was written.");
}

}  // namespace zkv
