// Two writers of one game folder at once, each zkv a process of its own: the
// second waits for the first at whatever point of its transaction it is
// (told for whom), both changes land with entries of their own, nothing is
// half-written; a writer that waits too long gives up saying why; a running
// game keeps zkv from writing unless it is forced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "cli/zkv_fixture.h"
#include "gamefile/atomic_file.h"
#include "gamefile/ini_file.h"
#include "gamefile/save_history.h"
#include "session/launcher.h"
#include "support/run_program.h"

namespace zkv::testing {
namespace {

namespace fs = std::filesystem;

// A demo game of its own.
class Game {
 public:
  Game() {
    testkit::DemoOptions options;
    options.ask_backup = false;
    testkit::writeDemoGame(dir_.path(), options);
  }

  std::vector<std::string> Zkv(const std::vector<std::string>& args,
                               const char* program = ZKV_BINARY) const {
    std::vector<std::string> all = {program, "--game-dir", dir_.str()};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  // zkv held at `point` until Release(), then running `args`.
  std::vector<std::string> HeldZkv(const char* point, const std::vector<std::string>& args) const {
    std::vector<std::string> all = {ZKV_HELD_BINARY, point, signals_.str(), "--game-dir",
                                    dir_.str()};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  bool Reached() const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!fs::exists(signals_.path() / "reached")) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  void Release() const { std::ofstream(signals_.path() / "go") << "go\n"; }

  // A field of a ship as zkv shows it.
  std::string ShipField(const std::string& ship, const std::string& field) const {
    std::ostringstream out, err;
    cli::RunZkv({"--game-dir", dir_.str(), "show", "ship", ship}, out, err);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(field + "=")) return line.substr(field.size() + 1);
    }
    return "(none)";
  }
  std::vector<HistoryEntry> Entries() const { return SaveHistory(GameDir(dir_.str())).Entries(); }
  std::string GamePath(const std::string& relative) const {
    return GameDir(dir_.str()).Path(relative);
  }

  // Nothing half-written: no temporary file of a replacement anywhere, and
  // every file of the history belongs to an entry that can be read.
  void ExpectNothingHalfWritten() const {
    for (const auto& item : fs::recursive_directory_iterator(dir_.path())) {
      EXPECT_FALSE(IsReplacementTempName(item.path().filename().string())) << item.path();
    }
    std::set<std::string> ids;
    for (const HistoryEntry& entry : Entries()) ids.insert(std::to_string(entry.id));
    for (const std::string& name : ListFolder(GameDir(dir_.str()).Path(kHistoryFolder), "*")) {
      if (name == kFolderLockName) continue;
      EXPECT_EQ(ids.count(std::to_string(std::stoll(name))), 1u) << name;
    }
  }

