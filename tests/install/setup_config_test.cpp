/*
 * Checks how the entries of a Setup.ini are parsed and carried out, and how typed folders and
 * argument texts are read. The install tests describe a setup folder in a SetupSpec, write it to
 * disk, script the messages they expect and then run InstallEntries on one section. During the run
 * RecordingInstall notes the progress calls; afterwards the tests compare the target folder, the
 * shortcut folder and that record. The setup folder and the scripted messages must be in place
 * before Install() is called, as both are used while it runs.
 */
#include "install/setup_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "gamefile/errors.h"
#include "recording_progress.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/files.h"
#include "testkit/setup_folder.h"
#include "windows_arguments_cases.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;
using Kind = SetupEntry::Kind;

// A plain name is copied under the same name, a comma separates source and target, and a leading
// '*' unpacks an archive. Blanks around either half are dropped, and an empty half makes the entry
// invalid, as does a target after an archive.
TEST(SetupEntryTest, TheThreeFormsAndWhatIsNoEntry) {
  struct Case {
    const char* text;
    Kind kind;
    const char* source;
    const char* target;
  };
  const Case cases[] = {
      {"readme.txt", Kind::kCopy, "readme.txt", "readme.txt"},
      {"a.txt,docs\\b.txt", Kind::kCopy, "a.txt", "docs\\b.txt"},
      {" a.txt , docs\\b.txt ", Kind::kCopy, "a.txt", "docs\\b.txt"},
      {"*pack.dat", Kind::kUnpack, "pack.dat", ""},
      {"*pack.dat,docs", Kind::kInvalid, "", ""},
      {"*", Kind::kInvalid, "", ""},
      {"", Kind::kInvalid, "", ""},
      {",b.txt", Kind::kInvalid, "", ""},
      {"a.txt,", Kind::kInvalid, "", ""},
  };
  for (const Case& c : cases) {
    const SetupEntry entry = ParseSetupEntry(c.text);
    EXPECT_EQ(entry.kind, c.kind) << c.text;
    // For an invalid entry just the presence of a problem text is checked; the empty source and
    // target in the table are fillers.
    if (c.kind == Kind::kInvalid) {
      EXPECT_FALSE(entry.problem.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(entry.source, c.source) << c.text;
    EXPECT_EQ(entry.target, c.target) << c.text;
  }
}

TEST(SetupArgumentsTest, SplitAsWindowsSplitsACommandLine) {
  // One case traced: in a\\"b c" the two backslashes before the quote become one, and the quote
  // opens a quoted part that keeps the blank, which gives the single argument a\b c.
  for (const SplitCase& c : kSplitCases) {
    EXPECT_EQ(SplitWindowsArguments(c.text), c.arguments) << c.text;
  }
}

#ifndef _WIN32  // the home folder shorthand and "/" are the Linux form
TEST(SetupEntryTest, InstallFolderGetsItsTrailingSeparator) {
  const char* old_home = ::getenv("HOME");
  // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
  // the variable.
  const std::string saved = old_home ? old_home : "";
  ::setenv("HOME", "/home/player", 1);
  // A separator at the end is not doubled, and a backslash counts as one. '~' stands for the home
  // folder when it is alone or followed by '/'; "~other/x" is taken literally.
  const std::pair<const char*, const char*> cases[] = {
      {"/games/Editor", "/games/Editor/"},
      {"/games/Editor/", "/games/Editor/"},
      {"D:\\Games\\Editor\\", "D:\\Games\\Editor\\"},
      {"~/zkvedit", "/home/player/zkvedit/"},
      {"~", "/home/player/"},
      {"~other/x", "~other/x/"},
  };
  for (const auto& [typed, folder] : cases) EXPECT_EQ(InstallFolderFromText(typed), folder);
  ::setenv("HOME", saved.c_str(), 1);
}
#endif

// Records what an installation reports. The maximum starts at -1, so a run that never sets it can
// be told from one that sets 0.
class RecordingInstall : public InstallProgress {
 public:
  void SetMaximum(std::int32_t value) override { maximum = value; }
  void EntryStarted(std::int32_t index, const std::string& target) override {
    // The index must equal the number of entries recorded so far, so entries have to start in the
    // order 0, 1, 2 without a gap or a repeat.
    EXPECT_EQ(index, static_cast<std::int32_t>(targets.size()));
    targets.push_back(target);
  }
  // All archives of a run share this one record. Its Begin() clears the earlier contents, so after
  // the run it describes the archive unpacked last.
  BackupProgress& ArchiveProgress() override { return archive; }

  std::int32_t maximum = -1;
  std::vector<std::string> targets;
  testing::RecordingProgress archive;
};

class InstallEntriesTest : public ::testing::Test {
 protected:
  // Shortcuts are made below the temporary folder, where the tests can look for them.
  void SetUp() override { shortcuts_.SetBaseFolder((dir_ / "menu")); }

  std::string Install(const std::string& section = "UXFiles") {
    // Appending "" to a path adds the trailing separator: ".../setup" becomes ".../setup/".
    // InstallEntries is given both folders in this form.
    return InstallEntries({(setup_ / "").string(), (target_ / "").string(), section}, progress_,
                          shortcuts_, dialogs_);
  }
  std::string Setup(const std::string& name) const {
    // The messages quote paths with the platform's own separators, so the expected text is built
    // the same way.
    return (setup_ / name).make_preferred().string();
  }
  std::string Target(const std::string& name) const {
    return (target_ / name).make_preferred().string();
  }
  std::vector<std::string> TargetFiles() const {
    std::vector<std::string> files;
    // A refused installation may not have created the folder at all, and iterating over a missing
    // folder would throw. The tests for refusals read the empty list as "nothing was copied".
    if (!fs::exists(target_)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(target_)) {
      if (entry.is_regular_file()) files.push_back(fs::relative(entry, target_).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  testing::TempDir dir_;
  fs::path setup_ = dir_.path() / "setup";
  fs::path target_ = dir_.path() / "Install Here";
  TShellShortCut shortcuts_;
  testing::ScriptedDialogs dialogs_;
  RecordingInstall progress_;
};

// Runs good and bad entries in one section: a file that cannot be copied or an entry that is
// skipped brings a message, and the run goes on with the next one.
TEST_F(InstallEntriesTest, CopiesUnpacksAndReportsWhatItCannotInstall) {
  testkit::SetupSpec plan;
  plan.ux_files =
      testkit::SetupSectionSpec{{"zkvedit.exe", "a.txt,docs\\b.txt", "*Pack.dat", "missing.txt",
                                 "..\\outside.txt", "a.txt,..\\..\\escape.txt", "*pack.dat,docs"},
                                "zkvedit.exe",
                                std::nullopt,
                                8};  // one entry more than written
  plan.zkv_files = testkit::SetupSectionSpec{{"readme.txt"}, "zkvedit.exe", false, std::nullopt};
  plan.files = {{"zkvedit.exe", testkit::raw("MZ editor")},
                {"a.txt", testkit::raw("a")},
                {"outside.txt", testkit::raw("o")}};
  plan.archives = {
      {"pack.dat",
       {{"docs\\hotkeys.txt", testkit::raw("keys")}, {"sub\\deep\\c.txt", testkit::raw("c")}}}};
  testkit::write_setup_folder(setup_, plan);

  // The messages come in the order of the entries, and entries are counted from 0: missing.txt is
  // entry 3, and the empty entry 7 exists through Files=8 alone.
  dialogs_
      .ExpectMessage("Could not copy file \"" + Setup("missing.txt") + "\" to file \"" +
                     Target("missing.txt") + "\"")
      .ExpectMessage(
          "Setup.ini entry 4 of [UXFiles] (\"..\\outside.txt\") was skipped: "
          "\"..\\outside.txt\" lies outside the setup folder.")
      .ExpectMessage(
          "Setup.ini entry 5 of [UXFiles] (\"a.txt,..\\..\\escape.txt\") was skipped: "
          "\"..\\..\\escape.txt\" lies outside the install folder.")
      .ExpectMessage(
          "Setup.ini entry 6 of [UXFiles] (\"*pack.dat,docs\") was skipped: an "
          "archive is always unpacked into the install folder and takes no target.")
      .ExpectMessage("Setup.ini entry 7 of [UXFiles] (\"\") was skipped: it is empty.");
  EXPECT_EQ(Install(), Target("zkvedit.exe"));

  // a.txt appears just as docs/b.txt, its target name.
  EXPECT_EQ(TargetFiles(), (std::vector<std::string>{"docs/b.txt", "docs/hotkeys.txt",
                                                     "sub/deep/c.txt", "zkvedit.exe"}));
  EXPECT_EQ(testkit::read_file(target_ / "docs" / "b.txt"), testkit::raw("a"));
  EXPECT_FALSE(fs::exists(dir_.path() / "escape.txt"));
  // The maximum is the index of the last entry, not the count: 8 entries give 7. Skipped entries
  // are reported as started too, so 8 targets are recorded.
  EXPECT_EQ(progress_.maximum, 7);
  ASSERT_EQ(progress_.targets.size(), 8u);
  EXPECT_EQ(progress_.targets[0], Target("zkvedit.exe"));
  EXPECT_EQ(progress_.targets[1], Target("docs/b.txt"));
  // An archive has no single target file, so its entry reports the install folder.
  EXPECT_EQ(progress_.targets[2], (target_ / "").string());
  EXPECT_EQ(progress_.archive.caption, "Extracting files...");
  EXPECT_TRUE(progress_.archive.shown);
  EXPECT_EQ(progress_.archive.files.size(), 2u);
  // CreateLink is missing and reads as true; no game in the target: three shortcuts.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path() / "menu" / "ZKVEdit"),
                          fs::directory_iterator()),
            3);
}

TEST_F(InstallEntriesTest, ExistingTargetIsOverwrittenAndCreateLinkZeroMakesNoShortcut) {
  testkit::SetupSpec plan;
  plan.zkv_files = testkit::SetupSectionSpec{{"readme.txt"}, "", false, std::nullopt};
  plan.files = {{"readme.txt", testkit::raw("new readme")}};
  testkit::write_setup_folder(setup_, plan);
  testkit::write_file(target_ / "README.TXT", testkit::raw("old"));
  EXPECT_EQ(Install("ZKVFiles"), (target_ / "").string());  // an empty Run names the folder
  // The entry says readme.txt, but the file already there keeps its spelling README.TXT and gets
  // the new content; no second file appears beside it.
  EXPECT_EQ(TargetFiles(), std::vector<std::string>{"README.TXT"});
  EXPECT_EQ(testkit::read_file(target_ / "README.TXT"), testkit::raw("new readme"));
  EXPECT_FALSE(fs::exists(dir_.path() / "menu"));
}

TEST_F(InstallEntriesTest, NoEntriesIsARangeErrorBeforeAnythingIsCopied) {
  testkit::SetupSpec plan;
  // The 0 is written as the Files value, although the section does hold an entry.
  plan.ux_files = testkit::SetupSectionSpec{{"a.txt"}, "zkvedit.exe", true, 0};
  plan.files = {{"a.txt", testkit::raw("a")}};
  testkit::write_setup_folder(setup_, plan);
  EXPECT_THROW(Install("UXFiles"), RangeError);
  EXPECT_THROW(Install("ZKVFiles"), RangeError);  // no such section

  fs::remove(setup_ / "Setup.ini");
  // Without a Setup.ini the message comes first, and the count then fails with the same RangeError
  // as before.
  dialogs_.ExpectMessage("Cannot find file setup.ini");
  EXPECT_THROW(Install("UXFiles"), RangeError);
  EXPECT_TRUE(TargetFiles().empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "menu"));
}

TEST_F(InstallEntriesTest, FilesBeyondTheSectionsKeysIsRefusedBeforeAnythingIsCopied) {
  // Two entries, Files, Run and CreateLink: five keys. One entry more than
  // written still installs (see above); a count no key list can hold does not.
  testkit::SetupSpec plan;
  plan.ux_files = testkit::SetupSectionSpec{{"a.txt", "b.txt"}, "zkvedit.exe", true, 6};
  plan.files = {{"a.txt", testkit::raw("a")}, {"b.txt", testkit::raw("b")}};
  testkit::write_setup_folder(setup_, plan);
  // Caught by hand instead of with EXPECT_THROW, so that the text can be compared. Here 6 exceeds
  // 5 keys; the Files=8 of the first install test passes because its section holds nine: seven
  // entries, Files and Run.
  try {
    Install();
    ADD_FAILURE() << "installed";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(),
                 "Setup.ini gives Files=6 in [UXFiles], which is not a count of the 5 keys the "
                 "section holds. Nothing was installed.");
  }
  EXPECT_TRUE(TargetFiles().empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "menu"));
}

