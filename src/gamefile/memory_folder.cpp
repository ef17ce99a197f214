/*
 * Keeps named byte buffers in a deque and answers path lookups from it, through one global pointer
 * that the constructor sets and the destructor clears. The free functions go through that pointer
 * and return nullptr while no folder exists. Removing a file only marks its slot as free, and Put
 * takes such slots over, so the deque never shrinks.
 */
#include "gamefile/memory_folder.h"

#include <cstring>

#include "gamefile/errors.h"
#include "gamefile/numbers.h"

namespace zkv::testing {

namespace {

MemoryFolder* g_memory = nullptr;

}  // namespace

MemoryFolder::MemoryFolder(std::string root) : root_(std::move(root)) {
  if (root_.empty() || root_.front() != '/' || root_.back() != '/') {
    throw Error("A memory folder needs an absolute root ending with \"/\": " + root_);
  }
  if (g_memory != nullptr) throw Error("Only one memory folder may exist at a time.");
  g_memory = this;
}

MemoryFolder::~MemoryFolder() { g_memory = nullptr; }

namespace {

// Paths compared from their end (the files of a memory folder share their
// start) without memcmp, which a fuzzer intercepts at every call.
bool SamePath(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t i = a.size();
  // Compares eight bytes at a time from the end. For 19 characters this loop covers bytes 11 to 18
  // and 3 to 10, and the next one bytes 2 to 0.
  for (; i >= 8; i -= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i - 8, 8);
    std::memcpy(&y, b.data() + i - 8, 8);
    if (x != y) return false;
  }
  for (; i > 0; --i) {
    if (a[i - 1] != b[i - 1]) return false;
  }
  return true;
}

}  // namespace

bool MemoryFolder::Holds(std::string_view path) const {
  // Leaving out the final "/" lets the root folder itself count as held, and the test for "/"
  // keeps its neighbours out: with the root "/m/", "/m" and "/m/a" are held but "/mx" is not.
  const std::size_t folder = root_.size() - 1;  // the root without its "/"
  return path.size() >= folder &&
         SamePath(path.substr(0, folder), std::string_view(root_).substr(0, folder)) &&
         (path.size() == folder || path[folder] == '/');
}

void MemoryFolder::Put(const std::string& path, std::span<const std::uint8_t> bytes) {
  File* slot = nullptr;
  for (File& file : files_) {
    // A removed file matches here too, so a file put back under its old path gets its old slot if
    // no other file has taken it.
    if (SamePath(file.path, path)) slot = &file;
  }
  for (auto it = files_.begin(); slot == nullptr && it != files_.end(); ++it) {
    if (!it->exists) slot = &*it;  // a removed file's buffer
  }
  if (slot == nullptr) slot = &files_.emplace_back();
  // A caller may pass the slot's own buffer back; assigning a vector from its own range is not
  // allowed, so the copy is skipped then.
  if (bytes.data() != slot->bytes.data() || bytes.size() != slot->bytes.size()) {
    slot->bytes.assign(bytes.begin(), bytes.end());
  }
  slot->path = path;
  slot->exists = true;
  ++changes_;
}

// The pointer leads to the live buffer. A write through it is not counted until Changed() is
// called, and after a removal the same buffer may serve another file.
std::vector<std::uint8_t>* MemoryFolder::Find(std::string_view path) {
  for (File& file : files_) {
    if (file.exists && SamePath(file.path, path)) return &file.bytes;
  }
  return nullptr;
}

void MemoryFolder::Remove(std::string_view path) {
  for (File& file : files_) {
    if (file.exists && SamePath(file.path, path)) {
      file.exists = false;
      // clear() keeps the vector's capacity, which is what makes reusing the slot worthwhile.
      file.bytes.clear();
      ++changes_;
    }
  }
}

void MemoryFolder::Clear() {
  for (File& file : files_) {
    file.exists = false;
    file.bytes.clear();
  }
  ++changes_;
}

MemoryFolder* MemoryFolderHolding(std::string_view path) {
  return g_memory != nullptr && g_memory->Holds(path) ? g_memory : nullptr;
}

std::vector<std::uint8_t>* ExistingMemoryFile(const std::string& file_name) {
  if (g_memory == nullptr) return nullptr;
  if (auto* file = g_memory->Find(file_name)) return file;
  if (g_memory->Holds(file_name)) throw IoError(kIoFileNotFound, file_name);
  return nullptr;
}

std::vector<std::string> MemoryFolder::Files() const {
  std::vector<std::string> paths;
  for (const File& file : files_) {
    if (file.exists) paths.push_back(file.path);
  }
  return paths;
}

std::string MemoryFolder::EntrySpelling(std::string_view folder, std::string_view name) const {
  std::string found;
  for (const File& file : files_) {
    const std::string_view path = file.path;
    if (!file.exists || path.size() <= folder.size() ||
        !SamePath(path.substr(0, folder.size()), folder)) {
      continue;
    }
    std::string_view entry = path.substr(folder.size());
    // A file deeper down yields the folder it lies in: "a/b.txt" gives "a". Without a "/" the
    // whole rest is the entry.
    entry = entry.substr(0, entry.find('/'));
    if (entry.size() != name.size()) continue;
    if (SamePath(entry, name)) return std::string(name);
    if (EqualsNoCase(entry, name) && (found.empty() || entry < found)) found = entry;
  }
  return found;
}

}  // namespace zkv::testing
