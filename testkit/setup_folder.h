// The installer's source folder: Setup.ini with the sections ZKVFiles (for Vorune) and UXFiles
// (for Umbrex and independent installs), the files its entries name and archives in the backup
// format. An entry is a name, "source,target", or "*" followed by an archive's name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/backup_archive.h"
#include "testkit/ini_writer.h"

namespace zkv::testkit {

struct SetupSectionSpec {
  std::vector<std::string> entries;
  std::string run = "zkvedit.exe";
  std::optional<bool> create_link;  // CreateLink, left out when absent (reads as true)
  std::optional<int> files;         // Files, when it should differ from the number of entries
};

struct SetupSpec {
  std::optional<SetupSectionSpec> zkv_files;         // [ZKVFiles]
  std::optional<SetupSectionSpec> ux_files;          // [UXFiles]
  bool setup_ini = true;                             // false: no Setup.ini at all
  std::vector<std::pair<std::string, Bytes>> files;  // relative to the setup folder
  std::vector<std::pair<std::string, std::vector<PackedFile>>> archives;
};

IniDocument setup_ini(const SetupSpec& plan);
void write_setup_folder(const std::filesystem::path& dir, const SetupSpec& plan);

}  // namespace zkv::testkit