// A bad archive is not skipped like a bad copy entry: the error leaves InstallEntries, so a.txt,
// which comes after it, is not copied.
TEST_F(InstallEntriesTest, ArchiveThatFailsStopsTheInstallation) {
  testkit::SetupSpec plan;
  plan.ux_files = testkit::SetupSectionSpec{{"*evil.dat", "a.txt"}, "", false, std::nullopt};
  plan.files = {{"a.txt", testkit::raw("a")}};
  plan.archives = {{"evil.dat", {{"..\\..\\evil.txt", testkit::raw("evil")}}}};
  testkit::write_setup_folder(setup_, plan);
  EXPECT_THROW(Install(), ArchiveError);
  EXPECT_TRUE(TargetFiles().empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "evil.txt"));
}

TEST_F(InstallEntriesTest, InstalledProgramStartsInItsFolder) {
  testing::RecordingLauncher launcher;
  testkit::write_file(target_ / "bin" / "zkvedit", testkit::raw("#!/bin/sh\n"));
  // With an empty Run the program path is the install folder itself, and nothing is started.
  StartInstalledProgram(launcher, dialogs_, (target_ / "").string(), (target_ / "").string());
  EXPECT_TRUE(launcher.started.empty());
  StartInstalledProgram(launcher, dialogs_, Target("bin/zkvedit"), (target_ / "").string());
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0].program, Target("bin/zkvedit"));
  EXPECT_TRUE(launcher.started[0].arguments.empty());
  // The working folder is the one that holds the program, not the install folder passed in.
  EXPECT_EQ(launcher.started[0].working_folder, Target("bin/"));
}

}  // namespace
}  // namespace zkv
