// zkv run in-process on a game folder built by the testkit, and a snapshot of
// every file of the folder, to show what a command wrote.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "gamefile/folder_lock.h"
#include "support/temp_dir.h"
#include "testkit/demo_game.h"
#include "testkit/files.h"

namespace zkv::testing {

struct ZkvRun {
  int code = -1;
  std::string out;
  std::string err;
};

// Every file under a folder, by its path relative to it, with its bytes; the
// folder's lock file (which says who writes now) is no file of the game.
using FolderSnapshot = std::map<std::string, std::string>;

inline FolderSnapshot SnapshotOf(const std::filesystem::path& folder) {
  FolderSnapshot files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().filename() == kFolderLockName) continue;
    if (entry.is_regular_file()) {
      files[std::filesystem::relative(entry.path(), folder).string()] =
          ReadFileText(entry.path().string());
    }
  }
  return files;
}

// The files that differ between two snapshots (added, removed or changed).
inline std::vector<std::string> ChangedFiles(const FolderSnapshot& before,
                                             const FolderSnapshot& after) {
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : after) {
    const auto old = before.find(name);
    if (old == before.end() || old->second != bytes) changed.push_back(name);
  }
  for (const auto& [name, bytes] : before) {
    if (!after.count(name)) changed.push_back(name);
  }
  return changed;
}

class ZkvTest : public ::testing::Test {
 protected:
  ZkvTest() { options_.ask_backup = true; }

  void WriteGame() { testkit::writeDemoGame(dir_.path(), options_); }

  // zkv --game-dir <the folder> args..., standard error a terminal or not.
  ZkvRun Run(std::vector<std::string> args, bool terminal = false) const {
    return RunIn(dir_, std::move(args), terminal);
  }
  // The same in another game folder.
  static ZkvRun RunIn(const TempDir& folder, std::vector<std::string> args, bool terminal = false) {
    args.insert(args.begin(), {"--game-dir", folder.str()});
    std::ostringstream out, err;
    ZkvRun run;
    run.code = cli::RunZkv(args, out, err, terminal);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  FolderSnapshot Snapshot() const { return SnapshotOf(dir_.path()); }
  std::string GamePath(const std::string& relative) const {
    return testkit::game_path(dir_.path(), relative).string();
  }

  TempDir dir_;
  testkit::DemoOptions options_;
};

}  // namespace zkv::testing
