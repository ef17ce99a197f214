#pragma once

namespace zkv {

// The program: installer mode or editor mode, decided by the command line.
int RunProgram(int argc, char** argv);

}  // namespace zkv
