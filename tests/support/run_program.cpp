/*
 * Starts child programs and collects their standard output and error through one pipe. Spawn does
 * the start for both kinds of run: RunProgram reads to the end of the pipe and then fetches the
 * exit status, while BackgroundProgram reads a piece whenever the test asks. Between those reads
 * nothing empties the pipe, so a child that fills it blocks until the next one.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>

extern char** environ;

namespace zkv::testing {

namespace {

// Starts the program with standard output and error into a pipe; the pipe's
// reading end, or -1 when it could not start.
int Spawn(const std::vector<std::string>& arguments,
          const std::vector<std::pair<std::string, std::string>>& environment, pid_t& pid) {
  if (arguments.empty()) return -1;
  // The map keeps one value per name: with MODE=a inherited and MODE=b given, the child sees only
  // MODE=b.
  std::map<std::string, std::string> variables;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) variables[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : environment) variables[name] = value;
  std::vector<std::string> env_texts;
  for (const auto& [name, value] : variables) env_texts.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The pointers lead into env_texts, which must not grow from here on, as its strings could move.
  for (const auto& e : env_texts) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int pipe_fds[2];
  // Close-on-exec keeps the pipe out of other children, where a stray writing end would hold back
  // the end of file. The copies made by dup2 at 1 and 2 do not carry the flag.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  // The parent's writing end is closed next; while it stayed open, read would never report the
  // end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    pid = -1;
    return -1;
  }
  return pipe_fds[0];
}

int ExitCode(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
  ProgramResult result;
  pid_t pid = -1;
  const int output = Spawn(arguments, environment, pid);
  if (output < 0) return result;
  char buffer[4096];
  // Reads to the end before waiting, since a child stuck on a full pipe would never exit.
  for (ssize_t got; (got = ::read(output, buffer, sizeof buffer)) > 0;) {
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(output);
  result.exit_code = ExitCode(pid);
  return result;
}

BackgroundProgram::BackgroundProgram(
    const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment) {
  pid_t pid = -1;
  output_fd_ = Spawn(arguments, environment, pid);
  pid_ = pid;
  // A failed start counts as ended, which keeps pid -1 away from kill, where it means every
  // process that may be signalled.
  ended_ = output_fd_ < 0;
}

BackgroundProgram::~BackgroundProgram() {
  if (!ended_) {
    ::kill(static_cast<pid_t>(pid_), SIGKILL);
    Wait();
  }
  if (output_fd_ >= 0) ::close(output_fd_);
}

void BackgroundProgram::Read(int milliseconds) {
  if (output_fd_ < 0) return;
  pollfd ready{output_fd_, POLLIN, 0};
  if (::poll(&ready, 1, milliseconds) <= 0) return;
  char buffer[4096];
  const ssize_t got = ::read(output_fd_, buffer, sizeof buffer);
  if (got > 0) {
    result_.output.append(buffer, static_cast<std::size_t>(got));
  } else {
    ::close(output_fd_);  // the program closed its end: it is ending
    output_fd_ = -1;
  }
}

bool BackgroundProgram::WaitForOutput(const std::string& text, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // Searches all the output each round, so a text split over two reads is found, and one that came
  // just before the pipe closed still counts.
  while (result_.output.find(text) == std::string::npos) {
    if (output_fd_ < 0 || std::chrono::steady_clock::now() > end) return false;
    Read(100);
  }
  return true;
}

ProgramResult BackgroundProgram::Wait() {
  // The child can be reaped only once, so later calls return the stored result.
  if (ended_) return result_;
  while (output_fd_ >= 0) Read(1000);
  result_.exit_code = ExitCode(static_cast<pid_t>(pid_));
  ended_ = true;
  return result_;
}

const std::string& BackgroundProgram::output() {
  Read(0);
  return result_.output;
}

}  // namespace zkv::testing
