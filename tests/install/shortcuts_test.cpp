/*
 * Checks the menu entries an installation leaves behind, from the quoting of one Exec argument up
 * to the whole menu as a freedesktop library shows it. CreateShortcuts goes by the game
 * executables lying in the target folder, so tests put those files there before calling it. Links
 * are named the Windows way, such as ZKVEdit\Vorune.lnk, and come out as ZKVEdit/Vorune.desktop
 * below the base folder, which SetUp moves into a temporary folder.
 */
#include "install/shortcuts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "install/desktop_entry.h"
#include "support/env_scope.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "testkit/files.h"
#include "testkit/wine_prefix.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;

// Lists one level only, folders included, by bare name. A missing folder gives an empty list.
// Sorting is by byte value, so "ZKVEdit (Vorune)" comes before "ZKVEdit Help", and expected lists
// must be written in that order.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Returns the whole file as a string, so that tests can compare it or search it for a complete
// line.
std::string Text(const fs::path& file) {
  const testkit::Bytes bytes = testkit::read_file(file);
  return std::string(bytes.begin(), bytes.end());
}

// menu_ and target_ are built from dir_ and so stand after it. Both are only paths at first: no
// folder exists until a test or the code under test makes it.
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
  // Three entries are made in every case, and each game found adds two more: one for the game and
  // one for the editor with that game's name. The third case spells one executable in capitals.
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
    // Both folders start empty for each case. Otherwise vorune.exe of the second case would still
    // lie beside VORUNE.EXE of the third on a case-sensitive file system, and the Exec line
    // checked after the loop could name either.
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
  // Name comes from the link, while Exec keeps the spelling found on disk. Path is the target
  // folder including its final slash.
  EXPECT_EQ(Text(menu_ / "ZKVEdit" / "Vorune.desktop"),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Vorune\n"
            "Exec=wine \"" +
                folder + "VORUNE.EXE\"\nPath=" + folder +
                "\nIcon=applications-games\nTerminal=false\nCategories=X-ZKVEdit;\n");
  // No zkvedit.exe was written to the target, yet the entry names it: the editor's link depends on
  // the game's executable, not on its own target.
  EXPECT_NE(Text(menu_ / "ZKVEdit" / "ZKVEdit (Umbrex).desktop")
                .find("Exec=wine \"" + folder + "zkvedit.exe\"\n"),
            std::string::npos);
  // A document is handed to xdg-open, where a Windows program gets wine.
  EXPECT_NE(Text(menu_ / "ZKVEdit" / "Readme.desktop")
                .find("Exec=xdg-open \"" + folder + "readme.txt\"\n"),
            std::string::npos);
  // Desktops show no link entries: the homepage is an application opening the address.
  EXPECT_EQ(Text(menu_ / "ZKVEdit" / "ZKVEdit Homepage.desktop"),
            std::string("[Desktop Entry]\nType=Application\nVersion=1.0\nName=ZKVEdit Homepage\n"
                        "Exec=xdg-open \"") +
                kInternetShortcutUrl +
                "\"\nIcon=text-html\nTerminal=false\nCategories=X-ZKVEdit;\n");
}

TEST_F(ShortcutsTest, ExecLinesQuoteAndEscapeThePath) {
  // The argument is put in double quotes. Inside them $, the quote, the backslash and the backtick
  // each get a backslash before them, and % is doubled because a single one would start a field
  // code.
  EXPECT_EQ(ExecArgument("/a b/$x\"%\\`"), R"("/a b/\$x\"%%\\\`")");
  // A value in the file is unescaped once before Exec is parsed, so every backslash is doubled
  // again: the three before the backtick become six.
  EXPECT_EQ(DesktopValue(ExecArgument("/a b/$x\"%\\`")), R"("/a b/\\$x\\"%%\\\\\\`")");
  // A raw newline would end the value, so it is written as a backslash and n, and a tab likewise
  // with t.
  EXPECT_EQ(DesktopValue("two\nlines\t"), "two\\nlines\\t");
  // An executable that is no Windows program starts directly, with its arguments.
  testkit::write_file(target_ / "zkvedit", testkit::raw("#!/bin/sh\n"));
  fs::permissions(target_ / "zkvedit", fs::perms::owner_all);
  const std::string entry =
      ApplicationEntry("ZKVEdit", (target_ / "zkvedit").string(), {"--game-dir", "/x y"});
  // Every argument is quoted, even --game-dir, which has no blank, and no wine stands before the
  // program.
  EXPECT_NE(entry.find("Exec=\"" + (target_ / "zkvedit").string() + "\" \"--game-dir\" \"/x y\"\n"),
            std::string::npos)
      << entry;
}

