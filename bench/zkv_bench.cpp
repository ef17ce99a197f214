// zkv as a user runs it: every run is a new process of the zkv program (cold,
// nothing warm in it but the page cache), timed from outside, each figure
// against a reference timed alike in the same run (scripts/bench.sh repeats
// the benchmarks with the repetitions interleaved at random):
//  - BM_Batch/N: "zkv batch ships hit_points 110" (every ship loaded and saved,
//    each save kept by the history) in a game of the demo ships and N more;
//    BM_List/N: "zkv list hardpoints" there (the added ships share a mesh of
//    51 hardpoints), and BM_List256/100 with a mesh of 256. The growth
//    figures take the runs with N = 0 as the fixed start-up and compare what
//    is left (linear: 10 from 1,000 to 10,000 ships, 10 from 100 to 1,000,
//    5 from 51 to 256 hardpoints).
//  - BM_Show: "zkv show ship" of one ship of 1,000 against BM_ReadFiles, a
//    minimal C program (bench_read_files) that reads the files the show
//    needs: the settings file, the switch table and the ship file.
//  - BM_Diff: "zkv diff" of the demo game (its ships changed since) against
//    a backup that holds a data.tre of 256 MB, against BM_ReadDiffInputs, the
//    C program reading the archive and every game file it holds.
//  - BM_SetProcess: "zkv --force set ship ... mass=..." with the game
//    folder's lock (1) against the same program with the lock switched off
//    (0, bench_zkv_unlocked): what the lock adds to a set. Without --force (2)
//    the set also looks for the running game among the processes.
//  - The peak memory of a batch over 1,000 ships and of that diff, the
//    program's own.
//  - With strace on the PATH: the opens of the ship file by a show, the most
//    opens of one ship file by a batch over 100 ships, and the path lookups
//    that found nothing in that batch, per ship.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "catalogue_game.h"
#include "gamefile/game_paths.h"
#include "install/backup_archive.h"
#include "processes.h"
#include "ratio_report.h"
#include "testkit/data_tre.h"
#include "testkit/demo_game.h"
#include "traced.h"

namespace {

namespace fs = std::filesystem;
using zkv::bench::Beside;
using zkv::bench::TimeProcess;

zkv::bench::RunFolder* g_root = nullptr;

std::string Zkv() { return Beside("../zkv"); }

std::string ShipName(int i) { return "Ship " + std::to_string(100000 + i).substr(1); }
std::string ShipFile(int i) { return "ship" + std::to_string(100000 + i).substr(1) + ".iff"; }

// The game with the demo ships and `ships` more, sharing a mesh of
// `hardpoints`; written once, then a first batch writes the defaults files
// every later one finds.
const fs::path& Game(int ships, int hardpoints = 51) {
  static std::map<std::pair<int, int>, fs::path> games;
  auto [it, fresh] = games.try_emplace({ships, hardpoints});
  if (!fresh) return it->second;
  it->second =
      g_root->path() / ("game-" + std::to_string(ships) + "-" + std::to_string(hardpoints));
  zkv::bench::CatalogueGameOptions options;
  options.ships = ships;
  options.hardpoints = hardpoints;
  zkv::bench::WriteCatalogueGame(it->second, options);
  TimeProcess({Zkv(), "--game-dir", it->second.string(), "batch", "ships", "hit_points", "100"});
  fs::remove_all(it->second / "ZKVEdit History");
  return it->second;
}

void BM_Batch(benchmark::State& state) {
  const fs::path& dir = Game(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Outside the clock: the history as the first batch finds it (empty).
    fs::remove_all(dir / "ZKVEdit History");
    state.SetIterationTime(
        TimeProcess({Zkv(), "--game-dir", dir.string(), "batch", "ships", "hit_points", "110"}));
  }
}
BENCHMARK(BM_Batch)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void ListHardpoints(benchmark::State& state, int hardpoints) {
  const fs::path& dir = Game(static_cast<int>(state.range(0)), hardpoints);
  for (auto _ : state) {
    state.SetIterationTime(TimeProcess({Zkv(), "--game-dir", dir.string(), "list", "hardpoints"}));
  }
}
void BM_List(benchmark::State& state) { ListHardpoints(state, 51); }
void BM_List256(benchmark::State& state) { ListHardpoints(state, 256); }
BENCHMARK(BM_List)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(5)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_List256)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Show(benchmark::State& state) {
  const fs::path& dir = Game(1000);
  for (auto _ : state) {
    state.SetIterationTime(
        TimeProcess({Zkv(), "--game-dir", dir.string(), "show", "ship", ShipName(999)}));
  }
}
BENCHMARK(BM_Show)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ReadFiles(benchmark::State& state) {
  const fs::path& dir = Game(1000);
  const std::vector<std::string> argv = {Beside("bench_read_files"), (dir / "uxinfo.dat").string(),
                                         (dir / "Ships" / "switch.dat").string(),
                                         (dir / "Ships" / ShipFile(999)).string()};
  for (auto _ : state) state.SetIterationTime(TimeProcess(argv));
}
BENCHMARK(BM_ReadFiles)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SetProcess(benchmark::State& state) {
  const fs::path& dir = Game(0);
  const bool locked = state.range(0) != 0;
  std::vector<std::string> args = {locked ? Zkv() : Beside("bench_zkv_unlocked"), "--game-dir",
                                   dir.string()};
  if (state.range(0) != 2) args.push_back("--force");
  args.insert(args.end(), {"set", "ship", "Kestrel", ""});
  int mass = 1000;
  for (auto _ : state) {
    // Every set changes the ship: a save and a history entry each time.
    args.back() = "mass=" + std::to_string(++mass % 2 == 0 ? 1000 : 1001);
    state.SetIterationTime(TimeProcess(args));
  }
}
BENCHMARK(BM_SetProcess)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Version(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(TimeProcess({Zkv(), "--version"}));
}
BENCHMARK(BM_Version)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The demo game with a data.tre of 256 MB, backed up with it; then every
// ship's hit points changed. The files the diff reads: the archive and the
// game's file of each of its records.
struct DiffGame {
  fs::path dir;
  std::vector<std::string> inputs;
};

