// The backup and the restore against a plain copy of the same files by cp, in
// the same run: a synthetic data.tre of 64 or 256 MB plus the demo game's
// backed-up files. Each iteration times our operation (the reported time) and
// then cp of the same files into a fresh folder; the counters give both
// throughputs and their ratio. The restore and the backup always make their
// files durable (fdatasync before the rename); cp is measured without a final
// sync (sync=0) and with "sync -d" on the copied files (sync=1), which is the
// fair comparison. peak_rss_MB is the process's peak resident memory so far:
// it must not grow with the archive's size.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "install/backup_archive.h"
#include "install/backup_list.h"
#include "install/stream_file.h"
#include "testkit/data_tre.h"
#include "testkit/demo_game.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class NoProgress : public zkv::BackupProgress {
 public:
  void Begin(const std::string&, bool) override {}
  void SetTotal(std::int64_t) override {}
  void ShowFile(const std::string&) override {}
  void ShowBytes(std::int64_t) override {}
  void Finish() noexcept override {}
};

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

// A game folder with a data.tre of `megabytes`, written block by block.
struct BenchGame {
  fs::path dir;
  std::vector<std::string> names;     // the backup list
  std::vector<std::string> relative;  // the same files as found on disk, "/" separated
  std::int64_t bytes = 0;             // their total size
};

BenchGame& Game(int megabytes) {
  static std::map<int, BenchGame> games;
  auto [it, fresh] = games.try_emplace(megabytes);
  BenchGame& game = it->second;
  if (!fresh) return game;
  const char* tmp = std::getenv("TMPDIR");
  game.dir = fs::path(tmp && *tmp ? tmp : "/tmp") /
             ("zkv-bench-backup-" + std::to_string(::getpid()) + "-" + std::to_string(megabytes));
  fs::remove_all(game.dir);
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
  YesDialogs yes;
  const zkv::GameDir dir(game.dir.string());
  game.names = zkv::BackupFileList(dir, yes);
  for (const std::string& name : game.names) {
    const fs::path path = dir.Path(name);
    game.relative.push_back(fs::relative(path, game.dir).generic_string());
    game.bytes += static_cast<std::int64_t>(fs::file_size(path));
  }
  return game;
}

void Run(const std::vector<std::string>& argv, const fs::path& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (error != 0 || ::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error("bench: " + argv[0] + " failed");
  }
}

// cp of the game's backed-up files into `to` (made fresh), and sync -d on them.
double CopyWithCp(const BenchGame& game, const fs::path& to, bool sync) {
  fs::remove_all(to);
  fs::create_directories(to);
  std::vector<std::string> cp = {"cp", "--parents"};
  cp.insert(cp.end(), game.relative.begin(), game.relative.end());
  cp.push_back(to.string());
  const auto start = Clock::now();
  Run(cp, game.dir);
  if (sync) {
    std::vector<std::string> sync_files = {"sync", "-d"};
    sync_files.insert(sync_files.end(), game.relative.begin(), game.relative.end());
    Run(sync_files, to);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double PeakRssMegabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
}

void Report(benchmark::State& state, const BenchGame& game, double ours, double cp) {
  const double bytes = static_cast<double>(game.bytes) * static_cast<double>(state.iterations());
  state.counters["ours_MB/s"] = bytes / ours / 1e6;
  state.counters["cp_MB/s"] = bytes / cp / 1e6;
  state.counters["ratio"] = cp / ours;  // our throughput / cp's
  state.counters["files"] = static_cast<double>(game.names.size());
  state.counters["peak_rss_MB"] = PeakRssMegabytes();
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_Backup(benchmark::State& state) {
  BenchGame& game = Game(static_cast<int>(state.range(0)));
  const bool sync = state.range(1) != 0;
  NoProgress progress;
  YesDialogs dialogs;
  const std::string archive = (game.dir / "backup.dat").string();
  double ours = 0, cp = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    zkv::WriteBackupArchive(progress, game.names, archive, game.dir.string() + "/", false, "",
                            dialogs);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    ours += seconds;
    cp += CopyWithCp(game, game.dir / "cp-copy", sync);
  }
  Report(state, game, ours, cp);
}

void BM_Restore(benchmark::State& state) {
  BenchGame& game = Game(static_cast<int>(state.range(0)));
  const bool sync = state.range(1) != 0;
  NoProgress progress;
  YesDialogs dialogs;
  const std::string archive = (game.dir / "backup.dat").string();
  zkv::WriteBackupArchive(progress, game.names, archive, game.dir.string() + "/", false, "",
                          dialogs);
  const fs::path target = game.dir / "restored";
  double ours = 0, cp = 0;
  for (auto _ : state) {
    fs::remove_all(target);
    fs::create_directories(target);
    const auto start = Clock::now();
    zkv::RestoreBackupArchive(progress, archive, target.string() + "/", false, "", dialogs);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    ours += seconds;
    cp += CopyWithCp(game, game.dir / "cp-copy", sync);
  }
  Report(state, game, ours, cp);
}

// For comparison: data.tre alone copied through AtomicFile with blocks of
// 4097 bytes (as the backup does) or of 64 KiB, against cp + sync -d of it.
// On a machine where every system call is costly the block size, not the
// disk, bounds the copy.
void BM_BlockCopy(benchmark::State& state) {
  BenchGame& game = Game(256);
  const std::size_t block_size = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> block(block_size);
  const fs::path to = game.dir / "block-copy";
  fs::create_directories(to);
  BenchGame tre_only = game;
  tre_only.relative = {"data.tre"};
  tre_only.names = {"data.tre"};
  tre_only.bytes = static_cast<std::int64_t>(fs::file_size(game.dir / "data.tre"));
  double ours = 0, cp = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    zkv::ReadOnlyFile source((game.dir / "data.tre").string());
    zkv::AtomicFile target((to / "data.tre").string());
    for (;;) {
      const std::size_t n = source.Read(block);
      if (n == 0) break;
      target.Write(std::span<const std::uint8_t>(block.data(), n));
    }
    target.Commit(zkv::NoContentCheck);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    ours += seconds;
    cp += CopyWithCp(tre_only, game.dir / "cp-copy", true);
  }
  Report(state, tre_only, ours, cp);
}

BENCHMARK(BM_Backup)
    ->ArgNames({"MB", "sync"})
    ->ArgsProduct({{64, 256}, {0, 1}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore)
    ->ArgNames({"MB", "sync"})
    ->ArgsProduct({{64, 256}, {0, 1}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockCopy)
    ->ArgName("block")
    ->Arg(4097)
    ->Arg(65536)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int megabytes : {64, 256}) {
    const char* tmp = std::getenv("TMPDIR");
    fs::remove_all(
        fs::path(tmp && *tmp ? tmp : "/tmp") /
        ("zkv-bench-backup-" + std::to_string(::getpid()) + "-" + std::to_string(megabytes)));
  }
  return 0;
}
