/*
 * Checks how a program's path becomes a command to start: a Windows program is handed to wine, in
 * the prefix that holds it, and a start that cannot happen becomes a message. The first two tests
 * read what BuildStartCommand returns; the last goes through StartProgram and looks at what
 * reached the recording launcher.
 */
#include "session/launcher.h"

#include <gtest/gtest.h>

#include "support/env_scope.h"
#include "support/fake_wine.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/wine_prefix.h"

namespace zkv {
namespace {

using testing::PathScope;

TEST(LauncherTest, WindowsProgramsRunThroughWineWithAnArgumentList) {
  testing::TempDir dir;
  const testing::FakeWine wine(dir / "bin");
  testing::WriteFileText(dir / "game/stredit.exe", "MZ");
  std::string problem;
  // The second argument holds a semicolon, spaces and a tilde. It must come out as one string,
  // since a shell line would split it and run its second half.
  const auto command =
      BuildStartCommand(dir / "game/stredit.exe", {"/g/language/spacefli.eng", "12; rm -rf ~"},
                        dir / "game/", &problem);
  ASSERT_TRUE(command);
  EXPECT_EQ(command->program, dir / "bin/wine");
  EXPECT_EQ(command->arguments,
            (std::vector<std::string>{dir / "game/stredit.exe", "/g/language/spacefli.eng",
                                      "12; rm -rf ~"}));
  EXPECT_EQ(command->working_folder, dir / "game/");
}

TEST(LauncherTest, AWindowsProgramStartsInThePrefixThatHoldsIt) {
  testing::TempDir dir;
  const testing::FakeWine wine(dir / "bin");
  const std::string prefix = dir / "games prefix";
  testkit::write_wine_prefix(prefix, {});
  const std::string game = prefix + "/drive_c/Games/Umbrex/";
  testing::WriteFileText(game + "umbrex.exe", "MZ");
  struct Case {
    const char* wineprefix;  // of the editor
    std::vector<std::pair<std::string, std::string>> environment;
  };
  // WINEPREFIX is added only where the editor's own value would lead wine elsewhere: unset and
  // /elsewhere both need it, the right prefix adds nothing.
  const Case cases[] = {
      {nullptr, {{"WINEPREFIX", prefix}}},  // wine would take ~/.wine
      {"/elsewhere", {{"WINEPREFIX", prefix}}},
      {prefix.c_str(), {}},  // the prefix wine takes anyway
  };
  for (const Case& c : cases) {
    testing::EnvScope env("WINEPREFIX", c.wineprefix);
    const auto command = BuildStartCommand(game + "umbrex.exe", {}, game, nullptr);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->environment, c.environment) << (c.wineprefix ? c.wineprefix : "unset");
  }
  // Outside any prefix nothing is named.
  testing::WriteFileText(dir / "game/vorune.exe", "MZ");
  EXPECT_TRUE(
      BuildStartCommand(dir / "game/vorune.exe", {}, dir / "game/", nullptr)->environment.empty());
}

TEST(LauncherTest, MissingWineOrProgramIsAMessage) {
  testing::TempDir dir;
  testing::WriteFileText(dir / "umbrex.exe", "MZ");
  testing::WriteFileText(dir / "tool.sh", "#!/bin/sh\n");
  // The PATH names only a folder that does not exist, so a wine installed on the test machine is
  // not found either.
  PathScope path(dir / "no-such-folder");
  testing::ScriptedDialogs dialogs;
  testing::RecordingLauncher launcher;
  dialogs.ExpectMessage("Cannot start " + (dir / "umbrex.exe") +
                        ": it is a Windows program, and wine was not found on the PATH. Install "
                        "wine to run it.");
  dialogs.ExpectMessage("Cannot start " + (dir / "vorune.exe") + ": the file does not exist.");
  EXPECT_FALSE(StartProgram(launcher, dialogs, dir / "umbrex.exe", {}, dir.str()));
  // Both the program and wine are missing here, and the message is about the program.
  EXPECT_FALSE(StartProgram(launcher, dialogs, dir / "vorune.exe", {}, dir.str()));
  EXPECT_TRUE(StartProgram(launcher, dialogs, dir / "tool.sh", {"a"}, dir.str()));
  // The two refused starts left nothing with the launcher; only the script, which needs no wine,
  // got there.
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0].program, dir / "tool.sh");
}

}  // namespace
}  // namespace zkv
