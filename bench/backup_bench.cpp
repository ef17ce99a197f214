// The backup and the restore against a plain copy of the same files in the
// same run: the demo game's backed-up files plus a synthetic data.tre of 256 MB
// (64 MB for the memory comparison). The reference is "cp" of exactly those
// files followed by "sync -d" on the copies, since the backup and the restore
// make their files durable before they rename them into place.
//
// Both sides are timed alike, in interleaved runs whose order alternates:
//  - backup: each run replaces the previous run's result, inside the clock
//    (the program renames the new archive over the old one, the reference
//    removes its old copy first);
//  - restore: over the files the previous run left, as a restore over a game
//    folder replaces its files (the reference copies over its earlier copy).
// A "sync" outside the clocks lets the previous run's writes settle first.
// The rows "as the program copies" let the program use the kernel's copy
// where it does (the share of the bytes the kernel copied is printed); the
// "_buffered" rows make every copy go through the program's buffer.
//
// Peak memory is the copy's own: each operation runs once more in a child
// process (this program, started with --child) started by bench_peak_of,
// whose peak is the child's alone; a child that does nothing gives the
// baseline.
//
// After the table the program prints its figures as the other benchmarks do
// (ratio_report.h), the ratios being medians of the per-run ratios.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "gamefile/game_paths.h"
#include "install/backup_archive.h"
#include "install/backup_list.h"
#include "install/stream_file.h"
#include "processes.h"
#include "ratio_report.h"
#include "session/dialogs.h"
#include "testkit/data_tre.h"
#include "testkit/demo_game.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using NoProgress = zkv::SilentBackupProgress;

// Says yes to the data.tre question.
class YesDialogs : public zkv::Dialogs {
 public:
  void Message(const std::string&) override {}
  bool Question(const std::string&) override { return true; }
  std::string Prompt(const std::string&, const std::string&, const std::string& p) override {
    return p;
  }
  std::optional<std::string> OpenFile(const zkv::FileDialogOptions&) override { return {}; }
  std::optional<std::string> SaveFile(const zkv::FileDialogOptions&) override { return {}; }
  void ShowError(const std::string&) override {}
};

zkv::bench::RunFolder* g_root = nullptr;

fs::path BenchRoot() { return g_root->path(); }

std::vector<std::string> BackupNames(const fs::path& game_dir) {
  YesDialogs yes;
  return zkv::BackupFileList(zkv::GameDir(game_dir.string()), yes);
}

// A game folder with a data.tre of `megabytes`, written block by block.
struct BenchGame {
  fs::path dir;
  std::vector<std::string> names;     // the backup list
  std::vector<std::string> relative;  // the same files as found on disk, "/" separated
};

