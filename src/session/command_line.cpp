/*
 * Splits the command line into the options taken out here and the remaining arguments, tells from
 * the result whether installer mode is wanted, and finds the program's own folder.
 */
#include "session/command_line.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

#include "gamefile/game_paths.h"
#include "gamefile/numbers.h"

namespace zkv {

std::string CommandLine::FirstSwitch() const {
  return arguments.empty() ? std::string() : LowerAscii(arguments.front());
}

std::string CommandLine::Argument(std::size_t i) const {
  return i < arguments.size() ? arguments[i] : std::string();
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  if (argc > 0 && argv[0]) result.executable = argv[0];
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    // Without a following value, "--game-dir" stays among the arguments. If the option is
    // repeated, the last one counts.
    if (arg == "--game-dir" && i + 1 < argc) {
      result.game_dir = argv[++i];
    } else if (arg.rfind("--game-dir=", 0) == 0) {
      // 11 is the length of "--game-dir=".
      result.game_dir = arg.substr(11);
    } else if (arg == "--choose-game-dir") {
      result.choose_game_dir = true;
    } else if (arg == "--version") {
      result.version = true;
    } else {
      result.arguments.push_back(arg);
    }
  }
  return result;
}

bool IsInstallerMode(const CommandLine& command_line) {
  const std::string name = LowerAscii(FileNamePart(command_line.executable));
  return name == "setup" || name == "setup.exe" || command_line.FirstSwitch() == "/setup";
}

std::string ExecutableFolder(const std::string& argv0) {
  std::error_code ec;
  // On Linux this link names the running executable however it was started; argv[0] may be a bare
  // name, so it serves just as the fallback.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  std::string folder = exe.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace zkv
