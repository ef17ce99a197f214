// zkv with the game folder's lock switched off, and otherwise zkv itself
// (the same library, the same main): the reference of what the lock costs a
// command. bench_zkv runs both as processes, interleaved.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "gamefile/folder_lock.h"

int main(int argc, char** argv) {
  zkv::testing::SetFolderLocking(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return zkv::cli::RunZkv(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
