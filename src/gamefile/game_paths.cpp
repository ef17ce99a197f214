#include "gamefile/game_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#ifdef _WIN32
#include "gamefile/posix_on_windows.h"
#include "gamefile/windows_api.h"
#endif

#include <algorithm>
#include <filesystem>

#include "gamefile/numbers.h"

namespace zkv {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    if (EqualsNoCase(a, b)) return a < b;
    return LessNoCase(a, b);
  });
  return names;
}

// The spelling on disk of `component` in the folder `current` (which ends
// with a separator or is empty); empty when no entry matches. An exact match
// wins over other letter cases.
std::string SpellingOnDisk(const std::string& current, const std::string& component) {
  const std::string path = current + component;
  if (component == "..") return component;
#ifdef _WIN32
  // The file system matches regardless of case; it tells the stored spelling.
  if (component.find_first_of("*?") == std::string::npos) {
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      FindClose(search);
      return found.cFileName;
    }
  }
  return Exists(path) ? component : std::string();
#else
  if (Exists(path)) return component;
  const std::string folder = current.empty() ? "." : current;
  if (IsFolder(folder)) {
    for (const std::string& name : Entries(folder)) {
      if (EqualsNoCase(name, component)) return name;
    }
  }
  return {};
#endif
}

}  // namespace

std::string ResolvePath(std::string_view base, std::string_view relative) {
  std::string current(base);
  if (!current.empty() && !IsSeparator(current.back())) current += kSeparator;
  bool resolving = true;  // false once a component does not exist
  std::size_t pos = 0;
  while (pos < relative.size()) {
    std::size_t end = pos;
    while (end < relative.size() && !IsSeparator(relative[end])) ++end;
    const std::string component(relative.substr(pos, end - pos));
    const bool more = end < relative.size();
    pos = end + 1;
    if (component.empty() || component == ".") continue;
    std::string next = current + component;
    if (resolving) {
      const std::string spelling = SpellingOnDisk(current, component);
      if (spelling.empty()) {
        resolving = false;
      } else {
        next = current + spelling;
      }
    }
    current = next;
    if (more) current += kSeparator;
  }
  return current;
}

GameDir::GameDir(std::string_view folder) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(folder), ec);
  if (ec) path = std::filesystem::path(folder);
  root_ = path.lexically_normal().string();
  if (root_.empty() || !IsSeparator(root_.back())) root_ += kSeparator;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Iterative match with backtracking to the last "*".
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  auto same = [](char a, char b) {
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    return a == b;
  };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> ListFolder(const std::string& folder, std::string_view pattern,
                                    bool include_folders) {
  std::vector<std::string> result;
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  for (const std::string& name : Entries(folder)) {
    if (!WildcardMatch(pattern, name)) continue;
    if (!include_folders && IsFolder(prefix + name)) continue;
    result.push_back(name);
  }
  return result;
}

std::string FileNamePart(std::string_view path) {
  const auto slash = path.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderPart(std::string_view path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

}  // namespace zkv
