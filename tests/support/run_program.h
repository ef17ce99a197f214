// Runs another program for a test, with an argument list and extra
// environment variables, and collects what it wrote to standard output and
// standard error.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zkv::testing {

struct ProgramResult {
  int exit_code = -1;  // -1 when it could not start or did not exit normally
  std::string output;  // standard output and standard error together
};

ProgramResult RunProgram(const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment = {});

}  // namespace zkv::testing
