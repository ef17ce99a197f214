// zkv-render: "zkv render" with the drawing built in. It takes the render
// command's arguments (zkv-render SHIP FILE.png [--size WxH] [--wireframe],
// and zkv's --game-dir and --json) and answers as zkv does; zkv starts it for
// that command, so that zkv itself needs no Qt.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/render_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = {"render"};
  args.insert(args.end(), argv + 1, argv + argc);
  return zkv::cli::RunZkv(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1,
                          zkv::cli::RenderCommand);
}
