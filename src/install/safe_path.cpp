/*
 * Decides in two passes whether a relative name stays inside its base folder: a check of the text
 * alone, then a comparison of the real locations with symbolic links followed. The path handed
 * back is the one ResolvePath gave; the link-free form serves the comparison only.
 */
#include "install/safe_path.h"

#include <filesystem>
#include <system_error>

#include "gamefile/game_paths.h"

namespace zkv {

namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool NameIsRelativeAndPlain(const std::string& name) {
  if (name.empty() || IsSeparator(name.front()) || IsSeparator(name.back())) return false;
  if (name.find(':') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    // Only a whole component is compared: "a/../b" is refused, "a..b/c" passes.
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// The path with every symbolic link of its existing part followed.
fs::path RealLocation(const std::string& path) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return fs::absolute(path, ec).lexically_normal();
  return real;
}

bool Inside(fs::path folder, const fs::path& path) {
  if (!folder.has_filename()) folder = folder.parent_path();  // "a/b/" is the folder "a/b"
  auto p = path.begin();
  for (const fs::path& part : folder) {
    // Comparing part by part, not as text, keeps "/a/bc" from counting as inside "/a/b".
    if (p == path.end() || part != *p) return false;
    ++p;
  }
  return p != path.end();  // the folder itself is no file inside it
}

}  // namespace

std::optional<std::string> PathInsideFolder(const std::string& folder, const std::string& name) {
  if (!NameIsRelativeAndPlain(name)) return std::nullopt;
  const std::string path = ResolvePath(folder, name);
  if (!Inside(RealLocation(folder), RealLocation(path))) return std::nullopt;
  return path;
}

}  // namespace zkv
