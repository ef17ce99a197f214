// The save history read from a fuzzed store folder: its entries listed and
// shown as the History window and `zkv history` show them, and what undo
// would revert reverted. Nothing outside the game folder changes (also
// through a link in it that leads out), and a revert that returns has put
// back exactly the bytes the store kept for each file (or removed a file the
// entry created).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "fuzz/harness.h"
#include "gamefile/history_text.h"
#include "gamefile/save_history.h"

namespace zkv::fuzz {

namespace {

std::optional<Bytes> RegularFileBytes(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) {
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

ZKV_FUZZ_TARGET(history) {
  const std::string root = FreshFolder("history");
  const std::string game = GameFolderWithAWayOut(root);
  for (const HistoryGameFile& file : HistoryGameFiles()) WriteFile(game + file.path, file.bytes);
  // The store: pairs of a file name and its contents.
  const std::string store = game + kHistoryFolder + "/";
  std::filesystem::create_directories(store);
  for (int files = 0; !input.empty() && files < 24; ++files) {
    const std::string name = FileNamePart(input.TextPart());
    const auto contents = input.Part();
    // A name the file system cannot hold is no file of the store.
    if (name.empty() || name == "." || name == ".." || name.size() > 64 ||
        name.find('\0') != std::string::npos) {
      continue;
    }
    try {
      WriteFile(store + name, contents);
    } catch (const std::runtime_error&) {
      continue;  // the file system's limits: no file of the store either
    }
  }

  const GameDir game_dir(game);
  RequireNothingWrittenOutside(root, game, "the history", [&] {
    SaveHistory history(game_dir);
    // What the History window and `zkv history` show.
    for (const HistoryEntry& entry : history.Entries()) {
      LocalTime(entry.time);
      for (const HistoryFile& file : entry.files) {
        FileLine(file);
        ChangeLines(file);
      }
    }
    const std::optional<HistoryEntry> undo = history.LastChange();
    if (undo) {
      RevertQuestion(*undo, history.LaterChanges(*undo));
      // What each file should be once the revert returns: the bytes the
      // store keeps for it, or no file where the entry created one. (The first
      // file of the entry that names a path is put back last.)
      struct Kept {
        bool exists = false;
        std::optional<Bytes> bytes;  // nothing: the store holds none
      };
      std::map<std::string, Kept> expected;
      for (const HistoryFile& file : undo->files) {
        const std::string target = game_dir.Path(file.file);
        if (expected.count(target) != 0 || (file.existed && !file.kept)) continue;
        expected[target] = {file.existed, file.existed
                                              ? RegularFileBytes(history.Folder() + file.stored)
                                              : std::optional<Bytes>(Bytes())};
      }
      const RevertResult result = history.Revert(*undo);
      RevertReport(result);
      for (const auto& [target, kept] : expected) {
        const std::optional<Bytes> now = RegularFileBytes(target);
        Require(kept.bytes.has_value(), [&, target = target] {
          return "a revert returned although the store holds no bytes for " + target;
        });
        Require(kept.exists ? now == kept.bytes : !now.has_value(), [&, target = target] {
          return "the revert left " + target + " other than the store kept it";
        });
      }
    }
  });
}

}  // namespace zkv::fuzz
