// Archives in the backup format (backup.dat and the installer's packs): the int32 mark 17100,
// the int32 record count, then per record a 64-byte zero-filled name with "\" separators, the
// int32 data size and the raw data. All integers little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testkit/iff_builder.h"

namespace zkv::testkit {

inline constexpr std::int32_t kBackupMark = 17100;

struct PackedFile {
  std::string name;  // relative, "\" between folder and name, at most 63 characters
  Bytes data;
};

Bytes build_backup_archive(const std::vector<PackedFile>& files);
// The records of an archive; nullopt when the mark is wrong or a record is cut short.
std::optional<std::vector<PackedFile>> read_backup_archive(const Bytes& archive);

}  // namespace zkv::testkit