const DiffGame& ForDiff() {
  static DiffGame game;
  if (!game.dir.empty()) return game;
  game.dir = g_root->path() / "diff";
  zkv::testkit::DemoOptions options;
  options.exe = zkv::testkit::GameExe::kVorune;  // data.tre is backed up for the base game
  options.ask_backup = false;
  options.setup_folder = false;
  zkv::testkit::writeDemoGame(game.dir, options);
  {
    std::ofstream tre(game.dir / "data.tre", std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 20);
    for (std::size_t mb = 0; mb < 256; ++mb) {
      for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>(zkv::testkit::archive_byte(i + mb * block.size()));
      }
      tre.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  const std::string dir = game.dir.string();
  TimeProcess({Zkv(), "--game-dir", dir, "backup", "--include-data-tre"});
  TimeProcess({Zkv(), "--game-dir", dir, "batch", "ships", "hit_points", "110"});
  const std::string archive = (game.dir / "backup.dat").string();
  game.inputs = {Beside("bench_read_files"), archive};
  zkv::ArchiveReader reader(archive);
  const zkv::GameDir folder(dir);
  while (const std::optional<zkv::ArchiveRecord> record = reader.Next()) {
    game.inputs.push_back(folder.Path(record->name));
  }
  return game;
}

void BM_Diff(benchmark::State& state) {
  const DiffGame& game = ForDiff();
  for (auto _ : state) {
    state.SetIterationTime(TimeProcess({Zkv(), "--game-dir", game.dir.string(), "diff"}));
  }
}
BENCHMARK(BM_Diff)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadDiffInputs(benchmark::State& state) {
  const DiffGame& game = ForDiff();
  for (auto _ : state) state.SetIterationTime(TimeProcess(game.inputs));
}
BENCHMARK(BM_ReadDiffInputs)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- counted by strace ---------------------------------------------------------

void ReportCounts() {
  using zkv::bench::CallsOn;
  using zkv::bench::Goal;
  using zkv::bench::HaveStrace;
  using zkv::bench::PrintCount;
  using zkv::bench::PrintFigure;
  const auto Traced = [](const std::string& calls, std::vector<std::string> argv) {
    return zkv::bench::Traced(calls, std::move(argv), g_root->path());
  };
  if (!HaveStrace()) {
    PrintFigure("one-open", "opens of the ship file by zkv show (strace missing)", 0, Goal::kAtMost,
                1);
    return;
  }
  const fs::path& big = Game(1000);
  const auto show =
      Traced("openat,open", {Zkv(), "--game-dir", big.string(), "show", "ship", ShipName(999)});
  // (An open counted as 0 would print as "not measured".)
  PrintCount("one-open", "opens of the ship file by zkv show, 1,000 ships",
             CallsOn(show, ShipFile(999)), 1);
  const fs::path& dir = Game(100);
  fs::remove_all(dir / "ZKVEdit History");
  const auto batch = Traced(
      "openat,open", {Zkv(), "--game-dir", dir.string(), "batch", "ships", "hit_points", "110"});
  int most = 0;
  for (int i = 0; i < 100; ++i) most = std::max(most, CallsOn(batch, ShipFile(i)));
  PrintCount("one-open", "most opens of one ship file by zkv batch, 100 ships", most, 1);
  fs::remove_all(dir / "ZKVEdit History");
  const auto lookups = Traced(zkv::bench::kLookupCalls, {Zkv(), "--game-dir", dir.string(), "batch",
                                                         "ships", "hit_points", "110"});
  const long missed = zkv::bench::MissedInOtherCase(lookups);
  PrintCount("one-lookup",
             "lookups of zkv batch that missed a name in other letter case, per ship (100 ships)",
             static_cast<double>(missed) / 100, 0.1);
}

}  // namespace

