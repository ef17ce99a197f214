// Files held in memory instead of on disk, for the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zkv {

namespace testing {

// Files held in memory instead of on disk, for the fuzz targets, which must
// run many thousands of inputs a second. While a MemoryFolder exists, every
// operation of the file layer on a path inside its root (the positioned
// primitives, the whole-file operations and the replacements) works on its
// buffers, whatever the disk holds there; every other path still goes to the
// disk. Folders inside the root exist implicitly. A file cannot grow beyond
// kMemoryFileLimit bytes (the write fails as on a full disk). At most one
// exists at a time; the program itself never makes one.
inline constexpr std::size_t kMemoryFileLimit = 64 << 20;

class MemoryFolder {
 public:
  // root: an absolute folder, ending with "/". (An empty folder on disk at
  // that place lets the game's path resolver find it quickly.)
  explicit MemoryFolder(std::string root);
  ~MemoryFolder();
  MemoryFolder(const MemoryFolder&) = delete;
  MemoryFolder& operator=(const MemoryFolder&) = delete;

  const std::string& root() const { return root_; }
  bool Holds(std::string_view path) const;
  // Creates or replaces a file (the buffers of removed files are reused).
  void Put(const std::string& path, std::span<const std::uint8_t> bytes);
  // The file's bytes; nullptr when there is no such file.
  std::vector<std::uint8_t>* Find(std::string_view path);
  void Remove(std::string_view path);
  void Clear();
  // Paths of the files that exist, in the order they were first made.
  std::vector<std::string> Files() const;
  // The spelling of the entry `name` of `folder` (a folder of this one,
  // ending with "/"): a file there, or a folder that holds a file. The exact
  // name when there is one, else the smallest that equals it regardless of
  // case (as a listing sorted regardless of case gives it first); empty when
  // there is none. What the game's path resolver asks instead of the disk.
  std::string EntrySpelling(std::string_view folder, std::string_view name) const;
  // Counts every change of any file (a new file, a write, a removal), so that
  // a cache of a file's contents can tell whether it is still current.
  std::uint64_t changes() const { return changes_; }
  void Changed() { ++changes_; }

 private:
  struct File {
    std::string path;
    std::vector<std::uint8_t> bytes;
    bool exists = false;
  };
  std::string root_;
  std::deque<File> files_;  // a file's buffer stays where it is while others are added
  std::uint64_t changes_ = 0;
};

// The memory folder that holds `path`, or nullptr: for the file layer and for
// the readers of whole files that do not go through the primitives (the
// settings files).
MemoryFolder* MemoryFolderHolding(std::string_view path);

// The memory file of an existing file's name; IoError when the name lies in
// the memory folder but no such file is there; nullptr for a disk file.
std::vector<std::uint8_t>* ExistingMemoryFile(const std::string& file_name);

}  // namespace testing

}  // namespace zkv
