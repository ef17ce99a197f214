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
//  - restore: into an empty folder, emptied outside the clock on both sides.
// A "sync" outside the clocks lets the previous run's writes settle first.
//
// Peak memory is the copy's own: each operation runs once more in a child
// process (this program, started with --child), whose peak resident size the
// parent reads when it ends; a child that does nothing gives the baseline.
//
// After the table the program prints one line per figure, for scripts:
//   RATIO backup_vs_cp_sync <our throughput / the reference's>
//   RATIO restore_vs_cp_sync <...>
// (medians over the runs), the same for the buffered copy ("..._buffered"),
// and PEAK_RSS_MB lines for the children.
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

fs::path BenchRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp && *tmp ? tmp : "/tmp") / ("zkv-bench-backup-" + std::to_string(::getpid()));
}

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
// the copies. With `remove_first`, the previous copy is removed inside the clock.
double CopyWithCp(const BenchGame& game, const fs::path& to, bool remove_first) {
  if (!remove_first) {
    fs::remove_all(to);
    ::sync();
  }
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

// The ratios of the runs of each benchmark, for the lines after the table.
std::map<std::string, double>& Ratios() {
  static std::map<std::string, double> ratios;
  return ratios;
}

// Runs ours and the reference alternately; reports our time, both
// throughputs and the median of the per-run ratios.
template <typename Ours, typename Reference>
void Interleave(benchmark::State& state, const std::string& figure, std::int64_t bytes, Ours ours,
                Reference reference) {
  std::vector<double> ratios, our_times, cp_times;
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
  Ratios()[figure] = ratio;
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
  Interleave(
      state, "restore_vs_cp_sync" + Suffix(in_kernel), DataBytes(game),
      [&] {
        fs::remove_all(target);
        fs::create_directories(target);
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
  rusage usage{};
  Run(args, fs::current_path(), &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
}

void ReportPeakMemory(const std::string& self) {
  std::printf("PEAK_RSS_MB baseline %.1f\n", ChildPeakMegabytes(self, {"none"}));
  for (const int megabytes : {64, 256}) {
    const BenchGame& game = Game(megabytes);
    const std::string archive = (BenchRoot() / ("peak-" + std::to_string(megabytes))).string();
    const std::string target = archive + "-restored";
    const std::string size = std::to_string(megabytes) + "MB";
    std::printf("PEAK_RSS_MB backup_%s %.1f\n", size.c_str(),
                ChildPeakMegabytes(self, {"backup", game.dir.string(), archive}));
    std::printf("PEAK_RSS_MB restore_%s %.1f\n", size.c_str(),
                ChildPeakMegabytes(self, {"restore", archive, target}));
    fs::remove_all(target);
    fs::remove(archive);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv);
  const std::string self = fs::canonical("/proc/self/exe").string();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int status = 0;
  try {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [figure, ratio] : Ratios())
      std::printf("RATIO %s %.3f\n", figure.c_str(), ratio);
    ReportPeakMemory(self);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_backup: %s\n", e.what());
    status = 1;
  }
  std::fflush(stdout);
  fs::remove_all(BenchRoot());
  return status;
}
