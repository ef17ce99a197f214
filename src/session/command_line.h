// The command line: "--game-dir DIR" names the game folder (the usual case on
// Linux, where the editor is not copied into the game) and is taken out before
// the switches are read, so the first remaining argument selects the mode.
// "--choose-game-dir" (the menu entry's) asks for the game folder instead, and
// "--version" prints the version; both are taken out in the same way.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zkv {

struct CommandLine {
  std::string executable;               // argv[0]
  std::optional<std::string> game_dir;  // from --game-dir
  bool choose_game_dir = false;         // --choose-game-dir
  bool version = false;                 // --version
  std::vector<std::string> arguments;   // everything else, in order

  // The first argument in lower case, or empty.
  std::string FirstSwitch() const;
  // Argument i (0-based), or empty when missing.
  std::string Argument(std::size_t i) const;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// Installer mode: the executable is named setup (with or without ".exe",
// compared in lower case), or the first argument is "/setup".
bool IsInstallerMode(const CommandLine& command_line);

// The folder of the executable, ending with "/".
std::string ExecutableFolder(const std::string& argv0);

}  // namespace zkv
