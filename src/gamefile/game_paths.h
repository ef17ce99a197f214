// Game paths are written the Windows way ("Ships\switch.dat", "mesh\"): on a
// case-sensitive file system they resolve as they would on Windows. "\" and
// "/" both separate; each component that exists is matched regardless of
// letter case (an exact match preferred); a component that does not exist yet
// keeps the case the program gives it, as do all components after it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zkv {

// base + relative, resolved as above. A trailing separator of relative is kept.
std::string ResolvePath(std::string_view base, std::string_view relative);

// One operation's view of the folders it looks into (a start-up step, a batch
// run): while a scope lives, a lookup on this thread whose case differs from
// the disk finds its name in a case-folded index of the folder, made once,
// instead of listing the folder again. A folder that changed since its index
// was made is listed anew, and each folder on the way to a name is looked up
// once (a folder the program removes while a scope lives is still found).
// Scopes nest; everything is dropped when the outermost one ends, so nothing
// is kept across user actions.
class FolderIndexScope {
 public:
  FolderIndexScope();
  ~FolderIndexScope();
  FolderIndexScope(const FolderIndexScope&) = delete;
  FolderIndexScope& operator=(const FolderIndexScope&) = delete;

  // How often a folder was listed for a lookup, and how often a component of
  // a path was looked up on the disk, for the tests.
  static int ListingCount();
  static int LookupCount();
};

// The game folder, with a trailing separator.
class GameDir {
 public:
  GameDir() = default;
  explicit GameDir(std::string_view folder);

  // The folder itself, ending with "/" (on Windows with "\\").
  const std::string& str() const { return root_; }
  // The folder + a relative game path, resolved.
  std::string Path(std::string_view relative) const { return ResolvePath(root_, relative); }

 private:
  std::string root_;
};

// Names of the entries of a folder that match a wildcard pattern ("*", "?"),
// compared regardless of case, sorted regardless of case (the order a Windows
// folder listing gives). Folders are left out unless include_folders is set;
// "." and ".." never appear.
std::vector<std::string> ListFolder(const std::string& folder, std::string_view pattern,
                                    bool include_folders = false);

bool WildcardMatch(std::string_view pattern, std::string_view name);

// The part of a path after its last "\" or "/".
std::string FileNamePart(std::string_view path);
// The part up to and including its last "\" or "/" (empty when there is none).
std::string FolderPart(std::string_view path);

}  // namespace zkv
