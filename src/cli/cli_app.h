// The zkv command line: every read and edit the editor's pages make, on the
// core alone. RunZkv is the whole program; main only hands it the arguments
// and the standard streams.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zkv::cli {

class Context;
// A command that needs more than the core (render draws with OpenGL); zkv's
// main hands it in, so that the command line itself links the core alone.
using CommandRun = std::function<int(Context&)>;

// Exit status: 0 done, 1 refused input or failed operation (the reason on
// `err`; nothing was changed), 2 usage error.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

// args without the program name. Progress goes to `err` only when
// err_is_terminal.
// `render` draws "zkv render"; without it the command says it is not built in.
int RunZkv(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool err_is_terminal = false, const CommandRun& render = {});

}  // namespace zkv::cli
