/*
 * Remembers the versions of files a page read and later tells which of them differ on disk.
 * RememberFiles takes a snapshot of each file through Read; ChangedSinceLoaded reads the files
 * again the same way, compares the two versions and has Describe explain a difference.
 * ChangedOutsideText turns one such change into a sentence, and SameLayout tells whether offsets
 * found in the old bytes still fit the new ones. Small files keep their bytes in the snapshot;
 * larger ones are known by size and hash alone.
 */
#include "session/loaded_files.h"

#include <algorithm>
#include <fstream>

#include "gamefile/iff_reader.h"
#include "gamefile/save_history.h"
#include "session/transaction.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace zkv {

namespace {

namespace fs = std::filesystem;

// FNV-1a: tells versions of one file apart within a run.
std::uint64_t HashOf(const std::uint8_t* data, std::size_t size, std::uint64_t hash) {
  // The running hash comes in as a parameter, so hashing a file block by block, each call starting
  // from the last result, gives the same value as hashing it in one go.
  for (std::size_t i = 0; i < size; ++i) {
    hash = (hash ^ data[i]) * 0x100000001b3ULL;
  }
  return hash;
}
constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ULL;

// The file's hash, and its bytes when it is small enough to keep.
LoadedFile Read(const GameDir& game, const std::string& relative, bool shared) {
  LoadedFile file;
  file.relative = relative;
  file.shared = shared;
  const std::string path = game.Path(relative);
  std::error_code ec;
  // A missing file, or a folder of that name, is a valid snapshot too: exists stays false and the
  // other values keep their defaults.
  if (!fs::is_regular_file(path, ec)) return file;
  const FileDescriptor in = OpenForReading(path);
  file.exists = true;
  file.size = in.Size();
  file.written = fs::last_write_time(path, ec);
  const bool keep = file.size <= kKeptLoadedBytes;
  // Set before the first block is read, so that an empty file has empty bytes rather than none;
  // having none means the file was too large to keep.
  if (keep) file.bytes.emplace();
  std::vector<std::uint8_t> block(64 * 1024);
  file.hash = kHashStart;
  for (std::int64_t pos = 0;;) {
    const std::size_t n = in.ReadAt(pos, block.data(), block.size());
    if (n == 0) break;
    file.hash = HashOf(block.data(), n, file.hash);
    if (keep) file.bytes->insert(file.bytes->end(), block.begin(), block.begin() + n);
    pos += static_cast<std::int64_t>(n);
  }
  return file;
}

// The time of writing is left out, so a file rewritten with the same content counts as unchanged.
// Two missing files are the same version. Size and hash rule out most differences cheaply; the
// bytes settle the rest when both snapshots hold them.
bool SameVersion(const LoadedFile& a, const LoadedFile& b) {
  if (a.exists != b.exists) return false;
  if (!a.exists) return true;
  if (a.size != b.size || a.hash != b.hash) return false;
  return !a.bytes || !b.bytes || *a.bytes == *b.bytes;
}

// A version kept in memory, on disk for as long as the describer reads it.
class ScratchFile {
 public:
  explicit ScratchFile(const Bytes& bytes) {
    static int counter = 0;
    // The process id keeps two running editors apart, and the counter keeps apart the files of one
    // run.
    path_ = (fs::temp_directory_path() / ("zkvedit-loaded-" + std::to_string(::getpid()) + "-" +
                                          std::to_string(++counter) + ".bin"))
                .string();
    // The stream is closed when the constructor ends, so the content has left its buffer before
    // path() can be handed to a reader.
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) path_.clear();
  }
  ~ScratchFile() {
    std::error_code ec;
    if (!path_.empty()) fs::remove(path_, ec);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

FileChanges Describe(const GameDir& game, const LoadedFile& loaded,
                     const DescribeFileChanges& describe) {
  const std::string now = game.Path(loaded.relative);
  // An empty path tells the describer that this side of the comparison does not exist; before_path
  // below follows the same rule.
  const std::string current = fs::exists(now) ? now : std::string();
  if (loaded.exists && !loaded.bytes) {
    // Too large to keep: only the sizes can be told.
    return {{{"file", loaded.relative, loaded.relative, "size", std::to_string(loaded.size),
              current.empty() ? "" : std::to_string(FileSize(current))}},
            0};
  }
  // Built in place because a ScratchFile cannot be copied. It lives until this function returns,
  // so the describer can read the file before the destructor removes it.
  const std::optional<ScratchFile> before =
      loaded.exists ? std::optional<ScratchFile>(std::in_place, *loaded.bytes) : std::nullopt;
  const std::string before_path = before ? before->path() : std::string();
  try {
    if (describe) return describe(loaded.relative, before_path, current);
  } catch (const std::exception&) {
    // described by its bytes below
  }
  return DescribeChangedBytes(loaded.relative, before_path, current);
}

}  // namespace

std::vector<LoadedFile> RememberFiles(const GameDir& game, const std::vector<std::string>& files,
                                      bool shared) {
  std::vector<LoadedFile> loaded;
  for (const std::string& relative : files) loaded.push_back(Read(game, relative, shared));
  return loaded;
}

std::vector<OutsideChange> ChangedSinceLoaded(const GameDir& game,
                                              const std::vector<LoadedFile>& loaded,
                                              const DescribeFileChanges& describe,
                                              const std::string& record) {
  std::vector<OutsideChange> changed;
  for (const LoadedFile& file : loaded) {
    const std::string path = game.Path(file.relative);
    const LoadedFile now = Read(game, file.relative, file.shared);
    // The versions are compared first; a file that differs is still passed over when this process
    // wrote it.
    if (SameVersion(file, now) || WrittenByThisProcess(path)) continue;
    // The bytes are empty both for a file that is gone and for one too large to keep; exists_now
    // tells the two apart.
    OutsideChange change{file.relative, Describe(game, file, describe), now.exists,
                         now.bytes.value_or(Bytes{})};
    // A shared file is passed over only when the diff accounts for the whole change: same size, no
    // bytes outside known fields, and no field of this record. The check for an empty list matters
    // because none_of is true for one, which would hide a change the diff could not explain.
    if (file.shared && file.size == now.size && change.changes.other_bytes == 0 &&
        !change.changes.fields.empty() &&
        std::none_of(change.changes.fields.begin(), change.changes.fields.end(),
                     [&](const FieldChange& c) { return c.name == record; })) {
      continue;  // other records only, which the save leaves as they are now
    }
    changed.push_back(std::move(change));
  }
  return changed;
}

std::string ChangedOutsideText(const OutsideChange& change, const std::string& record) {
  constexpr std::size_t kShown = 4;
  std::vector<std::string> parts;
  for (const FieldChange& c : change.changes.fields) {
    // Keeps fields of this record, fields without a record name and rows about the file as a
    // whole, such as the size row Describe makes for a large file.
    if (c.old_value == c.new_value || (!c.name.empty() && c.name != record && c.kind != "file")) {
      continue;
    }
    const auto shown = [](const std::string& value) { return value.empty() ? "(none)" : value; };
    parts.push_back(c.field + " " + shown(c.old_value) + " \u2192 " + shown(c.new_value));
  }
  std::string what;
  for (std::size_t i = 0; i < parts.size() && i < kShown; ++i) {
    what += (i == 0 ? "" : ", ") + parts[i];
  }
  // With six parts the first four are listed and the text ends in ", and 2 more".
  if (parts.size() > kShown) what += ", and " + std::to_string(parts.size() - kShown) + " more";
  const std::int64_t other = change.changes.other_bytes;
  if (other > 0) {
    what += (what.empty() ? "" : ", ") + std::to_string(other) +
            (other == 1 ? " other byte" : " other bytes");
  }
  if (what.empty()) what = "other records";
  return change.relative + " was changed outside the editor since " + record + " was loaded (" +
         what + ").";
}

// Values inside the items may differ; only size and structure count. Nodes are compared by index,
// so the same items in another order are a different layout. A file that was missing when loaded
// has no layout to match.
bool SameLayout(const LoadedFile& loaded, const Bytes& now) {
  if (!loaded.exists || static_cast<std::int64_t>(now.size()) != loaded.size) return false;
  if (!loaded.bytes) return true;
  const IffStructure before = ReadIffStructure(*loaded.bytes, IffExtent::kWholeFile);
  const IffStructure after = ReadIffStructure(now, IffExtent::kWholeFile);
  if (before.Nodes.size() != after.Nodes.size()) return false;
  for (std::size_t i = 0; i < before.Nodes.size(); ++i) {
    const IffNode& a = before.Nodes[i];
    const IffNode& b = after.Nodes[i];
    if (a.Id != b.Id || a.Offset != b.Offset || a.Length != b.Length || a.Parent != b.Parent) {
      return false;
    }
  }
  return true;
}

}  // namespace zkv
