// The processes running on this computer, as the system lists them: on Linux
// from the command lines in /proc (a program running under wine shows its
// Windows path there, or just its name), on Windows from the system's process
// list, with the program's file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zkv {

struct RunningProcess {
  std::int64_t pid = 0;
  std::string name;                    // the program's name ("umbrex.exe")
  std::vector<std::string> arguments;  // the command line, the program first
  std::string image;                   // the program's file, where the system tells it

  // The command line as one text (the name when it has none).
  std::string CommandText() const {
    std::string text;
    for (const std::string& argument : arguments) text += (text.empty() ? "" : " ") + argument;
    return text.empty() ? name : text;
  }
};

// Every process but this one. Processes that end while they are listed, or
// whose details cannot be read, are left out or listed with what could be.
std::vector<RunningProcess> ListProcesses();

// Where the processes are listed from (the system's list, or a test's).
using ProcessSource = std::function<std::vector<RunningProcess>()>;

}  // namespace zkv
