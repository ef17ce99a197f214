/*
 * Checks how game-relative paths written the Windows way become real paths on disk, how folders
 * are listed by wildcard, and how a path splits into folder and name. Each test that touches the
 * disk builds its own temporary folder and compares results with the spellings stored there. The
 * scope tests also read the running listing and lookup counters before and after a batch of
 * lookups, so only the differences matter. They set folder times back first, since writing a file
 * renews its folder's time.
 */
#include "gamefile/game_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace zkv {
namespace {

TEST(GamePathsTest, WindowsPathsResolveRegardlessOfCase) {
  testing::TempDir dir;
  testing::WriteFileText(dir / "ships/Switch.DAT", "");
  testing::WriteFileText(dir / "Game/bullet.iff", "");
  std::filesystem::create_directories(dir / "mesh");
  const GameDir game(dir.str());
  // Each part of a path is matched on its own: one that exists takes its stored spelling, one that
  // doesn't keeps the given spelling. So "Ships" becomes "ships" although the file after it is
  // new.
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

// Names that differ only in case, and the folder index that finds them,
// need a case-sensitive file system.
#ifndef _WIN32
TEST(GamePathsTest, AnExactMatchWinsOverOtherCases) {
  testing::TempDir dir;
  testing::WriteFileText(dir / "Ships/a.iff", "");
  testing::WriteFileText(dir / "ships/a.iff", "");
  EXPECT_EQ(ResolvePath(dir.str(), "ships\\a.iff"), dir / "ships/a.iff");
  // The folder matches exactly, which settles on "Ships"; only the file name then falls back to
  // ignoring case, giving "a.iff".
  EXPECT_EQ(ResolvePath(dir.str(), "Ships\\A.iff"), dir / "Ships/a.iff");
}

// Sets a folder's times an hour back, as a folder that nobody changed lately.
void Age(const std::filesystem::path& folder) {
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(folder, past);
}

TEST(GamePathsTest, AScopeListsEachFolderOnceForAllItsLookups) {
  testing::TempDir dir;
  // The stored names are upper case and the lookups lower case, so none can be met by an exact
  // match.
  for (int i = 0; i < 20; ++i)
    testing::WriteFileText(dir / ("Ships/SHIP" + std::to_string(i) + ".IFF"), "");
  testing::WriteFileText(dir / "Ships/Twin.iff", "");
  testing::WriteFileText(dir / "Ships/twin.IFF", "");
  const GameDir game(dir.str());
  const auto resolve_all = [&] {
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i)
      paths.push_back(game.Path("ships\\ship" + std::to_string(i) + ".iff"));
    // These two land at indexes 20 and 21, after the twenty ships, which makes 22 lookups a run.
    paths.push_back(game.Path("ships\\TWIN.iff"));
    paths.push_back(game.Path("ships\\missing.iff"));
    return paths;
  };
  int before = FolderIndexScope::ListingCount();
  const std::vector<std::string> unscoped = resolve_all();
  EXPECT_EQ(FolderIndexScope::ListingCount() - before, 2 * 22) << "two folders per lookup";
  EXPECT_EQ(unscoped[0], dir / "Ships/SHIP0.IFF");
  EXPECT_EQ(unscoped[20], dir / "Ships/Twin.iff");  // the first of a sorted listing
  EXPECT_EQ(unscoped[21], dir / "Ships/missing.iff");
  int lookups = FolderIndexScope::LookupCount();
  resolve_all();
  EXPECT_EQ(FolderIndexScope::LookupCount() - lookups, 2 * 22) << "the folder and the file";
  {
    const FolderIndexScope scope;
    const FolderIndexScope nested;
    // Must follow the writes above, which would make the folders look freshly changed again.
    Age(dir.path() / "Ships");
    Age(dir.path());
    before = FolderIndexScope::ListingCount();
    lookups = FolderIndexScope::LookupCount();
    EXPECT_EQ(resolve_all(), unscoped);
    EXPECT_EQ(resolve_all(), unscoped);
    EXPECT_EQ(FolderIndexScope::ListingCount() - before, 2) << "the game folder and Ships";
    // The 2 here stands for the two runs: 2 * 22 file names plus one lookup of "ships" make 45,
    // against 88 without a scope.
    EXPECT_EQ(FolderIndexScope::LookupCount() - lookups, 1 + 2 * 22) << "the folder once";
  }
  // The scope is over: nothing is kept.
  before = FolderIndexScope::ListingCount();
  game.Path("ships\\ship0.iff");
  EXPECT_EQ(FolderIndexScope::ListingCount() - before, 2);
}

TEST(GamePathsTest, AScopeSeesTheFilesThatComeAndGoDuringIt) {
  testing::TempDir dir;
  testing::WriteFileText(dir / "Ships/Gone.iff", "");
  const GameDir game(dir.str());
  const FolderIndexScope scope;
  Age(dir.path() / "Ships");
  Age(dir.path());
  // Asked before the file exists, so that Ships has already been searched without it when NEW.iff
  // appears.
  EXPECT_EQ(game.Path("SHIPS\\new.iff"), dir / "Ships/new.iff");
  EXPECT_EQ(game.Path("SHIPS\\gone.IFF"), dir / "Ships/Gone.iff");
  // A file made after the folder was listed, in other case than asked.
  testing::WriteFileText(dir / "Ships/NEW.iff", "");
  EXPECT_EQ(game.Path("SHIPS\\new.iff"), dir / "Ships/NEW.iff");
  // A file that went: its name keeps the case given again.
  std::filesystem::remove(dir / "Ships/Gone.iff");
  EXPECT_EQ(game.Path("SHIPS\\gone.IFF"), dir / "Ships/gone.IFF");
}
#endif  // !_WIN32

TEST(GamePathsTest, FolderListingsMatchWildcardsRegardlessOfCase) {
  testing::TempDir dir;
  for (const char* name : {"b.IFF", "a.iff", "C.iff", "notes.txt", "x.iffy"}) {
    testing::WriteFileText(dir / name, "");
  }
  std::filesystem::create_directories(dir / "dir.iff");
  // The order ignores case too; by plain character codes "C.iff" would come first. "x.iffy" is
  // left out because the pattern must cover the whole name.
  std::vector<std::string> files = {"a.iff", "b.IFF", "C.iff"};
  // The three files and "dir.iff"; the two links below raise it to 6.
  std::size_t with_folders = 4;
#ifndef _WIN32
  // Links count as what they lead to.
  std::filesystem::create_directory_symlink(dir / "dir.iff", dir / "linked dir.iff");
  std::filesystem::create_symlink(dir / "a.iff", dir / "linked.iff");
  files.push_back("linked.iff");
  with_folders = 6;
#endif
  EXPECT_EQ(ListFolder(dir.str(), "*.iff"), files);
  EXPECT_EQ(ListFolder(dir.str(), "*.iff", true).size(), with_folders);
  // "?" stands for exactly one character, so "notes.txt" does not match.
  EXPECT_EQ(ListFolder(dir.str(), "?.txt").size(), 0u);
  EXPECT_TRUE(WildcardMatch("*", "anything"));
  EXPECT_TRUE(WildcardMatch("a*b*c", "aXXbYYc"));
  EXPECT_FALSE(WildcardMatch("a*b*c", "aXXbYY"));
}

TEST(GamePathsTest, FileAndFolderParts) {
  EXPECT_EQ(FileNamePart("C:\\games\\mesh\\kestrel.iff"), "kestrel.iff");
  EXPECT_EQ(FileNamePart("/tmp/x/y.bmp"), "y.bmp");
  EXPECT_EQ(FileNamePart("plain"), "plain");
  // The folder part keeps its trailing separator, so folder and name joined give the whole path
  // again.
  EXPECT_EQ(FolderPart("mesh\\kestrel.iff"), "mesh\\");
  EXPECT_EQ(FolderPart("plain"), "");
}

}  // namespace
}  // namespace zkv
