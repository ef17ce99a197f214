// zkv over many ships, each figure against a reference timed alike in the
// same run:
//  - BM_BatchGrowth: "zkv batch ships mass 100" (every ship loaded and
//    saved) over 10,000 ships against the same over 1,000; "growth" is the
//    ratio of the two times, 10 for a batch that costs linear time.
//  - BM_ShowInManyShips: "zkv show ship" of one ship in a folder of 1,000
//    ships against the same in a folder of one ship; "ratio" near 1 shows
//    that the other ship files are not read (what remains is the larger
//    catalogue).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cli/cli_app.h"
#include "testkit/files.h"
#include "testkit/ship_builder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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
  return dir;
}

double TimeZkv(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"--game-dir", dir.string()});
  std::ostringstream out, err;
  const auto start = Clock::now();
  const int code = zkv::cli::RunZkv(args, out, err);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (code != 0) throw std::runtime_error("bench: zkv failed: " + err.str());
  return seconds;
}

void BM_BatchGrowth(benchmark::State& state) {
  const std::vector<std::string> batch = {"batch", "ships", "mass", "100"};
  const fs::path& small = Folder(1000);
  const fs::path& large = Folder(10000);
  // The first batch writes every ship's defaults file; the timed ones only save.
  TimeZkv(small, batch);
  TimeZkv(large, batch);
  double small_seconds = 0, large_seconds = 0;
  for (auto _ : state) {
    small_seconds += TimeZkv(small, batch);
    const double seconds = TimeZkv(large, batch);
    state.SetIterationTime(seconds);
    large_seconds += seconds;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["us_per_ship_1000"] = small_seconds / n / 1000 * 1e6;
  state.counters["us_per_ship_10000"] = large_seconds / n / 10000 * 1e6;
  state.counters["growth"] = large_seconds / small_seconds;
}
BENCHMARK(BM_BatchGrowth)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ShowInManyShips(benchmark::State& state) {
  const fs::path& many = Folder(1000);
  const fs::path& one = Folder(1);
  const std::vector<std::string> show_last = {"show", "ship", ShipName(999)};
  const std::vector<std::string> show_only = {"show", "ship", ShipName(0)};
  double many_seconds = 0, one_seconds = 0;
  for (auto _ : state) {
    const double seconds = TimeZkv(many, show_last);
    state.SetIterationTime(seconds);
    many_seconds += seconds;
    one_seconds += TimeZkv(one, show_only);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["us_1000_ships"] = many_seconds / n * 1e6;
  state.counters["us_1_ship"] = one_seconds / n * 1e6;
  state.counters["ratio"] = many_seconds / one_seconds;
}
BENCHMARK(BM_ShowInManyShips)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
