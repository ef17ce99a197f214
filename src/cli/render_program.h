// "zkv render" as a program of its own: zkv-render draws with Qt's GUI and
// OpenGL, so that zkv itself links neither. zkv starts it with the
// command's options (an argument list, never a shell), passes on what it
// prints and returns its exit status.
#pragma once

#include <string>
#include <vector>

namespace zkv::cli {

class Context;

inline constexpr const char* kRenderProgram = "zkv-render";

// zkv-render beside this program's own executable, else the one on PATH;
// empty when there is neither.
std::string FindRenderProgram();

// The command line zkv-render gets for the render options of `context`
// (without the program's name).
std::vector<std::string> RenderProgramArguments(const Context& context);

// Runs zkv-render on the context's options, copying its standard output and
// standard error onto the context's streams; its exit status. Error when it
// is not found, cannot start or ends without an exit status.
int StartRenderProgram(Context& context);

}  // namespace zkv::cli
