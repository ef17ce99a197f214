#include "gamefile/game_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace zkv {
namespace {

TEST(GamePathsTest, WindowsPathsResolveRegardlessOfCase) {
  testing::TempDir dir;
  testing::WriteFileText(dir / "ships/Switch.DAT", "");
  testing::WriteFileText(dir / "Game/bullet.iff", "");
  std::filesystem::create_directories(dir / "mesh");
  const GameDir game(dir.str());
  const std::pair<const char*, std::string> cases[] = {
      {"Ships\\switch.dat", dir / "ships/Switch.DAT"},
      {"SHIPS/SWITCH.dat", dir / "ships/Switch.DAT"},
      {"game\\BULLET.IFF", dir / "Game/bullet.iff"},
      {"Ships\\tempfgtr.if~", dir / "ships/tempfgtr.if~"},  // new file keeps its case
      {"NewDir\\Sub\\File.Txt", dir / "NewDir/Sub/File.Txt"},
      {"mesh\\", dir / "mesh/"},
      {"Mesh\\kestrel.iff", dir / "mesh/kestrel.iff"},
      {"", dir.str()},
  };
  for (const auto& [relative, expected] : cases)
    EXPECT_EQ(game.Path(relative), expected) << relative;
}

#ifndef _WIN32  // two names that differ only in case need a case-sensitive file system
TEST(GamePathsTest, AnExactMatchWinsOverOtherCases) {
  testing::TempDir dir;
  testing::WriteFileText(dir / "Ships/a.iff", "");
  testing::WriteFileText(dir / "ships/a.iff", "");
  EXPECT_EQ(ResolvePath(dir.str(), "ships\\a.iff"), dir / "ships/a.iff");
  EXPECT_EQ(ResolvePath(dir.str(), "Ships\\A.iff"), dir / "Ships/a.iff");
}
#endif

TEST(GamePathsTest, FolderListingsMatchWildcardsRegardlessOfCase) {
  testing::TempDir dir;
  for (const char* name : {"b.IFF", "a.iff", "C.iff", "notes.txt", "x.iffy"}) {
    testing::WriteFileText(dir / name, "");
  }
  std::filesystem::create_directories(dir / "dir.iff");
  EXPECT_EQ(ListFolder(dir.str(), "*.iff"), (std::vector<std::string>{"a.iff", "b.IFF", "C.iff"}));
  EXPECT_EQ(ListFolder(dir.str(), "*.iff", true).size(), 4u);
  EXPECT_EQ(ListFolder(dir.str(), "?.txt").size(), 0u);
  EXPECT_TRUE(WildcardMatch("*", "anything"));
  EXPECT_TRUE(WildcardMatch("a*b*c", "aXXbYYc"));
  EXPECT_FALSE(WildcardMatch("a*b*c", "aXXbYY"));
}

TEST(GamePathsTest, FileAndFolderParts) {
  EXPECT_EQ(FileNamePart("C:\\games\\mesh\\kestrel.iff"), "kestrel.iff");
  EXPECT_EQ(FileNamePart("/tmp/x/y.bmp"), "y.bmp");
  EXPECT_EQ(FileNamePart("plain"), "plain");
  EXPECT_EQ(FolderPart("mesh\\kestrel.iff"), "mesh\\");
  EXPECT_EQ(FolderPart("plain"), "");
}

}  // namespace
}  // namespace zkv
