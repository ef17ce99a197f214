/*
 * Turns a program file and its arguments into a command and hands that to a Launcher. StartProgram
 * has BuildStartCommand check the file and choose what to run; outside Windows an .exe is run by
 * the wine that FindOnPath finds. A failure at either step ends in a message and false.
 */
#include "session/launcher.h"

#include <unistd.h>

#include <cstdlib>

#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/numbers.h"
#include "platform/wine_registry.h"
#include "session/dialogs.h"

namespace zkv {

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string all(path);
  std::size_t start = 0;
  // The bound includes size() so that an empty last entry counts: for "/bin:" the second round
  // starts at 5, reads "" and moves start to 6, which ends the loop.
  while (start <= all.size()) {
    auto end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string folder = all.substr(start, end - start);
    // An empty entry in PATH stands for the current folder.
    if (folder.empty()) folder = ".";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string candidate = folder + "/" + name;
    if (FileExists(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

std::optional<StartCommand> BuildStartCommand(const std::string& program_file,
                                              const std::vector<std::string>& arguments,
                                              const std::string& working_folder,
                                              std::string* problem) {
  if (!FileExists(program_file)) {
    if (problem) *problem = "Cannot start " + program_file + ": the file does not exist.";
    return std::nullopt;
  }
  StartCommand command;
  command.working_folder = working_folder;
  const std::string lower = LowerAscii(program_file);
  // The name must be longer than its ending, so a bare ".exe" is not taken for a Windows program,
  // while "Game.EXE" is, through the lowered copy.
  const bool windows_program = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0;
#ifdef _WIN32
  (void)windows_program;
  command.program = program_file;
  command.arguments = arguments;
#else
  if (windows_program) {
    const std::string wine = FindOnPath("wine");
    if (wine.empty()) {
      if (problem) {
        *problem = "Cannot start " + program_file +
                   ": it is a Windows program, and wine was not found on the PATH. Install wine "
                   "to run it.";
      }
      return std::nullopt;
    }
    command.program = wine;
    // With an empty prefix the variable is not added, and wine falls back on the editor's own
    // environment.
    if (const std::string prefix = WinePrefixToName(FolderPart(program_file)); !prefix.empty()) {
      command.environment.emplace_back("WINEPREFIX", prefix);
    }
    // Wine takes the program to run as its first argument, so the file goes ahead of the program's
    // own arguments.
    command.arguments.push_back(program_file);
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  } else {
    command.program = program_file;
    command.arguments = arguments;
  }
#endif
  return command;
}

bool StartProgram(Launcher& launcher, Dialogs& dialogs, const std::string& program_file,
                  const std::vector<std::string>& arguments, const std::string& working_folder) {
  std::string problem;
  const auto command = BuildStartCommand(program_file, arguments, working_folder, &problem);
  if (!command) {
    dialogs.Message(problem);
    return false;
  }
  if (!launcher.Start(*command)) {
    dialogs.Message("Could not start " + program_file + ".");
    return false;
  }
  return true;
}

}  // namespace zkv
