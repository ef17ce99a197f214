// What a page loaded: for each file its record lives in, the version it read
// (size, time and the bytes, or a hash of large files), so that its save can
// tell whether another program changed the file since, and say what changed.
// Whether a file changed is decided by its bytes; the field diff explains it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gamefile/field_change.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"

namespace zkv {

struct LoadedFile {
  std::string relative;  // "Ships\kestrel.iff"
  // The file holds other records too, which a save of this one leaves as
  // they are (the gun table): a change of those alone is no conflict.
  bool shared = false;
  bool exists = false;
  std::int64_t size = 0;
  std::filesystem::file_time_type written;
  std::uint64_t hash = 0;
  std::optional<Bytes> bytes;  // up to kKeptLoadedBytes
};

inline constexpr std::int64_t kKeptLoadedBytes = 16 << 20;

// The files as they are now.
std::vector<LoadedFile> RememberFiles(const GameDir& game, const std::vector<std::string>& files,
                                      bool shared);

// A loaded file that another program changed since: what the field diff
// says (from the version loaded to the one on disk), and the bytes now.
struct OutsideChange {
  std::string relative;
  FileChanges changes;
  bool exists_now = false;
  Bytes now;
};

// The loaded files whose bytes differ on disk now, leaving out those this
// process wrote itself since, and shared files whose only changes are fields
// of records other than `record`.
std::vector<OutsideChange> ChangedSinceLoaded(const GameDir& game,
                                              const std::vector<LoadedFile>& loaded,
                                              const DescribeFileChanges& describe,
                                              const std::string& record);

// "Ships\kestrel.iff was changed outside the editor since Kestrel was loaded
// (hit_points 380 → 999)."
std::string ChangedOutsideText(const OutsideChange& change, const std::string& record);

// Whether the version on disk has the same layout as the one loaded (the
// same size and the same nesting of IFF items), so that the offsets found
// when it was loaded still hold. A file not kept or not an IFF file: only its
// size is compared.
bool SameLayout(const LoadedFile& loaded, const Bytes& now);

}  // namespace zkv
