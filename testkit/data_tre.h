// The game archive data.tre as far as the editor touches it: a file of known bytes, and the
// offsets of the bytes to patch as listed in the settings file's [InstallData] section.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testkit/iff_builder.h"
#include "testkit/ini_writer.h"

namespace zkv::testkit {

// The byte at `offset` of every archive built here; never 0x41, the patched value.
std::uint8_t archive_byte(std::size_t offset);
Bytes build_archive_file(std::size_t size);

struct ExtraPatchSpec {  // the section named by [InstallData] more
  std::string section = "VoicePatch";
  std::string file = "voices.tre";  // relative to the game folder
  std::size_t size = 6000;
  std::vector<std::uint32_t> offsets = {1500, 4500};
};

struct DataTreSpec {
  std::size_t size = 20000;
  // Patch offsets; each must be at least their number (they share uninstall.dat's key space).
  std::vector<std::uint32_t> offsets = {4096, 9001, 15002};
  std::optional<ExtraPatchSpec> more;
};

// [InstallData] (Num, 0 .. Num-1, more) and the more section when there is one.
IniDocument install_data_sections(const DataTreSpec& plan);

// Writes data.tre and the more file into the game folder.
void write_data_tre(const std::filesystem::path& game_dir, const DataTreSpec& plan);

}  // namespace zkv::testkit
