#include "gamefile/game_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#ifdef _WIN32
#include "gamefile/posix_on_windows.h"
#include "gamefile/windows_api.h"
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "gamefile/memory_folder.h"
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

// What a folder listing tells of an entry's kind, where it tells it.
enum class EntryKind { kUnknown, kFolder, kFile };

struct Entry {
  std::string name;
  EntryKind kind;
};

EntryKind KindOf(const dirent* entry) {
#if defined(_WIN32)
  return EntryKind::kUnknown;
#else
  if (entry->d_type == DT_DIR) return EntryKind::kFolder;
  if (entry->d_type == DT_REG) return EntryKind::kFile;
  return EntryKind::kUnknown;  // a link, or a file system that does not say
#endif
}

// The entries of a folder, sorted regardless of case (ties in plain order).
std::vector<Entry> Entries(const std::string& folder) {
  std::vector<Entry> entries;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return entries;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), KindOf(entry)});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (EqualsNoCase(a.name, b.name)) return a.name < b.name;
    return LessNoCase(a.name, b.name);
  });
  return entries;
}

#ifndef _WIN32
// --- finding a name regardless of case -----------------------------------------

// What identifies one state of a folder: its entries change its times.
struct FolderSignature {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::int64_t mtime_ns = 0;
  std::int64_t ctime_ns = 0;
  bool operator==(const FolderSignature&) const = default;
};

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

FolderSignature SignatureOf(const std::string& folder) {
  struct stat st {};
  FolderSignature sig;
  if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    sig.exists = true;
    sig.dev = st.st_dev;
    sig.ino = st.st_ino;
    sig.mtime_ns = Nanoseconds(st.st_mtim);
    sig.ctime_ns = Nanoseconds(st.st_ctim);
  }
  return sig;
}

std::int64_t NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

// Folder times come from a coarse clock: a change within a few milliseconds
// of the listing may keep them, so such an index is not trusted to say that a
// name is missing.
constexpr std::int64_t kRacyMarginNs = 20'000'000;

int g_listings = 0;

// The entries of a folder by their lower-case names. Of several entries that
// differ only in case, the one a case-insensitive sorted listing gives first
// stands for them (they compare equal regardless of case, so that is the
// smallest by plain comparison).
struct FolderIndex {
  FolderSignature signature;
  bool racy = false;
  std::unordered_map<std::string, std::string> names;

  void Build(const std::string& folder, const FolderSignature& sig) {
    ++g_listings;
    signature = sig;
    names.clear();
    if (DIR* dir = sig.exists ? ::opendir(folder.c_str()) : nullptr) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        auto [it, inserted] = names.try_emplace(LowerAscii(name), name);
        if (!inserted && name < it->second) it->second = name;
      }
      ::closedir(dir);
    }
    // (Adding, removing or renaming an entry sets the modification time.)
    racy = sig.mtime_ns + kRacyMarginNs >= NowNs();
  }

  const std::string* Find(const std::string& component) const {
    const auto it = names.find(LowerAscii(component));
    return it == names.end() ? nullptr : &it->second;
  }
};

struct FolderIndexes {
  int depth = 0;  // scopes alive on this thread
  std::unordered_map<std::string, FolderIndex> folders;
  // Folders found on the way to a name: a resolved folder + a component as
  // given -> that folder + the component as the disk spells it.
  std::unordered_map<std::string, std::string> resolved;
};

thread_local FolderIndexes t_indexes;

// Without a scope: one pass over the folder, no index kept.
std::optional<std::string> ListAndFind(const std::string& folder, const std::string& component) {
  FolderIndex index;
  index.Build(folder, SignatureOf(folder));
  const std::string* match = index.Find(component);
  return match ? std::optional<std::string>(*match) : std::nullopt;
}

// The folder's entry whose name equals component regardless of case.
std::optional<std::string> FindRegardlessOfCase(const std::string& folder,
                                                const std::string& component) {
  if (t_indexes.depth == 0) return ListAndFind(folder, component);
  auto [it, made] = t_indexes.folders.try_emplace(folder);
  FolderIndex& index = it->second;
  if (!made) {
    // A name found is taken once it is seen to be there; a name missing is
    // believed only while the folder is as it was listed.
    const std::string* match = index.Find(component);
    if (match && Exists(folder + *match)) return *match;
    const FolderSignature sig = SignatureOf(folder);
    if (!match && index.signature == sig && !index.racy) return std::nullopt;
    index.Build(folder, sig);
  } else {
    index.Build(folder, SignatureOf(folder));
  }
  const std::string* match = index.Find(component);
  return match ? std::optional<std::string>(*match) : std::nullopt;
}
#endif  // !_WIN32

// The spelling on disk of `component` in the folder `current` (which ends
// with a separator or is empty); empty when no entry matches. An exact match
// wins over other letter cases.
int g_lookups = 0;

std::string SpellingOnDisk(const std::string& current, const std::string& component) {
  ++g_lookups;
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
  return FindRegardlessOfCase(current.empty() ? std::string("./") : current, component)
      .value_or(std::string());
#endif
}

}  // namespace

#ifndef _WIN32
FolderIndexScope::FolderIndexScope() { ++t_indexes.depth; }

FolderIndexScope::~FolderIndexScope() {
  if (--t_indexes.depth == 0) {
    t_indexes.folders.clear();
    t_indexes.resolved.clear();
  }
}

int FolderIndexScope::ListingCount() { return g_listings; }
int FolderIndexScope::LookupCount() { return g_lookups; }
#else
// The file system matches names regardless of case itself: there is nothing
// to keep.
FolderIndexScope::FolderIndexScope() = default;
FolderIndexScope::~FolderIndexScope() = default;
int FolderIndexScope::ListingCount() { return 0; }
int FolderIndexScope::LookupCount() { return g_lookups; }
#endif

std::string ResolvePath(std::string_view base, std::string_view relative) {
  std::string current(base);
  if (!current.empty() && !IsSeparator(current.back())) current += kSeparator;
  // The files of a memory folder are its entries, whatever the disk holds there.
  const testing::MemoryFolder* memory = testing::MemoryFolderHolding(current);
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
#ifndef _WIN32
      // A folder on the way is looked up once per scope.
      const bool folder = more && t_indexes.depth > 0;
      if (folder) {
        if (const auto it = t_indexes.resolved.find(next); it != t_indexes.resolved.end()) {
          current = it->second + kSeparator;
          continue;
        }
      }
#endif
      const std::string spelling = memory == nullptr   ? SpellingOnDisk(current, component)
                                   : component == ".." ? component
                                                       : memory->EntrySpelling(current, component);
      if (spelling.empty()) {
        resolving = false;
      } else {
#ifndef _WIN32
        if (folder) t_indexes.resolved.emplace(next, current + spelling);
#endif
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
  for (Entry& entry : Entries(folder)) {
    if (!WildcardMatch(pattern, entry.name)) continue;
    if (!include_folders) {
      // The folder's own word where it gives one; a link is followed.
      const bool folder_entry =
          entry.kind == EntryKind::kFolder ||
          (entry.kind == EntryKind::kUnknown && IsFolder(prefix + entry.name));
      if (folder_entry) continue;
    }
    result.push_back(std::move(entry.name));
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
