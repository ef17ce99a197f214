// The processes as the system lists them: a program started here is listed
// by its name, and with its command line and file when its name is asked for.
#include "platform/process_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "session/launcher.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;

const RunningProcess* Find(const std::vector<RunningProcess>& processes, long pid) {
  const auto it = std::find_if(processes.begin(), processes.end(),
                               [&](const RunningProcess& p) { return p.pid == pid; });
  return it == processes.end() ? nullptr : &*it;
}

TEST(ProcessListTest, AProgramIsListedByNameAndInFullWhenItsNameIsAskedFor) {
  const testing::TempDir dir;
  // Longer than the 15 characters the system keeps of a name.
  const std::string name = "stand-in-" + std::to_string(::getpid()) + "-game.exe";
  const std::string program = dir / name;
  fs::copy_file(FindOnPath("sleep"), program);
  testing::BackgroundProgram running({program, "600"});
  const RunningProcess* listed = nullptr;
  std::vector<RunningProcess> processes;
  for (int i = 0; i < 2000 && !(listed && !listed->arguments.empty()); ++i) {
    processes = ListProcesses({name});
    listed = Find(processes, running.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(listed, nullptr);
  EXPECT_TRUE(ProcessNamed(listed->name, name)) << listed->name;
  EXPECT_EQ(listed->arguments, (std::vector<std::string>{program, "600"}));
  EXPECT_EQ(fs::path(listed->image), fs::canonical(program));
  // Asked for other names only: the name alone.
  processes = ListProcesses({"other.exe"});
  listed = Find(processes, running.pid());
  ASSERT_NE(listed, nullptr);
  EXPECT_TRUE(listed->arguments.empty());
  EXPECT_EQ(Find(processes, ::getpid()), nullptr);  // this one is not listed
}

TEST(ProcessListTest, NamesCompareRegardlessOfCaseAsFarAsTheSystemKeepsThem) {
  EXPECT_TRUE(ProcessNamed("UMBREX.EXE", "umbrex.exe"));
  EXPECT_TRUE(ProcessNamed("a-long-game-nam", "A-Long-Game-Name.exe"));
  EXPECT_FALSE(ProcessNamed("a-long-game", "a-long-game-name.exe"));
  EXPECT_FALSE(ProcessNamed("", "umbrex.exe"));
}

}  // namespace
}  // namespace zkv
