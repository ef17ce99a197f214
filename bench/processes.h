// Programs started and timed from outside, as a user starts them, for the
// benchmarks of whole programs (zkv, the editor's start, their references):
// each run is a new process, so nothing of an earlier run is warm in it but
// the operating system's page cache, which every side meets alike.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zkv::bench {

// A folder of its own for this run's files (mkdtemp under TMPDIR, else
// /tmp), removed when the run ends, so that runs at the same time never meet.
class RunFolder {
 public:
  explicit RunFolder(const std::string& what) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/zkv-bench-" + what + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("bench: no folder " + pattern);
    path_ = pattern;
  }
  ~RunFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The program `name` beside the running benchmark (build-release/bench/NAME),
// or at `relative` from that folder.
inline std::string Beside(const std::string& relative) {
  return (std::filesystem::canonical("/proc/self/exe").parent_path() / relative).string();
}

// Starts argv[0] with the arguments (no shell), its output to /dev/null
// unless `output` names a file; returns the seconds until it ended. Raises
// when it cannot be started or ends with another status than 0.
inline double TimeProcess(const std::vector<std::string>& argv, const std::string& output = {}) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = output.empty() ? "/dev/null" : output;
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("bench: cannot start " + argv[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) < 0) throw std::runtime_error("bench: lost " + argv[0]);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string line;
    for (const std::string& a : argv) line += " " + a;
    throw std::runtime_error("bench: failed:" + line);
  }
  return seconds;
}

// The peak resident size of the program in megabytes, its own (measured by
// bench_peak_of, which starts it from a small process).
inline double PeakMegabytes(std::vector<std::string> argv, const std::filesystem::path& scratch) {
  const std::string out = (scratch / "peak.txt").string();
  argv.insert(argv.begin(), {Beside("bench_peak_of"), out});
  TimeProcess(argv);
  std::ifstream in(out);
  long kilobytes = 0;
  in >> kilobytes;
  return static_cast<double>(kilobytes) / 1024.0;
}

// The machine's load: the one-minute load average and the number of
// processors, for the lines that print figures.
inline std::string LoadText() {
  double one = 0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &one) != 1) one = 0;
    std::fclose(f);
  }
  char text[64];
  std::snprintf(text, sizeof text, "load %.1f on %u cpus", one,
                std::thread::hardware_concurrency());
  return text;
}

}  // namespace zkv::bench
