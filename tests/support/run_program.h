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

// Another program running beside the test: what it writes is collected while
// it runs, and it is ended (killed) with the object unless it ended before.
class BackgroundProgram {
 public:
  explicit BackgroundProgram(
      const std::vector<std::string>& arguments,
      const std::vector<std::pair<std::string, std::string>>& environment = {});
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  long pid() const { return pid_; }
  // Waits until its output holds `text`; false when it ended first or the
  // time ran out (a bound for a test that would otherwise hang).
  bool WaitForOutput(const std::string& text, int seconds = 60);
  // Waits for its end.
  ProgramResult Wait();
  // The output so far.
  const std::string& output();

 private:
  void Read(int milliseconds);

  long pid_ = -1;
  int output_fd_ = -1;
  bool ended_ = false;
  ProgramResult result_;
};

}  // namespace zkv::testing