int main(int argc, char** argv) {
  zkv::bench::RunFolder root("zkv");
  g_root = &root;
  using zkv::bench::Goal;
  using zkv::bench::PrintGrowth;
  using zkv::bench::PrintRatio;
  return zkv::bench::RunAndReport(argc, argv, [&](const zkv::bench::MedianCollector& m) {
    PrintGrowth(m, "linear", "zkv batch, 10,000 vs 1,000 ships, fixed start-up subtracted",
                "BM_Batch/10000", "BM_Batch/1000", "BM_Batch/0", Goal::kAtMost, 11);
    PrintGrowth(m, "linear", "zkv batch, 1,000 vs 100 ships, fixed start-up subtracted",
                "BM_Batch/1000", "BM_Batch/100", "BM_Batch/0", Goal::kAtMost, 11);
    PrintGrowth(m, "linear",
                "zkv list hardpoints, 10,000 vs 1,000 ships, fixed start-up subtracted",
                "BM_List/10000", "BM_List/1000", "BM_List/0", Goal::kAtMost, 11);
    PrintGrowth(m, "linear", "zkv list hardpoints, 1,000 vs 100 ships, fixed start-up subtracted",
                "BM_List/1000", "BM_List/100", "BM_List/0", Goal::kAtMost, 11);
    PrintGrowth(
        m, "linear",
        "zkv list hardpoints, 256 vs 51 hardpoints, 100 ships (linear: 5), fixed subtracted",
        "BM_List256/100", "BM_List/100", "BM_List/0", Goal::kAtMost, 5.5);
    PrintRatio(m, "show", "zkv show of one ship of 1,000 vs a C program reading its files",
               "BM_Show", "BM_ReadFiles", Goal::kAtMost, 3);
    PrintRatio(m, "show", "zkv --version vs that C program", "BM_Version", "BM_ReadFiles",
               Goal::kNone, 0);
    PrintRatio(m, "lock", "zkv set as a process, with the game folder's lock vs without",
               "BM_SetProcess/1", "BM_SetProcess/0", Goal::kAtMost, 1.05);
    PrintRatio(m, "lock", "zkv set, also looking for the running game vs the lock alone",
               "BM_SetProcess/2", "BM_SetProcess/1", Goal::kNone, 0);
    PrintRatio(m, "diff",
               "zkv diff against a backup with a 256 MB data.tre vs a C program reading its inputs",
               "BM_Diff", "BM_ReadDiffInputs", Goal::kAtMost, 2);
    zkv::bench::PrintFigure(
        "memory", "peak memory of zkv batch over 1,000 ships (MB, the program's own)",
        zkv::bench::PeakMegabytes(
            {Zkv(), "--game-dir", Game(1000).string(), "batch", "ships", "hit_points", "110"},
            g_root->path()),
        Goal::kNone, 0);
    zkv::bench::PrintFigure(
        "memory", "peak memory of that zkv diff (MB, the program's own)",
        zkv::bench::PeakMegabytes({Zkv(), "--game-dir", ForDiff().dir.string(), "diff"},
                                  g_root->path()),
        Goal::kNone, 0);
    ReportCounts();
  });
}
