#include "install/shortcuts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "install/desktop_entry.h"
#include "support/temp_dir.h"
#include "testkit/files.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Text(const fs::path& file) {
  const testkit::Bytes bytes = testkit::read_file(file);
  return std::string(bytes.begin(), bytes.end());
}

class ShortcutsTest : public ::testing::Test {
 protected:
  void SetUp() override { shortcuts_.SetBaseFolder(menu_.string()); }

  testing::TempDir dir_;
  fs::path menu_ = dir_.path() / "applications";
  fs::path target_ = dir_.path() / "Games" / "Zelkar";
  TShellShortCut shortcuts_;
};

TEST_F(ShortcutsTest, GameShortcutsOnlyForTheGamesInTheTarget) {
  struct Case {
    std::vector<std::string> executables;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {{}, {"Readme.desktop", "ZKVEdit Help.desktop", "ZKVEdit Homepage.desktop"}},
      {{"vorune.exe"},
       {"Readme.desktop", "Vorune.desktop", "ZKVEdit (Vorune).desktop", "ZKVEdit Help.desktop",
        "ZKVEdit Homepage.desktop"}},
      {{"VORUNE.EXE", "umbrex.exe"},
       {"Readme.desktop", "Umbrex.desktop", "Vorune.desktop", "ZKVEdit (Umbrex).desktop",
        "ZKVEdit (Vorune).desktop", "ZKVEdit Help.desktop", "ZKVEdit Homepage.desktop"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(menu_);
    fs::remove_all(target_);
    fs::create_directories(target_);
    for (const std::string& exe : c.executables) {
      testkit::write_file(target_ / exe, testkit::raw("MZ"));
    }
    CreateShortcuts(shortcuts_, target_.string() + "/");
    EXPECT_EQ(Entries(menu_), std::vector<std::string>{"ZKVEdit"});
    EXPECT_EQ(Entries(menu_ / "ZKVEdit"), c.entries);
  }
  // The last case: the links' targets, found regardless of case.
  const std::string folder = target_.string() + "/";
  EXPECT_EQ(Text(menu_ / "ZKVEdit" / "Vorune.desktop"),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Vorune\n"
            "Exec=wine \"" +
                folder + "VORUNE.EXE\"\nPath=" + folder +
                "\nIcon=applications-games\nTerminal=false\nCategories=Game;\n");
  EXPECT_NE(Text(menu_ / "ZKVEdit" / "ZKVEdit (Umbrex).desktop")
                .find("Exec=wine \"" + folder + "zkvedit.exe\"\n"),
            std::string::npos);
  EXPECT_NE(Text(menu_ / "ZKVEdit" / "Readme.desktop")
                .find("Exec=xdg-open \"" + folder + "readme.txt\"\n"),
            std::string::npos);
  EXPECT_EQ(Text(menu_ / "ZKVEdit" / "ZKVEdit Homepage.desktop"),
            std::string("[Desktop Entry]\nType=Link\nVersion=1.0\nName=ZKVEdit Homepage\nURL=") +
                kInternetShortcutUrl + "\nIcon=text-html\n");
}

TEST_F(ShortcutsTest, ExecLinesQuoteAndEscapeThePath) {
  EXPECT_EQ(ExecArgument("/a b/$x\"%\\`"), R"("/a b/\$x\"%%\\\`")");
  EXPECT_EQ(DesktopValue(ExecArgument("/a b/$x\"%\\`")), R"("/a b/\\$x\\"%%\\\\\\`")");
  EXPECT_EQ(DesktopValue("two\nlines\t"), "two\\nlines\\t");
  // An executable that is no Windows program starts directly, with its arguments.
  testkit::write_file(target_ / "zkvedit", testkit::raw("#!/bin/sh\n"));
  fs::permissions(target_ / "zkvedit", fs::perms::owner_all);
  const std::string entry =
      ApplicationEntry("ZKVEdit", (target_ / "zkvedit").string(), {"--game-dir", "/x y"});
  EXPECT_NE(entry.find("Exec=\"" + (target_ / "zkvedit").string() + "\" \"--game-dir\" \"/x y\"\n"),
            std::string::npos)
      << entry;
}

TEST_F(ShortcutsTest, ProgramsFolderFollowsXdgDataHome) {
  const char* old_xdg = ::getenv("XDG_DATA_HOME");
  const char* old_home = ::getenv("HOME");
  const std::string saved_xdg = old_xdg ? old_xdg : "";
  const std::string saved_home = old_home ? old_home : "";
  ::setenv("HOME", dir_.path().c_str(), 1);
  ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  EXPECT_EQ(ProgramsMenuFolder(), dir_ / "data/applications/");
  ::setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
  EXPECT_EQ(ProgramsMenuFolder(), dir_ / ".local/share/applications/");
  ::unsetenv("XDG_DATA_HOME");
  TShellShortCut shortcuts;
  shortcuts.SetSpecialFolder(TShellShortCut::SpecialFolder::kPrograms);
  EXPECT_EQ(shortcuts.BaseFolder(), dir_ / ".local/share/applications/");
  // The menu folder and its parents are made when missing.
  EXPECT_EQ(shortcuts.CreateLink("/opt/readme.txt", "", "ZKVEdit\\Readme.lnk"), 0);
  EXPECT_TRUE(fs::exists(dir_.path() / ".local/share/applications/ZKVEdit/Readme.desktop"));
  if (old_xdg) ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
  ::setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(ShortcutsTest, ShortcutThatCannotBeMadeReturnsItsCode) {
  testkit::write_file(menu_, testkit::raw("a file where the menu folder should be"));
  EXPECT_NE(shortcuts_.CreateLink("/opt/readme.txt", "", "ZKVEdit\\Readme.lnk"), 0);
  EXPECT_NE(shortcuts_.CreateUrlLink(kInternetShortcutUrl, kInternetShortcutName), 0);
  CreateShortcuts(shortcuts_, target_.string() + "/");  // skipped without a word
  EXPECT_EQ(ShortcutFile("/m/", "ZKVEdit\\ZKVEdit Help.lnk"), "/m/ZKVEdit/ZKVEdit Help.desktop");
}

}  // namespace
}  // namespace zkv
