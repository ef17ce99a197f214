// Writing fixture files to disk.
#pragma once

#include <filesystem>
#include <string_view>

#include "testkit/iff_builder.h"

namespace zkv::testkit {

// `root` joined with a game-relative path written Windows-style ("Ships\kestrel.iff"); both "\"
// and "/" separate. The case is kept as given.
std::filesystem::path game_path(const std::filesystem::path& root, std::string_view relative);

// Writes the bytes, creating missing parent folders and replacing an existing file.
void write_file(const std::filesystem::path& path, const Bytes& bytes);
void write_text_file(const std::filesystem::path& path, std::string_view text);

Bytes read_file(const std::filesystem::path& path);

}  // namespace zkv::testkit
