#include "platform/process_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>

namespace zkv {

namespace {

// What a file of /proc holds; empty when the process ended meanwhile.
std::string ReadSmallFile(const std::filesystem::path& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

std::vector<RunningProcess> ListProcesses() {
  namespace fs = std::filesystem;
  std::vector<RunningProcess> processes;
  const std::string own = std::to_string(::getpid());
  std::error_code ec;
  for (auto it = fs::directory_iterator("/proc", ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string id = it->path().filename().string();
    if (!AllDigits(id) || id == own) continue;
    // The command line alone, NUL-separated: one read per process. Kernel
    // threads and processes that ended meanwhile have none and are no game.
    const std::string line = ReadSmallFile(it->path() / "cmdline");
    if (line.empty()) continue;
    RunningProcess process;
    process.pid = std::stoll(id);
    for (std::size_t start = 0; start < line.size();) {
      std::size_t end = line.find('\0', start);
      if (end == std::string::npos) end = line.size();
      process.arguments.push_back(line.substr(start, end - start));
      start = end + 1;
    }
    const std::string& program = process.arguments.front();
    process.name = program.substr(program.find_last_of("/\\") + 1);
    processes.push_back(std::move(process));
  }
  return processes;
}

}  // namespace zkv
