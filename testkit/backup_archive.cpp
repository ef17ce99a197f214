/*
 * Packs files into an archive in memory and reads such an archive back: an 8-byte head, then for
 * each file a 68-byte record head followed by its data. One file of 5 bytes makes 8 + 68 + 5 = 81
 * bytes.
 */
#include "testkit/backup_archive.h"

#include <stdexcept>

namespace zkv::testkit {

Bytes build_backup_archive(const std::vector<PackedFile>& files) {
  Bytes b;
  append_i32(b, kBackupMark);
  append_i32(b, static_cast<std::int32_t>(files.size()));
  for (const PackedFile& f : files) {
    // At 63 characters the 64-byte field still ends in a zero, where the reader stops.
    if (f.name.size() > 63) throw std::invalid_argument("testkit: archive name too long");
    append_fixed(b, f.name, 64);
    append_i32(b, static_cast<std::int32_t>(f.data.size()));
    append_bytes(b, f.data);
  }
  return b;
}

std::optional<std::vector<PackedFile>> read_backup_archive(const Bytes& archive) {
  if (archive.size() < 8 || i32_at(archive, 0) != kBackupMark) return std::nullopt;
  std::int32_t count = i32_at(archive, 4);
  std::vector<PackedFile> files;
  std::size_t at = 8;
  for (std::int32_t i = 0; i < count; ++i) {
    if (at + 68 > archive.size()) return std::nullopt;
    PackedFile f;
    for (std::size_t k = 0; k < 64 && archive[at + k] != 0; ++k) {
      f.name.push_back(static_cast<char>(archive[at + k]));
    }
    std::int32_t size = i32_at(archive, at + 64);
    at += 68;
    // The sign is checked before the cast, which would make a negative size huge.
    if (size < 0 || at + static_cast<std::size_t>(size) > archive.size()) return std::nullopt;
    f.data.assign(archive.begin() + static_cast<std::ptrdiff_t>(at),
                  archive.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += static_cast<std::size_t>(size);
    files.push_back(std::move(f));
  }
  return files;
}

}  // namespace zkv::testkit
