#include "session/read_only.h"

#include <filesystem>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"

namespace zkv {

namespace {

// The folder or file that keeps `files` from being written, and how
// messages name it; both empty when nothing does. The files come first, so
// that the most particular place is named.
std::pair<std::string, std::string> WriteBlock(const GameDir& game,
                                               const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const std::string path = std::filesystem::path(file).is_absolute() ? file : game.Path(file);
    if (FileExists(path) && !MayWrite(path)) return {path, "the file " + path};
    std::string folder = FolderPart(path);
    if (folder != game.str() && DirectoryExists(folder) && !MayWrite(folder)) {
      folder.pop_back();  // named without its closing separator
      return {folder, "the folder " + folder};
    }
  }
  if (!MayWrite(game.str())) return {game.str(), "the game folder " + game.str()};
  return {};
}

}  // namespace

std::string UnwritablePlace(const GameDir& game, const std::vector<std::string>& files) {
  return WriteBlock(game, files).second;
}

std::string ReadOnlyReason(const std::string& place) {
  return "Read-only: " + place + " cannot be written.";
}

void RefuseUnwritable(const GameDir& game, const std::vector<std::string>& files) {
  const std::string path = WriteBlock(game, files).first;
  if (!path.empty()) throw IoError(kIoAccessDenied, path);
}

bool MayKeep(const GameSession& session, const std::string& file) {
  return session.read_only.empty() && UnwritablePlace(session.game, {file}).empty();
}

}  // namespace zkv