// A freedesktop menu library (pyxdg) reading the applications menu of a
// user whose folders lie in `root`: one line per folder of the top level
// ("folder name" and the names of its entries), sorted.
std::string MenuAsALibraryShowsIt(const fs::path& root) {
  // This root menu has no submenus of its own. DefaultMergeDirs makes the library read
  // applications-merged, where the installed menu file lies; without it the ZKVEdit folder would
  // not appear.
  testkit::write_file(root / "sysconfig/menus/applications.menu",
                      testkit::raw("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                                   " \"http://www.freedesktop.org/standards/menu-spec/"
                                   "menu-1.0.dtd\">\n<Menu><Name>Applications</Name>"
                                   "<DefaultAppDirs/><DefaultDirectoryDirs/><DefaultMergeDirs/>"
                                   "</Menu>\n"));
  // Takes only the submenus of the top level and, in each, only real entries. Both levels are
  // sorted, so the library's own order does not matter; print adds the final newline that the
  // caller expects.
  const char* script =
      "import xdg.Menu\n"
      "lines = []\n"
      "for e in xdg.Menu.parse().getEntries():\n"
      "    if isinstance(e, xdg.Menu.Menu):\n"
      "        names = sorted(x.DesktopEntry.getName() for x in e.getEntries()\n"
      "                       if isinstance(x, xdg.Menu.MenuEntry))\n"
      "        lines.append(e.getName() + ': ' + ', '.join(names))\n"
      "print('\\n'.join(sorted(lines)))\n";
  // The XDG folders all point below root, so the menus of the machine running the test stay out of
  // the result. The empty prefix makes the library look for plain applications.menu.
  const auto result = testing::RunProgram({"/usr/bin/python3", "-c", script},
                                          {{"XDG_CONFIG_HOME", (root / "config").string()},
                                           {"XDG_CONFIG_DIRS", (root / "sysconfig").string()},
                                           {"XDG_DATA_HOME", (root / "data").string()},
                                           {"XDG_DATA_DIRS", (root / "sysdata").string()},
                                           {"XDG_MENU_PREFIX", ""}});
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function returning
  // void. The output is returned even after a failure.
  EXPECT_EQ(result.exit_code, 0) << result.output;
  return result.output;
}

TEST_F(ShortcutsTest, TheEntriesFormAZkveditFolderOfTheApplicationsMenu) {
  const fs::path data = dir_.path() / "data", config = dir_.path() / "config";
  // Replaces the base folder from SetUp by the data and config layout that MenuAsALibraryShowsIt
  // hands to the library.
  shortcuts_.SetBaseFolder((data / "applications").string());
  shortcuts_.SetMenuFolders((config / "menus/applications-merged").string(),
                            (data / "desktop-directories").string());
  fs::create_directories(target_);
  testkit::write_file(target_ / "umbrex.exe", testkit::raw("MZ"));
  testkit::write_file(target_ / "zkvedit.exe", testkit::raw("MZ"));
  CreateShortcuts(shortcuts_, target_.string() + "/");

  EXPECT_EQ(MenuAsALibraryShowsIt(dir_.path()),
            "ZKVEdit: Readme, Umbrex, ZKVEdit (Umbrex), ZKVEdit Help, ZKVEdit Homepage\n");
  const fs::path merge = config / "menus/applications-merged/zkvedit.menu";
  const fs::path directory = data / "desktop-directories/zkvedit.directory";
  // The newline on each side makes this match a complete line.
  EXPECT_NE(Text(directory).find("\nName=ZKVEdit\n"), std::string::npos);
  // Every file passes the freedesktop validator.
  std::vector<std::string> validate = {"desktop-file-validate", directory.string()};
  for (const auto& entry : fs::directory_iterator(data / "applications/ZKVEdit")) {
    validate.push_back(entry.path().string());
  }
  // The program name, the directory file and five entries make seven. A wrong count would mean
  // that some entry was not validated.
  ASSERT_EQ(validate.size(), 7u);
  const auto checked = testing::RunProgram(validate);
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  EXPECT_EQ(checked.output.find("error"), std::string::npos) << checked.output;
  // A second installation lists each entry once.
  const std::string before = Text(merge);
  // The merge file must come out byte for byte the same, so adding an entry that is already listed
  // changes nothing.
  CreateShortcuts(shortcuts_, target_.string() + "/");
  EXPECT_EQ(Text(merge), before);
}

