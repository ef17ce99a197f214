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
// How "render" draws: zkv starts the program zkv-render (the default), and
// zkv-render hands in the drawing itself, which needs Qt and OpenGL.
using CommandRun = std::function<int(Context&)>;

// Exit status: 0 done, 1 refused input or failed operation (the reason on
// `err`; nothing was changed), 2 usage error.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

// args without the program name. Progress goes to `err` only when
// err_is_terminal.
// `render` draws "zkv render"; without it zkv-render is started for it.
int RunZkv(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool err_is_terminal = false, const CommandRun& render = {});

}  // namespace zkv::cli
