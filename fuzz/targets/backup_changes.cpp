// The comparison of a fuzzed backup.dat with the game folder (field by field
// where the field tables know a file): every file of the archive whose bytes
// differ from the folder's, or that the folder lacks, is listed.
#include "install/backup_changes.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "fuzz/harness.h"
#include "install/safe_path.h"
#include "records/field_diff.h"

namespace zkv::fuzz {

namespace {

struct PackedRecord {
  std::string name;
  Bytes data;
};

std::int32_t Int32At(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(value);
}

// The whole records of a backup archive as its format lays them out: the
// mark 17100, the record count, and per record a 64-byte name (up to its
// first zero byte), the size and the data. Nothing after the first record
// the archive does not hold in full; nothing at all without the mark.
std::vector<PackedRecord> WholeRecords(std::span<const std::uint8_t> archive) {
  std::vector<PackedRecord> records;
  if (archive.size() < 8 || Int32At(archive, 0) != 17100) return records;
  const std::int32_t count = Int32At(archive, 4);
  std::size_t at = 8;
  for (std::int32_t i = 0; i < count && at + 68 <= archive.size(); ++i) {
    const std::int32_t size = Int32At(archive, at + 64);
    if (size < 0 || static_cast<std::size_t>(size) > archive.size() - at - 68) break;
    const auto* name = reinterpret_cast<const char*>(archive.data() + at);
    records.push_back({std::string(name, strnlen(name, 64)),
                       Bytes(archive.begin() + static_cast<std::ptrdiff_t>(at + 68),
                             archive.begin() + static_cast<std::ptrdiff_t>(at + 68) + size)});
    at += 68 + static_cast<std::size_t>(size);
  }
  return records;
}

std::optional<Bytes> ReadDiskFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

ZKV_FUZZ_TARGET(backup_changes) {
  const auto archive_bytes = input.Rest();
  static const std::string archive = FreshFolder("backup") + "backup.dat";
  WriteFile(archive, archive_bytes);
  GameSession& session = DiskSession();
  static FileDescriber describer(session);
  const BackupComparison comparison = ChangesSinceBackup(
      session.game, archive,
      [](const std::string& relative, const std::string& old_file, const std::string& new_file) {
        return describer.Describe(relative, old_file, new_file);
      });

  // How many records of each name differ from the folder, and how many the
  // comparison lists.
  std::map<std::string, int> differing, listed;
  for (const PackedRecord& record : WholeRecords(archive_bytes)) {
    const std::optional<std::string> path = PathInsideFolder(session.game.str(), record.name);
    if (!path) continue;  // a name outside the folder is left out on purpose
    const std::optional<Bytes> now = FileExists(*path) ? ReadDiskFile(*path) : std::nullopt;
    if (!now || *now != record.data) ++differing[record.name];
  }
  for (const BackupChange& change : comparison.changes) ++listed[change.stored];
  for (const auto& [name, count] : differing) {
    Require(listed[name] >= count, [&, name = name] {
      return "the backed-up file " + name + " differs from the game folder but is not listed";
    });
  }
}

}  // namespace zkv::fuzz
