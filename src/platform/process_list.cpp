/*
 * Walks the numeric directories of /proc and gathers the id and name of each process found there,
 * leaving out this one. ProcessNamed then decides which entries also get their arguments and image
 * path. Processes can end during the walk, so a failed read leaves a field empty or drops the
 * entry instead of stopping the listing.
 */
#include "platform/process_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
  // Files of /proc report no usable size, so the text is read until read() returns 0; an error
  // ends the loop too and keeps what came before it.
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

bool ProcessNamed(const std::string& process_name, const std::string& name) {
  // The kernel keeps 15 characters of a name.
  constexpr std::size_t kKept = 15;
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  const std::string a = lower(process_name);
  const std::string b = lower(name);
  // A kept name of exactly 15 characters may be cut off, so a prefix is enough: "verylongprogram"
  // matches "VeryLongProgram.exe". A shorter one must be equal, apart from case.
  return !a.empty() && (a == b || (a.size() == kKept && b.starts_with(a)));
}

std::vector<RunningProcess> ListProcesses(const std::vector<std::string>& named) {
  namespace fs = std::filesystem;
  std::vector<RunningProcess> processes;
  const std::string own = std::to_string(::getpid());
  std::error_code ec;
  for (auto it = fs::directory_iterator("/proc", ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string id = it->path().filename().string();
    if (!AllDigits(id) || id == own) continue;
    RunningProcess process;
    process.pid = std::stoll(id);
    process.name = ReadSmallFile(it->path() / "comm");
    while (!process.name.empty() && process.name.back() == '\n') process.name.pop_back();
    if (process.name.empty()) continue;  // ended meanwhile
    // The command line (NUL-separated) waits on the process's memory: it is
    // read only for the names asked for.
    const bool wanted = std::any_of(named.begin(), named.end(), [&](const std::string& name) {
      return ProcessNamed(process.name, name);
    });
    if (wanted) {
      const std::string line = ReadSmallFile(it->path() / "cmdline");
      // Empty arguments are kept: "a\0\0b\0" gives "a", "" and "b", and the final NUL adds none.
      for (std::size_t start = 0; start < line.size();) {
        std::size_t end = line.find('\0', start);
        if (end == std::string::npos) end = line.size();
        process.arguments.push_back(line.substr(start, end - start));
        start = end + 1;
      }
      std::error_code link_ec;
      const fs::path image = fs::read_symlink(it->path() / "exe", link_ec);
      // An unreadable link leaves the image empty; the process is listed all the same.
      if (!link_ec) process.image = image.string();
    }
    processes.push_back(std::move(process));
  }
  return processes;
}

}  // namespace zkv
