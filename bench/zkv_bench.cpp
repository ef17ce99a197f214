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
#include <benchmark/benchmark.h>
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
  });
}
