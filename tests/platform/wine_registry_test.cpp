/*
 * Builds throwaway Wine prefixes on disk and checks what is read back from them: registry strings,
 * folders reached through drive links, and the mapping from Linux paths back to Windows ones. Each
 * fixture test fills a WinePrefixSpec, writes it once, and only then queries, since the lookups
 * work from the files and links on disk. The first test checks the fixture writer's own escaping,
 * on which the registry tests rest. Tests that depend on WINEPREFIX or HOME change the process
 * environment and put it back before they end.
 */
#include "platform/wine_registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "platform/game_registry.h"
#include "support/env_scope.h"
#include "support/temp_dir.h"
#include "testkit/files.h"
#include "testkit/wine_prefix.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;

TEST(WineEscapeTest, FixtureWritesWhatWineWrites) {
  // The second argument names the extra characters to escape; backslashes are doubled though only
  // the quote is passed here.
  EXPECT_EQ(testkit::wine_escape("C:\\Games\\", "\""), "C:\\\\Games\\\\");
  EXPECT_EQ(testkit::wine_escape("say \"hi\"", "\""), "say \\\"hi\\\"");
  EXPECT_EQ(testkit::wine_escape("a]b", "[]"), "a\\]b");
  // The bytes C3 BC are U+00FC; "n" is no hex digit, so the short form \xfc ends by itself.
  EXPECT_EQ(testkit::wine_escape("Vor\xC3\xBCne", "\""), "Vor\\xfcne");
  // Unpadded, the result would be \xfca and read back as U+0FCA, hence the four digits. The source
  // literal is split for the same reason: C++ would take the "a" into \xBC.
  EXPECT_EQ(testkit::wine_escape("\xC3\xBC"
                                 "a",
                                 "\""),
            "\\x00fca");  // a hex digit follows
  // The control character becomes the three octal digits \001, so the 7 after it stays a character
  // of its own.
  EXPECT_EQ(testkit::wine_escape("a\tb\x01"
                                 "7",
                                 "\""),
            "a\\tb\\0017");
}

class WineRegistryTest : public ::testing::Test {
 protected:
  void Write(const testkit::WinePrefixSpec& plan) { testkit::write_wine_prefix(prefix_, plan); }
  std::string Prefix() const { return prefix_.string(); }

  // Declared before prefix_, whose initializer uses it. The prefix is a subfolder, so dir_ itself
  // serves as a place outside it.
  testing::TempDir dir_;
  fs::path prefix_ = dir_.path() / "prefix";
};

TEST_F(WineRegistryTest, ValuesAreFoundWithTheirEscapesUndone) {
  testkit::WinePrefixSpec plan;
  // The brackets test escaping in a key name; the data adds quotes, a tab and U+1F680, which
  // UTF-16 holds as a surrogate pair. %ProgramFiles% must come back unexpanded.
  plan.values = {
      {"Software\\Kelvane\\Zelkar Vorune", "Version", "1.0"},
      {"Software\\Kelvane\\Zelkar Vorune", "Installed To:", "C:\\Spiele\\Zelkar Vor\xC3\xBCne\\"},
      {"Software\\Other [x]", "Installed To:", "D:\\\"odd\"\tname\xF0\x9F\x9A\x80"},
      {"Software\\Expand", "Installed To:", "%ProgramFiles%\\Game", true},
  };
  Write(plan);
  const std::string reg = Prefix() + "/system.reg";
  EXPECT_EQ(ReadMachineString(reg, "software\\kelvane\\ZELKAR VORUNE", "installed to:"),
            "C:\\Spiele\\Zelkar Vor\xC3\xBCne\\");
  EXPECT_EQ(ReadMachineString(reg, "Software\\Other [x]", "Installed To:"),
            "D:\\\"odd\"\tname\xF0\x9F\x9A\x80");
  EXPECT_EQ(ReadMachineString(reg, "Software\\Expand", "Installed To:"), "%ProgramFiles%\\Game");
  // A key that exists only as the parent of another has no values of its own.
  EXPECT_EQ(ReadMachineString(reg, "Software\\Kelvane", "Installed To:"), std::nullopt);
  EXPECT_EQ(ReadMachineString(reg, "Software\\Kelvane\\Zelkar Vorune", "Missing"), std::nullopt);
  EXPECT_EQ(ReadMachineString(Prefix() + "/user.reg", "Software\\Expand", "Installed To:"),
            std::nullopt);
}

TEST_F(WineRegistryTest, WindowsPathsMapThroughTheDriveLinks) {
  testkit::WinePrefixSpec plan;
  plan.folders = {"drive_c/Games/Vorune", "elsewhere/Mods"};
  // One link target is relative and one absolute; both must resolve.
  plan.drives = {{'c', "../drive_c"}, {'e', (prefix_ / "elsewhere").string()}};
  Write(plan);
  const std::string c = fs::canonical(prefix_ / "drive_c").string();
  // Existing folders are matched regardless of case and returned as spelled on disk, and a
  // trailing backslash becomes a trailing slash. The next case shows that a missing last folder
  // keeps the spelling asked for.
  EXPECT_EQ(LinuxPathInPrefix(Prefix(), "C:\\GAMES\\vorune\\"), c + "/Games/Vorune/");
  EXPECT_EQ(LinuxPathInPrefix(Prefix(), "c:\\Games\\New Folder"), c + "/Games/New Folder");
  EXPECT_EQ(LinuxPathInPrefix(Prefix(), "E:\\mods\\"),
            fs::canonical(prefix_ / "elsewhere").string() + "/Mods/");
  EXPECT_EQ(LinuxPathInPrefix(Prefix(), "D:\\Games\\"), std::nullopt);  // no such drive link
  EXPECT_EQ(LinuxPathInPrefix(Prefix(), "\\\\server\\share\\"), std::nullopt);
  EXPECT_EQ(LinuxPathInPrefix(Prefix(), "Games\\Vorune"), std::nullopt);
}

