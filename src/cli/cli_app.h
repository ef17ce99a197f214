// The zkv command line: every read and edit the editor's pages make, on the
// core alone. RunZkv is the whole program; main only hands it the arguments
// and the standard streams.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zkv::cli {

// Exit status: 0 done, 1 refused input or failed operation (the reason on
// `err`; nothing was changed), 2 usage error.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

// args without the program name. Progress goes to `err` only when
// err_is_terminal.
int RunZkv(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool err_is_terminal = false);

}  // namespace zkv::cli