  TempDir dir_;
  TempDir signals_;
};

// The fields that the entries of zkv set changed.
std::vector<std::string> SetChanges(const std::vector<HistoryEntry>& entries) {
  std::vector<std::string> changes;
  for (const HistoryEntry& entry : entries) {
    if (entry.action != "zkv set") continue;
    for (const HistoryFile& file : entry.files) {
      for (const FieldChange& change : file.changes.fields) {
        if (change.kind != "ship") continue;  // the defaults file the first save writes
        changes.push_back(change.field + " " + change.old_value + " -> " + change.new_value);
      }
    }
  }
  std::sort(changes.begin(), changes.end());
  return changes;
}

std::set<std::int64_t> Ids(const std::vector<HistoryEntry>& entries) {
  std::set<std::int64_t> ids;
  for (const HistoryEntry& entry : entries) ids.insert(entry.id);
  return ids;
}

TEST(ZkvWriters, TheSecondWaitsAtEveryPointOfTheFirstsTransactionAndBothLand) {
  // Before its read, between read and write, before the history entry, before the rename.
  for (const char* point : {"locked", "write", "sync", "rename"}) {
    SCOPED_TRACE(point);
    const Game game;
    BackgroundProgram first(game.HeldZkv(point, {"set", "ship", "Kestrel", "speed_max=640"}));
    ASSERT_TRUE(game.Reached()) << first.output();
    BackgroundProgram second(game.Zkv({"set", "ship", "Kestrel", "hit_points=999"}));
    EXPECT_TRUE(second.WaitForOutput("zkv: waiting for zkv set ship Kestrel speed_max=640 (pid " +
                                     std::to_string(first.pid()) + ")\n"))
        << second.output();
    game.Release();
    EXPECT_EQ(first.Wait().exit_code, 0) << first.output();
    EXPECT_EQ(second.Wait().exit_code, 0) << second.output();

    EXPECT_EQ(game.ShipField("Kestrel", "speed_max"), "640");
    EXPECT_EQ(game.ShipField("Kestrel", "hit_points"), "999");
    const std::vector<HistoryEntry> entries = game.Entries();
    EXPECT_EQ(SetChanges(entries),
              (std::vector<std::string>{"hit_points 380 -> 999", "speed_max 520 -> 640"}));
    EXPECT_EQ(Ids(entries).size(), entries.size());
    game.ExpectNothingHalfWritten();
  }
}

TEST(ZkvWriters, EightSetsStartedAtOnceAllLandEachWithAnEntryOfItsOwn) {
  const Game game;
  const std::vector<std::pair<std::string, std::string>> sets = {
      {"speed_min", "91"}, {"speed_std", "381"}, {"speed_max", "521"}, {"acceleration", "146"},
      {"yaw", "63"},       {"pitch", "59"},      {"roll", "98"},       {"hit_points", "381"}};
  std::vector<std::unique_ptr<BackgroundProgram>> writers;
  for (const auto& [field, value] : sets) {
    writers.push_back(std::make_unique<BackgroundProgram>(
        game.Zkv({"set", "ship", "Kestrel", field + "=" + value})));
  }
  for (const auto& writer : writers) EXPECT_EQ(writer->Wait().exit_code, 0) << writer->output();
  for (const auto& [field, value] : sets) EXPECT_EQ(game.ShipField("Kestrel", field), value);
  const std::vector<HistoryEntry> entries = game.Entries();
  EXPECT_EQ(SetChanges(entries).size(), sets.size());
  EXPECT_EQ(Ids(entries).size(), entries.size());
  game.ExpectNothingHalfWritten();
}

TEST(ZkvWriters, AWriterThatWaitsTooLongGivesUpNamingTheHolderAndWritesNothing) {
  const Game game;
  BackgroundProgram first(game.HeldZkv("locked", {"set", "ship", "Kestrel", "speed_max=640"}));
  ASSERT_TRUE(game.Reached()) << first.output();
  const ProgramResult second =
      RunProgram(game.Zkv({"--wait", "0.2", "set", "ship", "Kestrel", "hit_points=999"}));
  EXPECT_EQ(second.exit_code, 1);
  const std::string holder =
      "zkv set ship Kestrel speed_max=640 (pid " + std::to_string(first.pid()) + ")";
  EXPECT_NE(second.output.find("zkv: The game folder is busy: " + holder +
                               " is changing it. Nothing was written; try again when it is done."),
            std::string::npos)
      << second.output;
  // Reading waits for no one.
  EXPECT_EQ(RunProgram(game.Zkv({"show", "ship", "Kestrel"})).exit_code, 0);
  game.Release();
  EXPECT_EQ(first.Wait().exit_code, 0);
  EXPECT_EQ(game.ShipField("Kestrel", "hit_points"), "380");
  EXPECT_EQ(game.ShipField("Kestrel", "speed_max"), "640");
}

TEST(ZkvWriters, ARunningGameKeepsZkvFromWritingUnlessForced) {
  // The game as a Linux program in the folder, and as wine shows a Windows
  // one; named after this test's process, so that other tests running at the
  // same time do not see their game running.
  const std::string exe = "game-" + std::to_string(::getpid()) + ".exe";
  struct StandIn {
    const char* what;
    std::function<std::vector<std::string>(const Game&)> start;
    std::string shown;  // the program the refusal names (with " 600")
  };
  const std::string sleep = FindOnPath("sleep");
  ASSERT_FALSE(sleep.empty());
  const StandIn stand_ins[] = {
      {"a program file of the folder",
       [&](const Game& game) {
         fs::copy_file(sleep, game.GamePath(exe));
         return std::vector<std::string>{game.GamePath(exe), "600"};
       },
       ""},
      // Wine names the process after its .exe file and shows its Windows path.
      {"a Windows path under wine",
       [&](const Game& game) {
         const std::string copy = game.signals_ / exe;
         fs::copy_file(sleep, copy);
         return std::vector<std::string>{"/bin/bash", "-c",
                                         "exec -a 'C:\\Games\\" + exe + "' " + copy + " 600"};
       },
       "C:\\Games\\" + exe},
  };
  for (const StandIn& stand_in : stand_ins) {
    SCOPED_TRACE(stand_in.what);
    const Game game;
    IniFile(game.GamePath("uxinfo.dat")).WriteString("Info", "Run", exe);
    BackgroundProgram running(stand_in.start(game));
    const std::string shown =
        (stand_in.shown.empty() ? game.GamePath(exe) : stand_in.shown) + " 600";
    // No Wine prefix here: a Windows path cannot be told from this folder's.
    const TempDir no_prefix;
    const std::vector<std::pair<std::string, std::string>> env = {
        {"WINEPREFIX", no_prefix.str() + "none"}};
    const auto game_seen = [&] {
      // The stand-in has started once the system names it so.
      for (int i = 0; i < 2000; ++i) {
        std::ifstream in("/proc/" + std::to_string(running.pid()) + "/cmdline");
        std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (line.find(exe) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      return false;
    };
    ASSERT_TRUE(game_seen());

    const ProgramResult refused =
        RunProgram(game.Zkv({"set", "ship", "Kestrel", "hit_points=999"}), env);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.output.find(
                  "zkv: The game is running (pid " + std::to_string(running.pid()) + ": " + shown +
                  ") and may overwrite or ignore this change. Nothing was "
                  "written. Close the game, or give --force before the command to write anyway."),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(game.ShipField("Kestrel", "hit_points"), "380");
    EXPECT_TRUE(game.Entries().empty());
    // Reading, and a dry run, are never refused.
    EXPECT_EQ(RunProgram(game.Zkv({"show", "ship", "Kestrel"}), env).exit_code, 0);
    EXPECT_EQ(RunProgram(game.Zkv({"set", "ship", "Kestrel", "hit_points=999", "--dry-run"}), env)
                  .exit_code,
              0);
    const ProgramResult forced =
        RunProgram(game.Zkv({"--force", "set", "ship", "Kestrel", "hit_points=999"}), env);
    EXPECT_EQ(forced.exit_code, 0) << forced.output;
    EXPECT_EQ(game.ShipField("Kestrel", "hit_points"), "999");
  }
}

}  // namespace
}  // namespace zkv::testing
