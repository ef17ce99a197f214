// The registry lookup on Windows against the system itself (run under wine
// by the test command), with keys written by reg.exe.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "gamefile/windows_api.h"
#include "platform/game_registry.h"

namespace zkv {
namespace {

// Runs a command line of the system's own tools and waits for it.
DWORD RunCommand(std::string command_line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &process)) {
    return GetLastError() | 0x80000000u;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

class RegistryTest : public ::testing::Test {
 protected:
  // A key of this run only, removed afterwards in both views.
  void TearDown() override {
    for (const char* view : {"/reg:32", "/reg:64"}) {
      RunCommand("reg.exe delete \"HKLM\\" + root_ + "\" /f " + view);
    }
  }
  DWORD AddFolder(const std::string& game, std::string folder, const char* view) {
    if (!folder.empty() && folder.back() == '\\') folder += '\\';  // not to escape the quote
    return RunCommand("reg.exe add \"HKLM\\" + root_ + "\\" + game +
                      "\" /v \"Installed To:\" /t REG_SZ /d \"" + folder + "\" /f " + view);
  }
  std::string root_ = "Software\\ZKVEditTest" + std::to_string(std::random_device{}());
};

TEST_F(RegistryTest, FindsTheGamesInTheThirtyTwoAndTheSixtyFourBitView) {
  ASSERT_EQ(AddFolder("Zelkar Vorune", "C:\\Games\\Vorune", "/reg:32"), 0u);
  ASSERT_EQ(AddFolder("Zelkar Umbrex", "D:\\Spiele\\Umbrex\\", "/reg:64"), 0u);
  EXPECT_EQ(RegisteredGameFolder(root_ + "\\Zelkar Vorune"), "C:\\Games\\Vorune\\");
  EXPECT_EQ(RegisteredGameFolder(root_ + "\\Zelkar Umbrex"), "D:\\Spiele\\Umbrex\\");
  EXPECT_EQ(RegisteredGameFolder(root_ + "\\Zelkar Other"), "");
  // A value longer than any fixed buffer of a path.
  const std::string deep = "C:\\" + std::string(300, 'd');
  ASSERT_EQ(AddFolder("Deep", deep, "/reg:32"), 0u);
  EXPECT_EQ(RegisteredGameFolder(root_ + "\\Deep"), deep + "\\");
}

}  // namespace
}  // namespace zkv