BenchGame& Game(int megabytes) {
  static std::map<int, BenchGame> games;
  auto [it, fresh] = games.try_emplace(megabytes);
  BenchGame& game = it->second;
  if (!fresh) return game;
  game.dir = BenchRoot() / ("game-" + std::to_string(megabytes));
  zkv::testkit::DemoOptions options;
  options.exe = zkv::testkit::GameExe::kVorune;  // data.tre is offered for the base game
  options.setup_folder = false;
  zkv::testkit::writeDemoGame(game.dir, options);
  {
    std::ofstream tre(game.dir / "data.tre", std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 20);
    for (int mb = 0; mb < megabytes; ++mb) {
      for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>(zkv::testkit::archive_byte(i + mb * block.size()));
      }
      tre.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  game.names = BackupNames(game.dir);
  const zkv::GameDir dir(game.dir.string());
  for (const std::string& name : game.names) {
    game.relative.push_back(fs::relative(dir.Path(name), game.dir).generic_string());
  }
  return game;
}

// Starts a program with an argument list (no shell) in `folder`; returns its
// exit status and resource use once it ended.
int Run(const std::vector<std::string>& argv, const fs::path& folder, rusage* usage = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("bench: cannot start " + argv[0]);
  int status = 0;
  rusage ignored{};
  if (::wait4(pid, &status, 0, usage ? usage : &ignored) < 0 || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error("bench: " + argv[0] + " failed");
  }
  return 0;
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The reference: cp of the game's backed-up files into `to`, then sync -d on
// the copies. With `remove_first`, the previous copy is removed inside the
// clock; without, the copies overwrite it.
double CopyWithCp(const BenchGame& game, const fs::path& to, bool remove_first) {
  if (!remove_first) ::sync();
  const auto start = Clock::now();
  if (remove_first) fs::remove_all(to);
  fs::create_directories(to);
  std::vector<std::string> cp = {"cp", "--parents"};
  cp.insert(cp.end(), game.relative.begin(), game.relative.end());
  cp.push_back(to.string());
  Run(cp, game.dir);
  std::vector<std::string> sync_files = {"sync", "-d"};
  sync_files.insert(sync_files.end(), game.relative.begin(), game.relative.end());
  Run(sync_files, to);
  return Seconds(start);
}

void Backup(const BenchGame& game, const std::string& archive) {
  NoProgress progress;
  YesDialogs dialogs;
  zkv::WriteBackupArchive(progress, game.names, archive, game.dir.string() + "/", false, "",
                          dialogs);
}

void Restore(const std::string& archive, const fs::path& target) {
  NoProgress progress;
  YesDialogs dialogs;
  zkv::RestoreBackupArchive(progress, archive, target.string() + "/", false, "", dialogs);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The ratios of the runs of each benchmark, for the lines after the table:
// the median, its spread and the share of the bytes the kernel copied.
struct Figure {
  double ratio = 0, spread = 0, kernel_share = 0;
};
std::map<std::string, Figure>& Ratios() {
  static std::map<std::string, Figure> ratios;
  return ratios;
}

// Runs ours and the reference alternately; reports our time, both
// throughputs and the median of the per-run ratios.
template <typename Ours, typename Reference>
void Interleave(benchmark::State& state, const std::string& figure, std::int64_t bytes, Ours ours,
                Reference reference) {
  std::vector<double> ratios, our_times, cp_times;
  const std::int64_t kernel_before = zkv::testing::BytesCopiedByKernel();
  for (auto _ : state) {
    double mine = 0, theirs = 0;
    if (ratios.size() % 2 == 0) {
      mine = ours();
      theirs = reference();
    } else {
      theirs = reference();
      mine = ours();
    }
    state.SetIterationTime(mine);
    our_times.push_back(mine);
    cp_times.push_back(theirs);
    ratios.push_back(theirs / mine);  // our throughput / the reference's
  }
  const double ratio = Median(ratios);
  state.counters["ours_MB/s"] = static_cast<double>(bytes) / Median(our_times) / 1e6;
  state.counters["cp_sync_MB/s"] = static_cast<double>(bytes) / Median(cp_times) / 1e6;
  state.counters["ratio"] = ratio;
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  const double kernel = static_cast<double>(zkv::testing::BytesCopiedByKernel() - kernel_before) /
                        (static_cast<double>(bytes) * static_cast<double>(state.iterations()));
  state.counters["kernel_share"] = kernel;
  Ratios()[figure] = {ratio, ratio > 0 ? (*high - *low) / 2 / ratio : 0, kernel};
}

std::int64_t DataBytes(const BenchGame& game) {
  std::int64_t bytes = 0;
  for (const std::string& file : game.relative) {
    bytes += static_cast<std::int64_t>(fs::file_size(game.dir / file));
  }
  return bytes;
}

std::string Suffix(bool in_kernel) { return in_kernel ? "" : "_buffered"; }

void BM_Backup(benchmark::State& state) {
  const BenchGame& game = Game(256);
  const bool in_kernel = state.range(0) != 0;
  zkv::testing::UseInKernelCopy(in_kernel);
  const std::string archive = (game.dir / "backup.dat").string();
  const fs::path copy = BenchRoot() / "cp-copy";
  // Each timed run replaces the result of the one before.
  Backup(game, archive);
  CopyWithCp(game, copy, true);
  Interleave(
      state, "backup_vs_cp_sync" + Suffix(in_kernel), DataBytes(game),
      [&] {
        ::sync();
        const auto start = Clock::now();
        Backup(game, archive);
        return Seconds(start);
      },
      [&] {
        ::sync();
        return CopyWithCp(game, copy, true);
      });
  zkv::testing::UseInKernelCopy(true);
}

void BM_Restore(benchmark::State& state) {
  const BenchGame& game = Game(256);
  const bool in_kernel = state.range(0) != 0;
  const std::string archive = (game.dir / "backup.dat").string();
  zkv::testing::UseInKernelCopy(true);
  Backup(game, archive);
  zkv::testing::UseInKernelCopy(in_kernel);
  const fs::path target = BenchRoot() / "restored";
  const fs::path copy = BenchRoot() / "cp-copy";
  // Both sides overwrite what their first run left.
  fs::create_directories(target);
  Restore(archive, target);
  CopyWithCp(game, copy, true);
  Interleave(
      state, "restore_vs_cp_sync" + Suffix(in_kernel), DataBytes(game),
      [&] {
        ::sync();
        const auto start = Clock::now();
        Restore(archive, target);
        return Seconds(start);
      },
      [&] { return CopyWithCp(game, copy, false); });
  zkv::testing::UseInKernelCopy(true);
}

BENCHMARK(BM_Backup)->ArgName("kernel")->Arg(1)->Arg(0)->UseManualTime()->Iterations(11)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Restore)
    ->ArgName("kernel")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(11)
    ->Unit(benchmark::kMillisecond);

// --- peak memory in child processes ----------------------------------------

// The child's side: one operation, then the end of the process.
int RunChild(int argc, char** argv) {
  const std::string what = argv[2];
  if (what == "none") return 0;
  if (what == "backup" && argc == 5) {
    BenchGame game;
    game.dir = argv[3];
    game.names = BackupNames(game.dir);
    Backup(game, argv[4]);
    return 0;
  }
  if (what == "restore" && argc == 5) {
    fs::create_directories(argv[4]);
    Restore(argv[3], argv[4]);
    return 0;
  }
  std::fprintf(stderr, "bench_backup: unknown child %s\n", what.c_str());
  return 2;
}

double ChildPeakMegabytes(const std::string& self, std::vector<std::string> args) {
  args.insert(args.begin(), {self, "--child"});
  return zkv::bench::PeakMegabytes(args, BenchRoot());
}

void ReportPeakMemory(const std::string& self) {
  using zkv::bench::Goal;
  using zkv::bench::PrintFigure;
  PrintFigure("memory", "peak memory of a child that does nothing (MB)",
              ChildPeakMegabytes(self, {"none"}), Goal::kNone, 0);
  for (const int megabytes : {64, 256}) {
    const BenchGame& game = Game(megabytes);
    const std::string archive = (BenchRoot() / ("peak-" + std::to_string(megabytes))).string();
    const std::string target = archive + "-restored";
    const std::string size = std::to_string(megabytes) + "MB";
    PrintFigure("memory", "peak memory of a backup with a data.tre of " + size + " (MB)",
                ChildPeakMegabytes(self, {"backup", game.dir.string(), archive}), Goal::kNone, 0);
    PrintFigure("memory", "peak memory of its restore (MB)",
                ChildPeakMegabytes(self, {"restore", archive, target}), Goal::kNone, 0);
    fs::remove_all(target);
    fs::remove(archive);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv);
  const std::string self = fs::canonical("/proc/self/exe").string();
  zkv::bench::RunFolder root("backup");
  g_root = &root;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int status = 0;
  try {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using zkv::bench::Goal;
    const auto figure = [](const std::string& key, const std::string& what, bool goal) {
      const Figure f = Ratios()[key];
      char share[64];
      std::snprintf(share, sizeof share, " (the kernel copied %.0f %% of the bytes)",
                    f.kernel_share * 100);
      zkv::bench::PrintFigure("backup", what + share, f.ratio, goal ? Goal::kAtLeast : Goal::kNone,
                              0.95, f.spread);
    };
    figure("backup_vs_cp_sync",
           "backup of a game folder with a 256 MB data.tre, throughput vs cp + sync -d", true);
    figure("restore_vs_cp_sync", "restore of that archive over the files, same reference", true);
    figure("backup_vs_cp_sync_buffered", "backup, every copy through the program's buffer", false);
    figure("restore_vs_cp_sync_buffered", "restore, every copy through the program's buffer",
           false);
    ReportPeakMemory(self);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_backup: %s\n", e.what());
    status = 1;
  }
  std::fflush(stdout);
  return status;
}
