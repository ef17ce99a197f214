// zkv over many ships, each figure against a reference timed alike in the
// same run (scripts/bench.sh interleaves the repetitions at random):
//  - BM_Batch: "zkv batch ships mass 100" (every ship loaded and saved) over
//    1,000 and 10,000 ships; the figure is the growth, 10 for a batch that
//    costs linear time (100 for quadratic).
//  - BM_Show: "zkv show ship" of the last ship in a folder of 1,000 ships and
//    of the only ship in a folder of one; a ratio near 1 shows that the other
//    ship files are not read (what remains is the larger catalogue), where
//    reading them would cost as much as BM_DryRun/1000, a batch --dry-run that
//    loads every ship, shown beside it.
//  - BM_SetProcess: "zkv --force set ship ... mass=..." as a process of its
//    own, with the game folder's lock (1) against the same program with the
//    lock switched off (0): what the lock adds to a set. Without --force (2)
//    the set also looks for the running game among the processes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cli/cli_app.h"
#include "ratio_report.h"
#include "testkit/files.h"
#include "testkit/ship_builder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ShipName(int i) { return "Ship " + std::to_string(100000 + i).substr(1); }

// A game folder with `count` ships, each in its own file; the catalogue is
// dated back so that it is read as a settled file.
struct Folders {
  std::map<int, fs::path> paths;
  ~Folders() {
    std::error_code ec;
    for (const auto& [count, path] : paths) fs::remove_all(path, ec);
  }
};

const fs::path& Folder(int count) {
  static Folders folders;
  auto [it, fresh] = folders.paths.try_emplace(count);
  if (!fresh) return it->second;
  const char* tmp = std::getenv("TMPDIR");
  it->second = fs::path(tmp && *tmp ? tmp : "/tmp") /
               ("zkv-bench-ships-" + std::to_string(::getpid()) + "-" + std::to_string(count));
  const fs::path& dir = it->second;
  fs::remove_all(dir);
  std::string info = "[Info]\r\nAskBackup=0\r\n[ships]\r\n";
  for (int i = 0; i < count; ++i) {
    zkv::testkit::ShipSpec ship;
    ship.mass = static_cast<float>(1000 + i);
    const std::string file = "s" + std::to_string(100000 + i).substr(1) + ".iff";
    zkv::testkit::write_file(dir / "Ships" / file, zkv::testkit::build_ship(ship).bytes);
    info += ShipName(i) + "=" + file + "\r\n";
  }
  zkv::testkit::write_text_file(dir / "uxinfo.dat", info);
  fs::last_write_time(dir / "uxinfo.dat", fs::file_time_type::clock::now() - std::chrono::hours(1));
  // The first batch writes every ship's defaults file; the timed ones only save.
  std::ostringstream out, err;
  if (zkv::cli::RunZkv({"--game-dir", dir.string(), "batch", "ships", "mass", "100"}, out, err) !=
      0) {
    throw std::runtime_error("bench: zkv failed: " + err.str());
  }
  return dir;
}

void RunZkv(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"--game-dir", dir.string()});
  std::ostringstream out, err;
  if (zkv::cli::RunZkv(args, out, err) != 0) {
    throw std::runtime_error("bench: zkv failed: " + err.str());
  }
  benchmark::DoNotOptimize(out.str().size());
}

// Runs a program with its output thrown away; its exit status.
int RunProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("bench: cannot start " + args[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_SetProcess(benchmark::State& state) {
  const fs::path& dir = Folder(1);
  const bool locked = state.range(0) != 0;
  std::vector<std::string> args = {locked ? ZKV_BINARY : ZKV_UNLOCKED_BINARY, "--game-dir",
                                   dir.string()};
  if (state.range(0) != 2) args.push_back("--force");
  args.insert(args.end(), {"set", "ship", ShipName(0), ""});
  int mass = 1000;
  for (auto _ : state) {
    // Every set changes the ship: a save and a history entry each time.
    args.back() = "mass=" + std::to_string(++mass % 2 == 0 ? 1000 : 1001);
    if (RunProcess(args) != 0) throw std::runtime_error("bench: zkv set failed");
  }
}
BENCHMARK(BM_SetProcess)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Batch(benchmark::State& state) {
  const fs::path& dir = Folder(static_cast<int>(state.range(0)));
  for (auto _ : state) RunZkv(dir, {"batch", "ships", "mass", "100"});
}
BENCHMARK(BM_Batch)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DryRun(benchmark::State& state) {
  const fs::path& dir = Folder(static_cast<int>(state.range(0)));
  for (auto _ : state) RunZkv(dir, {"batch", "ships", "mass", "100", "--dry-run"});
}
BENCHMARK(BM_DryRun)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Show(benchmark::State& state) {
  const int ships = static_cast<int>(state.range(0));
  const fs::path& dir = Folder(ships);
  const std::string name = ShipName(ships - 1);
  for (auto _ : state) RunZkv(dir, {"show", "ship", name});
}
BENCHMARK(BM_Show)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  using zkv::bench::Goal;
  using zkv::bench::PrintRatio;
  return zkv::bench::RunAndReport(argc, argv, [](const zkv::bench::MedianCollector& m) {
    PrintRatio(m, "zkv batch, 10,000 vs 1,000 ships (linear: 10)", "BM_Batch/10000",
               "BM_Batch/1000", Goal::kAtMost, 12);
    PrintRatio(m, "zkv show of one ship, 1,000 ships vs 1", "BM_Show/1000", "BM_Show/1",
               Goal::kAtMost, 3);
    PrintRatio(m, "zkv batch --dry-run (every ship read) vs show, 1,000 ships", "BM_DryRun/1000",
               "BM_Show/1000", Goal::kNone, 0);
    PrintRatio(m, "zkv set as a process, with the game folder's lock vs without", "BM_SetProcess/1",
               "BM_SetProcess/0", Goal::kAtMost, 1.05);
    PrintRatio(m, "zkv set, also looking for the running game vs the lock alone", "BM_SetProcess/2",
               "BM_SetProcess/1", Goal::kNone, 0);
  });
}
