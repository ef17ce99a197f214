// Counting what a program asks of the file system, with strace where it is
// installed (scripts/deps.sh installs it): the opens of a file and the
// lookups that missed a name the disk holds in other letter case.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "processes.h"

namespace zkv::bench {

inline bool HaveStrace() { return std::system("strace -V > /dev/null 2>&1") == 0; }

// The lines strace wrote for the given calls of a run of argv (its children
// included); `scratch` holds the log.
inline std::vector<std::string> Traced(const std::string& calls, std::vector<std::string> argv,
                                       const std::filesystem::path& scratch) {
  const std::string log = (scratch / "strace.txt").string();
  argv.insert(argv.begin(),
              {"/usr/bin/env", "strace", "-f", "-qq", "-e", "trace=" + calls, "-o", log});
  TimeProcess(argv);
  std::vector<std::string> lines;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The calls that name a file called `file` (the last part of the path).
inline int CallsOn(const std::vector<std::string>& lines, const std::string& file) {
  const std::string quoted = "/" + file + "\"";
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(quoted) != std::string::npos;
  }));
}

// The failed lookups of a path that the run found spelled otherwise: what a
// lookup that tries the name as given before the disk's spelling costs.
inline long MissedInOtherCase(const std::vector<std::string>& lines) {
  const auto path_of = [](const std::string& line) {
    const auto open = line.find('"');
    const auto close = open == std::string::npos ? open : line.find('"', open + 1);
    return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
  };
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  std::set<std::string> found, found_folded;
  for (const std::string& line : lines) {
    if (line.find("= -1 ") != std::string::npos) continue;
    found.insert(path_of(line));
    found_folded.insert(lower(path_of(line)));
  }
  long missed = 0;
  for (const std::string& line : lines) {
    const std::string path = path_of(line);
    if (line.find("= -1 ENOENT") != std::string::npos && found.count(path) == 0 &&
        found_folded.count(lower(path)) != 0) {
      ++missed;
    }
  }
  return missed;
}

inline constexpr const char* kLookupCalls = "stat,lstat,newfstatat,statx,access,openat";

}  // namespace zkv::bench
