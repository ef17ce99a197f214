/*
 * Checks how an argument list is split into the game folder, two flags and the arguments that
 * remain, and how the program's name or the first remaining switch selects installer mode. Each
 * case goes through Parse, where the first string stands for the program's own path.
 */
#include "session/command_line.h"

#include <gtest/gtest.h>

namespace zkv {
namespace {

// The list ends without the null pointer that closes main's argv, so the count alone bounds the
// parse.
CommandLine Parse(std::vector<const char*> argv) {
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLineTest, GameDirIsTakenOutBeforeTheSwitches) {
  const CommandLine a = Parse({"zkvedit", "--game-dir", "/games/zkv", "/GURU", "x"});
  EXPECT_EQ(a.game_dir, "/games/zkv");
  EXPECT_EQ(a.arguments, (std::vector<std::string>{"/GURU", "x"}));
  // FirstSwitch gives the switch in lower case, while arguments keeps it as typed.
  EXPECT_EQ(a.FirstSwitch(), "/guru");
  EXPECT_EQ(a.Argument(1), "x");
  // Arguments count from 0, and an index past the last gives an empty string.
  EXPECT_EQ(a.Argument(5), "");

  const CommandLine b = Parse({"zkvedit", "/addship", "Kestrel", "--game-dir=/g"});
  EXPECT_EQ(b.game_dir, "/g");
  EXPECT_EQ(b.arguments, (std::vector<std::string>{"/addship", "Kestrel"}));

  const CommandLine c = Parse({"zkvedit"});
  EXPECT_FALSE(c.game_dir.has_value());
  EXPECT_EQ(c.FirstSwitch(), "");
}

TEST(CommandLineTest, MenuAndVersionOptionsAreTakenOutLikeTheGameDir) {
  const CommandLine a = Parse({"zkvedit", "--choose-game-dir", "/guru"});
  EXPECT_TRUE(a.choose_game_dir);
  EXPECT_FALSE(a.version);
  EXPECT_EQ(a.FirstSwitch(), "/guru");

  const CommandLine b = Parse({"zkvedit", "/u", "--version"});
  EXPECT_TRUE(b.version);
  EXPECT_FALSE(b.choose_game_dir);
  EXPECT_EQ(b.arguments, (std::vector<std::string>{"/u"}));

  const CommandLine c = Parse({"zkvedit", "--game-dir", "--version"});  // the folder's name
  EXPECT_EQ(c.game_dir, "--version");
  EXPECT_FALSE(c.version);
}

TEST(CommandLineTest, InstallerModeByNameOrFirstSwitch) {
  // The whole file name must match, so setupx is no installer, and /setup counts only as the first
  // switch once --game-dir is taken out.
  const std::pair<std::vector<const char*>, bool> cases[] = {
      {{"/opt/zkv/setup"}, true},
      {{"C:\\x\\SETUP.EXE"}, true},
      {{"zkvedit", "/Setup"}, true},
      {{"zkvedit", "--game-dir", "/g", "/setup"}, true},
      {{"zkvedit", "/guru", "/setup"}, false},
      {{"setupx"}, false},
      {{"zkvedit"}, false},
  };
  for (const auto& [argv, installer] : cases) {
    EXPECT_EQ(IsInstallerMode(Parse(argv)), installer) << argv.front();
  }
}

}  // namespace
}  // namespace zkv
