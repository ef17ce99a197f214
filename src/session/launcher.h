// Starting other programs (the game, the string editor, the installed editor)
// and handing addresses to the desktop. A program is always started with an
// argument list, never through a shell. On Linux a Windows program (.exe) runs
// through wine, found on PATH, in the Wine prefix that holds it when that is
// not the one wine would take anyway.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zkv {

struct StartCommand {
  std::string program;
  std::vector<std::string> arguments;
  std::string working_folder;
  // Variables set for the program on top of the editor's own environment.
  std::vector<std::pair<std::string, std::string>> environment;
};

// The command that starts program_file with arguments in working_folder, or
// nothing with *problem set to a message for the user.
std::optional<StartCommand> BuildStartCommand(const std::string& program_file,
                                              const std::vector<std::string>& arguments,
                                              const std::string& working_folder,
                                              std::string* problem);

// The full path of an executable found on PATH, or empty.
std::string FindOnPath(const std::string& name);

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts the program as a separate process; false when it could not start.
  virtual bool Start(const StartCommand& command) = 0;
  // Asks the desktop to open a mail or web address.
  virtual void OpenUrl(const std::string& url) = 0;
};

// Starts no program: where none may be started (the command line, the
// benchmarks, the fuzz targets).
class NoLauncher : public Launcher {
 public:
  bool Start(const StartCommand&) override { return false; }
  void OpenUrl(const std::string&) override {}
};

// Builds and starts; problems become messages. Returns whether it started.
class Dialogs;
bool StartProgram(Launcher& launcher, Dialogs& dialogs, const std::string& program_file,
                  const std::vector<std::string>& arguments, const std::string& working_folder);

}  // namespace zkv
