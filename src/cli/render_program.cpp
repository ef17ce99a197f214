/*
 * Finds the separate drawing program, runs it with the render options and passes on its output and
 * exit status. StartRenderProgram leads: it looks beside the running executable, then on the PATH,
 * builds the argument list and hands both to RunRelaying. That function spawns the child with two
 * pipes, copies from them until both end, and only then waits for the child. Reading before
 * waiting matters, because a child blocked on a full pipe would never exit.
 */
#include "cli/render_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "cli/commands.h"
#include "session/launcher.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child sees
// the same environment, including the variables that name the display.
extern char** environ;

namespace zkv::cli {

namespace {

// The folder of the running executable (where zkv was installed), or empty.
std::string OwnFolder() {
  // With an error_code a failed read of the link gives an empty folder instead of an exception,
  // and the search goes on to the PATH.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path().string();
}

// Both tests are needed: a folder usually passes X_OK too, and a regular file may lack the execute
// permission.
bool IsExecutableFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// Both ends of a pipe, closed when it goes.
class Pipe {
 public:
  Pipe() {
    // Close-on-exec keeps these descriptors out of the started program. The copies that dup2 makes
    // do not carry the flag, so the child keeps just its standard output and standard error.
    if (::pipe2(fds_.data(), O_CLOEXEC) != 0) {
      throw Error(std::string("Could not make a pipe for zkv-render: ") + std::strerror(errno));
    }
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  // A copy would close the same descriptors a second time, perhaps after the numbers had been
  // given to another file.
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void CloseRead() { Close(fds_[0]); }
  void CloseWrite() { Close(fds_[1]); }

 private:
  // Setting the descriptor to -1 makes a second close do nothing, so an end closed early is not
  // closed again by the destructor.
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  std::array<int, 2> fds_{-1, -1};
};

// Starts the program with its standard output and standard error on pipes
// and copies what comes through them onto `out` and `err` until both close.
// The child's wait status.
int RunRelaying(const std::vector<std::string>& command, std::ostream& out, std::ostream& err) {
  Pipe out_pipe, err_pipe;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe.write_end(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe.write_end(), STDERR_FILENO);
  std::vector<char*> argv;
  // The pointers lead into the strings of command, which must stay unchanged until the spawn
  // returns. The cast is needed for the argument type; posix_spawn does not write to them.
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // argv[0] is used as a path, with no search of the PATH. The call returns its error number
  // instead of setting errno, hence strerror(spawned) below.
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write ends: while one stays open, read never reports the end and the
  // loop below would wait forever.
  out_pipe.CloseWrite();
  err_pipe.CloseWrite();
  if (spawned != 0) {
    throw Error("Could not start " + command[0] + ": " + std::strerror(spawned));
  }

  std::array<pollfd, 2> streams{pollfd{out_pipe.read_end(), POLLIN, 0},
                                pollfd{err_pipe.read_end(), POLLIN, 0}};
  std::array<std::ostream*, 2> to{&out, &err};
  int open_streams = 2;
  char buffer[4096];
  while (open_streams > 0) {
    if (::poll(streams.data(), streams.size(), -1) < 0) {
      if (errno == EINTR) continue;
      // Nothing more is read: the child is not left waiting on a full pipe.
      out_pipe.CloseRead();
      err_pipe.CloseRead();
      break;
    }
    for (std::size_t i = 0; i < streams.size(); ++i) {
      // Any event leads to a read, not just POLLIN: when the child closes its end, poll may report
      // a hang-up alone, and the read then returns 0.
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      const ssize_t got = ::read(streams[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        to[i]->write(buffer, got);
      } else if (got == 0 || errno != EINTR) {
        streams[i].fd = -1;  // poll passes over it; the pipe closes it
        --open_streams;
      }
    }
  }
  out.flush();
  err.flush();
  int status = 0;
  // Collects the child so that no zombie is left. A signal may interrupt the wait, which is then
  // repeated.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw Error("Lost track of " + command[0] + ": " + std::strerror(errno));
  }
  return status;
}

}  // namespace

std::string FindRenderProgram() {
  if (const std::string folder = OwnFolder(); !folder.empty()) {
    const std::string beside = folder + "/" + kRenderProgram;
    if (IsExecutableFile(beside)) return beside;
  }
  return FindOnPath(kRenderProgram);
}

std::vector<std::string> RenderProgramArguments(const Context& context) {
  const Options& o = context.options;
  std::vector<std::string> arguments = {"--game-dir", o.game_dir, "--size", o.size};
  if (o.wireframe) arguments.push_back("--wireframe");
  // The child formats its own messages, as its output is copied through unchanged.
  if (o.json) arguments.push_back("--json");
  // The names as given, also when one begins with "-".
  arguments.insert(arguments.end(), {"--", o.name, o.file});
  return arguments;
}

int StartRenderProgram(Context& context) {
  const std::string program = FindRenderProgram();
  if (program.empty()) {
    const std::string folder = OwnFolder();
    throw Error(std::string("zkv render draws with the program ") + kRenderProgram +
                ", which is neither beside zkv" + (folder.empty() ? "" : " in " + folder) +
                " nor on the PATH (it is built and installed with zkv).");
  }
  std::vector<std::string> command = {program};
  const std::vector<std::string> arguments = RenderProgramArguments(context);
  command.insert(command.end(), arguments.begin(), arguments.end());
  const int status = RunRelaying(command, context.out, context.err);
  // The child's exit status becomes that of zkv render. A child ended by signal 11 has none, and
  // the error below then says "(signal 11)".
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  throw Error(program + " ended without an exit status" +
              (WIFSIGNALED(status) ? " (signal " + std::to_string(WTERMSIG(status)) + ")" : "") +
              ".");
}

}  // namespace zkv::cli
