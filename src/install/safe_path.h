// Where a relative name from an archive record or a Setup.ini entry may be
// written: only inside its base folder. A name is refused when it is empty,
// absolute ("\x", "/x", "\\server\x"), carries a drive letter or any ":",
// has a ".." component, ends with a separator (no file name), or would reach
// a place outside the folder through a symbolic link.
#pragma once

#include <optional>
#include <string>

namespace zkv {

// The path of `name` ("\" or "/" separated) under `folder`, resolved with the
// game's case-insensitive path rules; nothing when the name is refused.
std::optional<std::string> PathInsideFolder(const std::string& folder, const std::string& name);

}  // namespace zkv
