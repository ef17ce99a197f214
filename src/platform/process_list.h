// The processes running on this computer, as the system lists them: on Linux
// from /proc (a program running under wine is named after its .exe file and
// shows its Windows path, or just its name, in its command line), on Windows
// from the system's process list, with the program's file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zkv {

struct RunningProcess {
  std::int64_t pid = 0;
  std::string name;                    // the system's name of it ("umbrex.exe")
  std::vector<std::string> arguments;  // the command line, the program first
  std::string image;                   // the program's file, where the system tells it

  // The command line as one text (the name when it has none).
  std::string CommandText() const {
    std::string text;
    for (const std::string& argument : arguments) text += (text.empty() ? "" : " ") + argument;
    return text.empty() ? name : text;
  }
};

// Every process but this one, by name. Those whose name is one of `named`
// (regardless of letter case; Linux keeps the first 15 characters of a name)
// also have their command line and program file, which take longer to read.
// Processes that end while they are listed are left out or listed with what
// could be read.
std::vector<RunningProcess> ListProcesses(const std::vector<std::string>& named = {});

// Whether the system's name of a process is `name` (regardless of letter
// case, as far as the system keeps names).
bool ProcessNamed(const std::string& process_name, const std::string& name);

// Where the processes are listed from (the system's list, or a test's), given
// the names whose details are wanted.
using ProcessSource = std::function<std::vector<RunningProcess>(const std::vector<std::string>&)>;

}  // namespace zkv