TEST_F(WineRegistryTest, GameFoldersComeFromThePrefixOrItsWow6432NodeKeys) {
  testkit::WinePrefixSpec plan;
  plan.folders = {"drive_c/Games/Vorune", "drive_c/Games/Umbrex"};
  // One folder is stored without a trailing backslash and one with it; both are expected with a
  // final slash.
  plan.values = {
      {"Software\\Kelvane\\Zelkar Vorune", "Installed To:", "C:\\Games\\Vorune"},
      {"Software\\Wow6432Node\\Kelvane\\Zelkar Umbrex", "Installed To:", "C:\\Games\\Umbrex\\"},
  };
  Write(plan);
  const std::string games = fs::canonical(prefix_ / "drive_c" / "Games").string();
  EXPECT_EQ(InstalledFolderInPrefix(Prefix(), kVoruneKey), games + "/Vorune/");
  EXPECT_EQ(InstalledFolderInPrefix(Prefix(), kUmbrexKey), games + "/Umbrex/");
  EXPECT_EQ(InstalledFolderInPrefix(Prefix(), "Software\\Kelvane\\Zelkar Other"), "");

  // Through the environment: WINEPREFIX first, else ~/.wine.
  const char* old_prefix = ::getenv("WINEPREFIX");
  const char* old_home = ::getenv("HOME");
  // Copied because a later setenv or unsetenv may invalidate what getenv returned.
  const std::string saved_prefix = old_prefix ? old_prefix : "";
  const std::string saved_home = old_home ? old_home : "";
  ::setenv("WINEPREFIX", Prefix().c_str(), 1);
  EXPECT_EQ(RegisteredGameFolder(kVoruneKey), games + "/Vorune/");
  ::unsetenv("WINEPREFIX");
  ::setenv("HOME", dir_.path().c_str(), 1);
  EXPECT_EQ(WinePrefixFolder(), dir_ / ".wine");
  EXPECT_EQ(RegisteredGameFolder(kVoruneKey), "");  // no ~/.wine there
  EXPECT_EQ(DefaultIndependentFolder(), dir_.str() + "zkvedit/");
  // The same prefix now becomes ~/.wine, so the expected path is computed afresh: games still
  // names the old place.
  fs::rename(prefix_, dir_.path() / ".wine");
  EXPECT_EQ(RegisteredGameFolder(kUmbrexKey),
            fs::canonical(dir_.path() / ".wine" / "drive_c").string() + "/Games/Umbrex/");
  if (old_prefix) ::setenv("WINEPREFIX", saved_prefix.c_str(), 1);
  ::setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(WineRegistryTest, PathsKnowTheirPrefixAndItsDriveForThem) {
  testkit::WinePrefixSpec plan;
  plan.folders = {"drive_c/Games/Umbrex/language", "elsewhere/Mods"};
  plan.drives = {{'c', "../drive_c"}, {'e', (prefix_ / "elsewhere").string()}, {'z', "/"}};
  Write(plan);
  const std::string umbrex = Prefix() + "/drive_c/Games/Umbrex/";
  EXPECT_EQ(WinePrefixOf(umbrex + "language/spacefli.eng"), Prefix());
  EXPECT_EQ(WinePrefixOf(Prefix()), Prefix());
  EXPECT_EQ(WinePrefixOf(dir_.str()), "");
  // The deepest drive that holds a path names it; the root drive holds the rest.
  const std::pair<std::string, std::string> cases[] = {
      {umbrex + "language/spacefli.eng", "C:\\Games\\Umbrex\\language\\spacefli.eng"},
      {umbrex + "new file.txt", "C:\\Games\\Umbrex\\new file.txt"},
      {Prefix() + "/drive_c", "C:\\"},
      {Prefix() + "/elsewhere/Mods/a.iff", "E:\\Mods\\a.iff"},
      {"/", "Z:\\"},
  };
  // The files need not exist, as the plan creates folders only. Mods/a.iff lies under both E: and
  // Z:, and E: wins as the deeper.
  for (const auto& [path, windows] : cases) EXPECT_EQ(WindowsPathInPrefix(Prefix(), path), windows);
  const std::string outside = fs::canonical(dir_.path()).string() + "/game/x.eng";
  std::string z = "Z:" + outside;
  std::replace(z.begin(), z.end(), '/', '\\');
  EXPECT_EQ(WindowsPathInPrefix(Prefix(), outside), z);
  EXPECT_EQ(WindowsPathInPrefix(dir_ / "no prefix", outside), z);  // wine's default mapping

  // A prefix needs naming only when it is not the one wine takes anyway.
  {
    testing::EnvScope env("WINEPREFIX", Prefix().c_str());
    EXPECT_EQ(WinePrefixToName(umbrex), "");
  }
  // The inner scope has ended, so WINEPREFIX now names another folder and the path's own prefix
  // must be given.
  testing::EnvScope env("WINEPREFIX", (dir_ / "other").c_str());
  EXPECT_EQ(WinePrefixToName(umbrex), Prefix());
  EXPECT_EQ(WinePrefixToName(dir_.str()), "");  // in no prefix
}

}  // namespace
}  // namespace zkv