TEST_F(ShortcutsTest, AWindowsProgramInAPrefixRunsInThatPrefix) {
  // The blank in the prefix checks that the whole WINEPREFIX assignment is quoted as one argument
  // of env.
  const fs::path prefix = dir_.path() / "other prefix";
  testkit::write_wine_prefix(prefix, {});
  const fs::path game = prefix / "drive_c/Games/Umbrex";
  testkit::write_file(game / "umbrex.exe", testkit::raw("MZ"));
  EXPECT_NE(ApplicationEntry("Umbrex", (game / "umbrex.exe").string(), {})
                .find("\nExec=env \"WINEPREFIX=" + prefix.string() + "\" wine \"" +
                      (game / "umbrex.exe").string() + "\"\n"),
            std::string::npos);
  // Outside any prefix wine takes its default one.
  testkit::write_file(target_ / "vorune.exe", testkit::raw("MZ"));
  EXPECT_NE(ApplicationEntry("Vorune", (target_ / "vorune.exe").string(), {})
                .find("\nExec=wine \"" + (target_ / "vorune.exe").string() + "\"\n"),
            std::string::npos);
  // Arguments of a link are split as a Windows command line.
  EXPECT_EQ(shortcuts_.CreateLink((target_ / "vorune.exe").string(),
                                  R"(-dir "C:\Games\a b" say\"hi x\\)", "ZKVEdit\\Vorune.lnk"),
            0);
  // Splitting gives -dir, C:\Games\a b, say"hi and x\\. Each is then escaped for Exec and again
  // for the file, so one backslash becomes four and the two after x become eight, while the inner
  // quote ends up behind two. The leading quote in the pattern closes the program path.
  EXPECT_NE(Text(menu_ / "ZKVEdit/Vorune.desktop")
                .find(R"(" "-dir" "C:\\\\Games\\\\a b" "say\\"hi" "x\\\\\\\\")"
                      "\n"),
            std::string::npos)
      << Text(menu_ / "ZKVEdit/Vorune.desktop");
}

TEST_F(ShortcutsTest, ProgramsFolderFollowsXdgDataHome) {
  // HOME points to the temporary folder because the default data and config folders are built from
  // it.
  testing::EnvScope home("HOME", dir_.path().c_str());
  testing::EnvScope config("XDG_CONFIG_HOME", nullptr);
  testing::EnvScope data("XDG_DATA_HOME", (dir_ / "data").c_str());
  EXPECT_EQ(ProgramsMenuFolder(), dir_ / "data/applications/");
  EXPECT_EQ(DirectoryEntryFolderOfUser(), dir_ / "data/desktop-directories/");
  ::setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
  EXPECT_EQ(ProgramsMenuFolder(), dir_ / ".local/share/applications/");
  ::unsetenv("XDG_DATA_HOME");
  // A new object, since the fixture's already has its base folder set. It asks for the folder
  // after XDG_DATA_HOME was removed, so the default below HOME applies.
  TShellShortCut shortcuts;
  shortcuts.SetSpecialFolder(TShellShortCut::SpecialFolder::kPrograms);
  EXPECT_EQ(shortcuts.BaseFolder(), dir_ / ".local/share/applications/");
  EXPECT_EQ(shortcuts.MenuMergeFolder(), dir_ / ".config/menus/applications-merged/");
  // The menu folders and their parents are made when missing.
  EXPECT_EQ(shortcuts.CreateLink("/opt/readme.txt", "", "ZKVEdit\\Readme.lnk"), 0);
  EXPECT_TRUE(fs::exists(dir_.path() / ".local/share/applications/ZKVEdit/Readme.desktop"));
  EXPECT_TRUE(fs::exists(dir_.path() / ".local/share/desktop-directories/zkvedit.directory"));
  EXPECT_TRUE(fs::exists(dir_.path() / ".config/menus/applications-merged/zkvedit.menu"));
}

TEST_F(ShortcutsTest, ShortcutThatCannotBeMadeReturnsItsCode) {
  // A plain file blocks the path, so the folder cannot be created whatever rights the user running
  // the test has.
  testkit::write_file(menu_, testkit::raw("a file where the menu folder should be"));
  EXPECT_NE(shortcuts_.CreateLink("/opt/readme.txt", "", "ZKVEdit\\Readme.lnk"), 0);
  EXPECT_NE(shortcuts_.CreateUrlLink(kInternetShortcutUrl, kInternetShortcutName), 0);
  CreateShortcuts(shortcuts_, target_.string() + "/");  // skipped without a word
  // Pure name mapping without touching the disk: backslashes become slashes and .lnk becomes
  // .desktop.
  EXPECT_EQ(ShortcutFile("/m/", "ZKVEdit\\ZKVEdit Help.lnk"), "/m/ZKVEdit/ZKVEdit Help.desktop");
}

}  // namespace
}  // namespace zkv
