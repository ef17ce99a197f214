// Takes every write bit from a folder and everything in it while it lives
// (chmod -R a-w), and gives the owner's back at the end. The program counts
// a file or folder that no one may write as read-only whoever runs it, so a
// test on such a tree means the same when it runs as root.
#pragma once

#include <filesystem>

namespace zkv::testing {

class ReadOnlyTree {
 public:
  explicit ReadOnlyTree(std::filesystem::path root) : root_(std::move(root)) { Set(false); }
  ~ReadOnlyTree() { Set(true); }
  ReadOnlyTree(const ReadOnlyTree&) = delete;
  ReadOnlyTree& operator=(const ReadOnlyTree&) = delete;

 private:
  void Set(bool writable) {
    namespace fs = std::filesystem;
    constexpr fs::perms kWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const auto change = [&](const fs::path& path) {
      std::error_code ec;
      fs::permissions(path, writable ? fs::perms::owner_write : kWrite,
                      writable ? fs::perm_options::add : fs::perm_options::remove, ec);
    };
    change(root_);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      change(it->path());
    }
  }

  std::filesystem::path root_;
};

}  // namespace zkv::testing
