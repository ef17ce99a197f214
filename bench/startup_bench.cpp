// Start-up of the editor to its idle main window, a process started and timed
// from outside as a user starts it (from the start until the process says it
// is idle), against a blank Qt Widgets window of the same size: a program of
// its own (bench_blank_window) that links Qt Widgets and nothing of the
// editor, started and timed the same way in the same run. The game folders
// hold the demo game and 0, 1,000, 3,000 or 10,000 more ships; one of them
// with every ship file named in other letter case than the catalogue names
// it, one with no switch table (a first start, which writes every entry).
// The growth figure subtracts the start with no added ships (the fixed
// start-up). With strace on the PATH, the lookups of a start that missed a
// name in other letter case are counted.
//
// Needs an X server (xvfb-run) like the editor itself; scripts/bench.sh runs
// it with repetitions interleaved at random and prints the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue_game.h"
#include "processes.h"
#include "ratio_report.h"
#include "testkit/files.h"
#include "traced.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using zkv::bench::CatalogueGameOptions;

fs::path g_child;  // bench_startup_child, beside this program
zkv::bench::RunFolder* g_root = nullptr;

// Starts the program with the arguments; the time until it says it is idle.
// Its exit is waited for outside that time (taking the window down is no
// part of starting).
double RunProgram(std::string program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  ::close(pipe_ends[1]);
  char said[8] = {};
  const bool idle = error == 0 && ::read(pipe_ends[0], said, 4) == 4;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::close(pipe_ends[0]);
  int status = 0;
  if (error == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  if (!idle || std::string(said) != "idle" || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the started program failed");
  }
  return seconds;
}

double RunChild(const std::vector<std::string>& arguments) {
  return RunProgram(g_child.string(), arguments);
}

struct Game {
  fs::path dir;
  CatalogueGameOptions options;
};

// The game folders, written once per run, each started once before it is
// timed (so that the files it reads are in the page cache).
const Game& GameFor(const std::string& key, const CatalogueGameOptions& options) {
  static std::map<std::string, Game> games;
  auto it = games.find(key);
  if (it == games.end()) {
    Game game{g_root->path() / key, options};
    zkv::bench::WriteCatalogueGame(game.dir, options);
    RunChild({"--game-dir", game.dir.string()});
    it = games.emplace(key, game).first;
  }
  return it->second;
}

void TimeStarts(benchmark::State& state, const std::string& key,
                const CatalogueGameOptions& options) {
  const Game& game = GameFor(key, options);
  const fs::path switch_table = game.dir / "Ships" / "switch.dat";
  const std::string table = zkv::bench::CatalogueSwitchTable(options);
  try {
    for (auto _ : state) {
      // Outside the clock: the switch table as the start finds it.
      if (options.switch_entries) {
        zkv::testkit::write_text_file(switch_table, table);
      } else {
        fs::remove(switch_table);
      }
      state.SetIterationTime(RunChild({"--game-dir", game.dir.string()}));
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_BlankWindow(benchmark::State& state) {
  const std::string program = zkv::bench::Beside("bench_blank_window");
  try {
    for (auto _ : state) state.SetIterationTime(RunProgram(program, {}));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_StartUp(benchmark::State& state) {
  const int ships = static_cast<int>(state.range(0));
  TimeStarts(state, std::to_string(ships), {ships, false, true});
}

void BM_StartUpCaseDiffers(benchmark::State& state) {
  const int ships = static_cast<int>(state.range(0));
  TimeStarts(state, std::to_string(ships) + "-case", {ships, true, true});
}

void BM_FirstStartUp(benchmark::State& state) {
  const int ships = static_cast<int>(state.range(0));
  TimeStarts(state, std::to_string(ships) + "-first", {ships, false, false});
}

BENCHMARK(BM_BlankWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartUp)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_StartUpCaseDiffers)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_FirstStartUp)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The lookups of a start that missed a name the disk has in other letter
// case, counted with strace.
void ReportLookups() {
  if (!zkv::bench::HaveStrace()) {
    zkv::bench::PrintFigure("one-lookup", "lookups of a start (strace missing)", 0,
                            zkv::bench::Goal::kAtMost, 0);
    return;
  }
  const Game& game = GameFor("1000", {1000, false, true});
  const long missed = zkv::bench::MissedInOtherCase(
      zkv::bench::Traced(zkv::bench::kLookupCalls,
                         {g_child.string(), "--game-dir", game.dir.string()}, g_root->path()));
  zkv::bench::PrintCount(
      "one-lookup",
      "lookups of a start with 1,000 ships that missed a name in other case, per ship",
      static_cast<double>(missed) / 1000, 0.1);
}

}  // namespace

int main(int argc, char** argv) {
  zkv::bench::RunFolder root("startup");
  g_root = &root;
  g_child = fs::absolute(fs::path(argv[0])).parent_path() / "bench_startup_child";
  using zkv::bench::Goal;
  return zkv::bench::RunAndReport(argc, argv, [](const zkv::bench::MedianCollector& m) {
    zkv::bench::PrintRatio(m, "startup", "start-up, 1,000 ships vs a blank Qt Widgets window",
                           "BM_StartUp/1000", "BM_BlankWindow", Goal::kAtMost, 1.3);
    zkv::bench::PrintRatio(m, "startup", "start-up, the demo game alone vs that window",
                           "BM_StartUp/0", "BM_BlankWindow", Goal::kNone, 0);
    zkv::bench::PrintRatio(m, "startup", "start-up, 1,000 ships in other letter case vs matching",
                           "BM_StartUpCaseDiffers/1000", "BM_StartUp/1000", Goal::kAtMost, 1.1);
    zkv::bench::PrintRatio(m, "startup",
                           "first start, 1,000 ships without switch entries vs a later start",
                           "BM_FirstStartUp/1000", "BM_StartUp/1000", Goal::kAtMost, 1.5);
    // (What 1,000 ships add is within the spread of the fixed start-up.)
    zkv::bench::PrintGrowth(m, "startup",
                            "start-up, 10,000 vs 3,000 ships (linear: 3.3), fixed start-up "
                            "subtracted",
                            "BM_StartUp/10000", "BM_StartUp/3000", "BM_StartUp/0", Goal::kAtMost,
                            3.7);
    zkv::bench::PrintGrowth(m, "startup",
                            "start-up, 10,000 vs 1,000 ships, fixed start-up subtracted",
                            "BM_StartUp/10000", "BM_StartUp/1000", "BM_StartUp/0", Goal::kNone, 0);
    ReportLookups();
  });
}
