// zkv-demo-game DIR [--force]: writes a fresh demo game folder into DIR.
#include <filesystem>
#include <iostream>
#include <string>

#include "testkit/demo_game.h"

// Exit codes: 0 when the folder was written, 1 when the target was refused or writing failed, 2
// for wrong arguments.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool force = false;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--force") {
      force = true;
    } else if (dir.empty() && !arg.starts_with("--")) {
      dir = arg;
    } else {
      std::cerr << "zkv-demo-game: unexpected argument " << arg << "\n";
      // Emptying the name sends a bad argument into the usage message below, even when a folder
      // was already given.
      dir.clear();
      break;
    }
  }
  if (dir.empty()) {
    std::cerr << "usage: zkv-demo-game DIR [--force]\n"
                 "Writes a demo game folder for ZKVEdit into DIR.\n";
    return 2;
  }
  try {
    fs::path target = fs::absolute(dir);
    // A missing or empty folder passes without --force. is_directory is asked first, so is_empty
    // sees only folders; a plain file is refused.
    if (fs::exists(target) && !force && (!fs::is_directory(target) || !fs::is_empty(target))) {
      std::cerr << "zkv-demo-game: " << target.string()
                << " exists and is not empty; use --force to overwrite the demo files in it\n";
      return 1;
    }
    zkv::testkit::DemoGame game = zkv::testkit::writeDemoGame(target);
    // The path alone goes to standard output, so a script can read it; messages go to the error
    // stream.
    std::cout << game.dir.string() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "zkv-demo-game: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
