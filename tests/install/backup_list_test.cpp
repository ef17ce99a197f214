/*
 * Checks the question about adding data.tre to a backup and the file list that BackupFileList
 * collects from a game folder. SetUp fills a folder with wanted and unwanted files, and one test
 * runs three cases over it in turn, with the answers scripted through ScriptedDialogs. The
 * expected lists fix order and spelling as well as content.
 */
#include "install/backup_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/files.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;

// The remainder is dropped: 5'000'000 / 1'024'000 is 4.88 and gives 4, one byte less than a unit
// gives 0, and 268'435'456 gives 262.
TEST(BackupQuestionTest, QuestionAboutDataTreGivesWholeMegabytesOf1024000Bytes) {
  EXPECT_EQ(IncludeDataTreQuestion(5'000'000),
            "You you want to include data.tre into the backup. This will take about 4 MB?");
  EXPECT_EQ(IncludeDataTreQuestion(1'023'999),
            "You you want to include data.tre into the backup. This will take about 0 MB?");
  EXPECT_EQ(IncludeDataTreQuestion(268'435'456),
            "You you want to include data.tre into the backup. This will take about 262 MB?");
}

class BackupListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // bullet.def, readme.txt, kestrel.bak and backup.dat itself are here to be left out of the
    // list.
    for (const char* name :
         {"uxinfo.dat", "zkvinfo.dat", "Ships/b.iff", "Ships/A.iff", "Ships/switch.dat",
          "Game/bullet.iff", "Game/bullet.def", "cockpits/kestcock.IFF", "cockpits/readme.txt",
          "language/spacefli.eng", "LANGUAGE.TRE", "mesh/kestrel.iff", "mesh/kestrel.bak",
          "pilots/pilots.iff", "backup.dat"}) {
      testkit::write_file(dir_.path() / name, testkit::raw(name));
    }
    fs::create_directories(dir_.path() / "Ships" / "sub.iff");  // a folder is no file
    testkit::write_file(dir_.path() / "Data.Tre", {});
    // Sets the size without writing any content; it is what makes the question say 4 MB.
    fs::resize_file(dir_.path() / "Data.Tre", 5'000'000);
  }

  testing::TempDir dir_;
  GameDir game_{dir_.str()};
  testing::ScriptedDialogs dialogs_;
};

TEST_F(BackupListTest, FilesInBackupOrder) {
  // Folder names come out in lower case while file names keep their own spelling, as in
  // ships\A.iff. A.iff stands before b.iff.
  const std::vector<std::string> files = {
      "uxinfo.dat",        "zkvinfo.dat",        "ships\\A.iff",           "ships\\b.iff",
      "ships\\switch.dat", "game\\bullet.iff",   "cockpits\\kestcock.IFF", "language\\spacefli.eng",
      "mesh\\kestrel.iff", "pilots\\pilots.iff",
  };
  struct Case {
    bool umbrex;
    bool yes;
    std::vector<std::string> archives;
  };
  const Case cases[] = {
      {false, true, {"Data.Tre", "language.tre"}},
      {false, false, {}},
      {true, true, {}},  // the add-on's archive is never offered
  };
  for (const Case& c : cases) {
    // Once written, umbrex.exe stays in the folder for later cases, so the case with it has to
    // come last.
    if (c.umbrex) testkit::write_file(dir_.path() / "umbrex.exe", testkit::raw("MZ"));
    if (!c.umbrex) {
      dialogs_.ExpectQuestion(
          "You you want to include data.tre into the backup. This will take about 4 MB?", c.yes);
    }
    std::vector<std::string> expected = files;
    expected.insert(expected.end(), c.archives.begin(), c.archives.end());
    EXPECT_EQ(BackupFileList(game_, dialogs_), expected);
    EXPECT_TRUE(dialogs_.Done());
  }
}

}  // namespace
}  // namespace zkv
