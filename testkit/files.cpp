/*
 * Maps game paths to host paths and moves whole files between disk and Bytes, throwing
 * std::runtime_error when a file cannot be opened or written.
 */
#include "testkit/files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zkv::testkit {

std::filesystem::path game_path(const std::filesystem::path& root, std::string_view relative) {
  std::filesystem::path p = root;
  std::string part;
  for (char c : relative) {
    if (c == '\\' || c == '/') {
      // Empty parts are skipped, so a leading or doubled separator adds nothing: "\Ships" still
      // lands below root, whereas appending "/Ships" whole would replace root.
      if (!part.empty()) p /= part;
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) p /= part;
  return p;
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open is reported here too, since it leaves the stream in a failed state.
  if (!out) throw std::runtime_error("testkit: cannot write " + path.string());
}

void write_text_file(const std::filesystem::path& path, std::string_view text) {
  write_file(path, raw(text));
}

Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("testkit: cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zkv::testkit
