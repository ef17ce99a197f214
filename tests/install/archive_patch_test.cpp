#include "install/archive_patch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>

#include "gamefile/errors.h"
#include "gamefile/ini_file.h"
#include "gamefile/numbers.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/data_tre.h"
#include "testkit/files.h"

namespace zkv {
namespace {

using testkit::Bytes;

constexpr const char* kPatched = "Data.tre patched successfully.";

// How a call ended: nothing when it returned, else whether EndProgram ends at once.
std::optional<bool> Ending(const std::function<void()>& call) {
  // The three outcomes stay apart: nullopt for a normal return, true for an immediate end, false
  // for an end that leaves the event loop to quit. An exception of another type is not caught here
  // and so fails the test.
  try {
    call();
  } catch (const EndProgram& end) {
    return end.at_once();
  }
  return std::nullopt;
}

class ArchivePatchTest : public ::testing::Test {
 protected:
  // A game folder with data.tre (and the more file) and [InstallData] in uxinfo.dat.
  void WriteGame(const testkit::DataTreSpec& plan, bool archive = true) {
    WriteInstallData(testkit::install_data_sections(plan));
    if (archive) testkit::write_data_tre(dir_.path(), plan);
  }
  void WriteInstallData(const testkit::IniDocument& sections) {
    testkit::write_ini(dir_.path() / "uxinfo.dat", sections);
  }

  Bytes Tre() const { return testkit::read_file(dir_.path() / "data.tre"); }
  Bytes FileBytes(const std::string& name) const { return testkit::read_file(dir_.path() / name); }

  // Goes in through the start-up test, which patches when the byte of the last entry is not yet
  // 0x41. A few tests call PatchDataTre directly to skip that check.
  std::optional<bool> Test() {
    return Ending([&] { DataTreIsPatched(game_, info_, dialogs_); });
  }
  std::optional<bool> Uninstall() {
    return Ending([&] { UninstallDataTre(game_, dialogs_); });
  }

  // Members are initialised in the order of declaration, and the next three take their paths from
  // dir_, so it has to stay first. Both IniFile objects are made before their files exist; a read
  // has to see what the file holds at that moment.
  testing::TempDir dir_;
  GameDir game_{dir_.str()};
  IniFile info_{dir_ / "uxinfo.dat"};
  IniFile uninstall_{dir_ / "uninstall.dat"};
  testing::ScriptedDialogs dialogs_;
};

// The bytes of `before` with 0x41 at every offset.
Bytes Patched(Bytes before, const std::vector<std::uint32_t>& offsets) {
  // `before` is taken by value, so the caller's copy keeps the original bytes. The offsets must
  // lie inside it: for an archive of 10000 bytes that means leaving out 15002.
  for (std::uint32_t offset : offsets) before[offset] = kPatchedByte;
  return before;
}

TEST_F(ArchivePatchTest, PatchThenUninstallRestoresTheBytesAndLeavesTheMoreFilePatched) {
  testkit::DataTreSpec plan;
  plan.more = testkit::ExtraPatchSpec{};
  WriteGame(plan);
  const Bytes tre = Tre();
  const Bytes more = FileBytes(plan.more->file);

  dialogs_.ExpectMessage(kPatched);
  EXPECT_EQ(Test(), std::nullopt);
  EXPECT_EQ(Tre(), Patched(tre, plan.offsets));
  EXPECT_EQ(FileBytes(plan.more->file), Patched(more, plan.more->offsets));
  // For the offsets 4096, 9001 and 15002 the section holds num=3, the index keys 0 to 2 with the
  // offsets, and one key per offset with the byte found there. The default -1 is neither an offset
  // nor a byte value, so a missing key cannot pass for a record.
  EXPECT_EQ(uninstall_.ReadInteger("data", "num", -1), 3);
  for (std::size_t i = 0; i < plan.offsets.size(); ++i) {
    const std::uint32_t offset = plan.offsets[i];
    EXPECT_EQ(uninstall_.ReadInteger("data", std::to_string(i), -1), static_cast<int>(offset));
    EXPECT_EQ(uninstall_.ReadInteger("data", std::to_string(offset), -1), tre[offset]);
  }

  EXPECT_EQ(Test(), std::nullopt);  // patched now: no second patch, no message

  dialogs_.ExpectMessage("Uninstall successfull");
  EXPECT_EQ(Uninstall(), std::nullopt);
  EXPECT_EQ(Tre(), tre);
  // The records cover data.tre alone, so the uninstall has nothing to restore the second file
  // from.
  EXPECT_EQ(FileBytes(plan.more->file), Patched(more, plan.more->offsets));
  EXPECT_TRUE(testkit::read_file(dir_.path() / "uninstall.dat").size() > 0);
}

TEST_F(ArchivePatchTest, NoConfiguredPatchMeansNoTestAndNoMessage) {
  // Without a last entry there is no byte to test. Num=0 gives none, Num=3 asks for key 2 while
  // just key 0 is there, and the third document has no [InstallData].
  const testkit::IniDocument cases[] = {
      {{"InstallData", {{"Num", "0"}, {"0", "4096"}}}},
      {{"InstallData", {{"Num", "3"}, {"0", "4096"}}}},  // the last entry is missing
      {{"Info", {{"ZK", "Zelkar Umbrex"}}}},
  };
  for (const auto& sections : cases) {
    WriteInstallData(sections);
    EXPECT_EQ(Test(), std::nullopt);  // no data.tre either, and still no message
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "uninstall.dat"));
}

TEST_F(ArchivePatchTest, PatchedLastByteMeansNoPatchEvenWhenOthersAreNot) {
  testkit::DataTreSpec plan;
  WriteGame(plan);
  Bytes tre = Tre();
  // The byte at the last offset decides for the whole archive. With 15002 set to 0x41 it counts as
  // patched, and 4096 and 9001 stay as they are.
  tre[plan.offsets.back()] = kPatchedByte;
  testkit::write_file(dir_.path() / "data.tre", tre);
  EXPECT_EQ(Test(), std::nullopt);
  EXPECT_EQ(Tre(), tre);
}

TEST_F(ArchivePatchTest, ShortArchiveStopsWithReadBeyondEndAndNeverGrows) {
  testkit::DataTreSpec plan;
  plan.size = 10000;  // the offsets are 4096, 9001 and 15002
  WriteGame(plan);
  const Bytes tre = Tre();
  dialogs_.ExpectMessage(IoError::SystemDescription(kIoReadBeyondEnd))
      .ExpectMessage("Install failed: Read beyond end of file\n" + dir_ / "data.tre");
  EXPECT_EQ(Test(), true);
  EXPECT_EQ(Tre(), Patched(tre, {4096, 9001}));
  // The bytes patched before the failure are recorded.
  EXPECT_EQ(uninstall_.ReadInteger("data", "9001", -1), tre[9001]);
  EXPECT_FALSE(uninstall_.ValueExists("data", "15002"));
}

TEST_F(ArchivePatchTest, MissingMoreFileIsReportedAfterDataTreWasPatched) {
  testkit::DataTreSpec plan;
  plan.more = testkit::ExtraPatchSpec{};
  WriteGame(plan);
  std::filesystem::remove(dir_.path() / plan.more->file);
  const Bytes tre = Tre();
  dialogs_
      .ExpectMessage("File \"" + dir_ / plan.more->file +
                     " could not be found! Cannot patch this file.")
      .ExpectMessage(IoError::SystemDescription(kIoFileNotFound))
      .ExpectMessage("Install failed: File not found\n" + dir_ / plan.more->file);
  EXPECT_EQ(Ending([&] { PatchDataTre(game_, info_, dialogs_); }), true);
  EXPECT_EQ(Tre(), Patched(tre, plan.offsets));
  EXPECT_EQ(uninstall_.ReadInteger("data", "15002", -1), tre[15002]);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / plan.more->file));
}

TEST_F(ArchivePatchTest, ShortMoreFileIsNeverGrown) {
  testkit::DataTreSpec plan;
  plan.more = testkit::ExtraPatchSpec{};
  plan.more->size = 3000;  // its offsets are 1500 and 4500
  WriteGame(plan);
  const Bytes more = FileBytes(plan.more->file);
  dialogs_.ExpectMessage(IoError::SystemDescription(kIoReadBeyondEnd))
      .ExpectMessage("Install failed: Read beyond end of file\n" + dir_ / plan.more->file);
  EXPECT_EQ(Test(), true);
  EXPECT_EQ(FileBytes(plan.more->file), Patched(more, {1500}));
}

TEST_F(ArchivePatchTest, ZeroEntryFailsWithUnknownErrorAfterPatchingTheOthers) {
  testkit::write_data_tre(dir_.path(), {});
  // A zero offset fails for its entry alone: the loop goes on, patches 4096 and 15002 (0x3A9A,
  // read as hexadecimal), and the error comes at the end. It does not bring the refusal for
  // offsets below the number of entries, although 0 is below 3.
  WriteInstallData({{"InstallData", {{"Num", "3"}, {"0", "4096"}, {"1", "0"}, {"2", "0x3A9A"}}}});
  const Bytes tre = Tre();
  dialogs_.ExpectMessage("Install failed: Unknown Error");
  EXPECT_EQ(Test(), true);
  EXPECT_EQ(Tre(), Patched(tre, {4096, 0x3A9A}));
  EXPECT_EQ(uninstall_.ReadInteger("data", "1", -1), 0);
}

TEST_F(ArchivePatchTest, ReadOnlyArchive) {
  testkit::DataTreSpec plan;
  WriteGame(plan);
  const Bytes tre = Tre();
  ::chmod((dir_ / "data.tre").c_str(), 0444);
  dialogs_.ExpectMessage(IoError::SystemDescription(kIoAccessDenied))
      .ExpectMessage("Install failed: File access denied\n" + dir_ / "data.tre");
  EXPECT_EQ(Test(), true);
  EXPECT_EQ(Tre(), tre);

  // Once patched, a read-only archive passes the start-up test, which only reads.
  ::chmod((dir_ / "data.tre").c_str(), 0644);
  testkit::write_file(dir_.path() / "data.tre", Patched(tre, plan.offsets));
  ::chmod((dir_ / "data.tre").c_str(), 0444);
  EXPECT_EQ(Test(), std::nullopt);
}

TEST_F(ArchivePatchTest, OffsetBelowTheNumberOfEntriesIsRefusedBeforeAnyPatch) {
  // Offset 2 would be recorded under the key "2", which is also the index key of entry 2.
  testkit::write_data_tre(dir_.path(), {});
  // Entry 2 would need key 2 for its offset 15002 while offset 2 needs it for the byte. An offset
  // of 3 or more cannot meet an index key, as those run from 0 to 2 here.
  WriteInstallData({{"InstallData", {{"Num", "3"}, {"0", "4096"}, {"1", "2"}, {"2", "15002"}}}});
  const Bytes tre = Tre();
  dialogs_.ExpectMessage(
      "Install failed: the patch offset 2 of entry 1 in [InstallData] is smaller than the number "
      "of entries (3), so uninstall.dat could not record the byte found there. Nothing was "
      "patched.");
  EXPECT_EQ(Test(), true);
  EXPECT_EQ(Tre(), tre);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "uninstall.dat"));
}

TEST_F(ArchivePatchTest, RepeatedOffsetKeepsTheByteFromBeforeThePatch) {
  testkit::write_data_tre(dir_.path(), {});
  // Entry 2 finds the 0x41 that entry 0 has just written at 4096. If it recorded that, the
  // uninstall would put back 0x41 and the original byte would be lost.
  WriteInstallData({{"InstallData", {{"Num", "3"}, {"0", "4096"}, {"1", "9001"}, {"2", "4096"}}}});
  const Bytes tre = Tre();
  dialogs_.ExpectMessage(kPatched).ExpectMessage("Uninstall successfull");
  EXPECT_EQ(Test(), std::nullopt);
  EXPECT_EQ(uninstall_.ReadInteger("data", "4096", -1), tre[4096]);
  EXPECT_EQ(Uninstall(), std::nullopt);
  EXPECT_EQ(Tre(), tre);
}

TEST_F(ArchivePatchTest, ARepeatedFailingPatchKeepsTheRecordedOriginals) {
  // data.tre ends before the last offset: every start patches the first two
  // bytes again and fails at the third.
  testkit::DataTreSpec plan;
  plan.size = 10000;
  WriteGame(plan);
  const Bytes tre = Tre();
  for (int run = 0; run < 2; ++run) {
    dialogs_.ExpectMessage(IoError::SystemDescription(kIoReadBeyondEnd))
        .ExpectMessage("Install failed: Read beyond end of file\n" + dir_ / "data.tre");
    EXPECT_EQ(Test(), true) << run;
    EXPECT_EQ(uninstall_.ReadInteger("data", "4096", -1), tre[4096]) << run;
    EXPECT_EQ(uninstall_.ReadInteger("data", "9001", -1), tre[9001]) << run;
  }
  // The uninstall puts the original bytes back; the entry that was never
  // recorded is the failure it reports.
  dialogs_.ExpectMessage("Uninstall failed: Unknown Error");
  EXPECT_EQ(Uninstall(), true);
  EXPECT_EQ(Tre(), tre);
}

TEST_F(ArchivePatchTest, ARecordIsKeptOnlyWhileItsByteIsPatched) {
  struct Case {
    bool patched;                       // the byte at 4096 is 0x41 before the run
    std::optional<std::string> record;  // uninstall.dat's record of 4096 before the run
    int expected;                       // -1: the byte found there
  };
  const Case cases[] = {
      {true, "17", 17},                    // an earlier run's original
      {true, std::nullopt, kPatchedByte},  // the original byte was an "A"
      {false, "17", -1},  // the archive was restored by other means: recorded afresh
      {false, std::nullopt, -1},
  };
  for (const Case& c : cases) {
    testkit::DataTreSpec plan;
    WriteGame(plan);
    Bytes tre = Tre();
    // The byte at 15002 stays unpatched in each case, so the start-up test goes on to patch even
    // when 4096 already holds 0x41.
    if (c.patched) tre[4096] = kPatchedByte;
    testkit::write_file(dir_.path() / "data.tre", tre);
    std::filesystem::remove(dir_.path() / "uninstall.dat");
    if (c.record)
      testkit::write_ini(dir_.path() / "uninstall.dat", {{"data", {{"4096", *c.record}}}});
    dialogs_.ExpectMessage(kPatched);
    EXPECT_EQ(Test(), std::nullopt);
    EXPECT_EQ(uninstall_.ReadInteger("data", "4096", -1), c.expected < 0 ? tre[4096] : c.expected)
        << c.patched << " " << c.record.value_or("none");
    EXPECT_EQ(uninstall_.ReadInteger("data", "9001", -1), tre[9001]);
  }
}

TEST_F(ArchivePatchTest, ACountBeyondTheSectionsKeysIsRefusedBeforeAnyWrite) {
  struct Case {
    const char* section;  // where the bad count stands
    const char* num;
    int keys;  // the section's keys, with the entry added below
  };
  const Case cases[] = {
      {"InstallData", "2147483647", 6}, {"InstallData", "-5", 6},
      {"InstallData", "0x80000000", 6}, {"InstallData", "7", 6},
      {"VoicePatch", "2147483647", 5},  {"VoicePatch", "-1", 5},
  };
  for (const Case& c : cases) {
    testkit::DataTreSpec plan;
    plan.more = testkit::ExtraPatchSpec{};
    testkit::IniDocument sections = testkit::install_data_sections(plan);
    for (testkit::IniSection& section : sections) {
      if (section.name != c.section) continue;
      section.entries[0].second = c.num;
      // The last entry the count names exists, so the start-up test reaches the patch.
      section.entries.emplace_back(std::to_string(std::int64_t{IniInteger(c.num, 0)} - 1), "4096");
    }
    WriteInstallData(sections);
    testkit::write_data_tre(dir_.path(), plan);
    const Bytes tre = Tre();
    const Bytes more = FileBytes(plan.more->file);
    dialogs_.ExpectMessage(std::string("Install failed: Num in [") + c.section + "] is " +
                           std::to_string(IniInteger(c.num, 0)) + ", which is not a count of the " +
                           std::to_string(c.keys) +
                           " keys the section holds. Nothing was patched.");
    EXPECT_EQ(Ending([&] { PatchDataTre(game_, info_, dialogs_); }), true) << c.num;
    EXPECT_EQ(Tre(), tre) << c.num;
    EXPECT_EQ(FileBytes(plan.more->file), more) << c.num;
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "uninstall.dat")) << c.num;
  }
}

TEST_F(ArchivePatchTest, AMoreFileOutsideTheGameFolderIsRefusedAndNothingIsPatched) {
  testing::TempDir root;
  const std::filesystem::path game_dir = root.path() / "game";
  std::filesystem::create_directories(game_dir / "sub");
  testkit::write_file(root.path() / "outside.bin", testkit::build_archive_file(6000));
  std::filesystem::create_directories(root.path() / "elsewhere");
  testkit::write_file(root.path() / "elsewhere" / "voices.tre", testkit::build_archive_file(6000));
  const GameDir game(game_dir.string());
  const IniFile info((game_dir / "uxinfo.dat").string());
  // Ways out of the folder: parent steps with either separator, also after entering an existing
  // subfolder, an absolute path, a path from the root, and a drive with and without a backslash
  // after it.
  std::vector<std::string> files = {"..\\outside.bin", "sub\\..\\..\\outside.bin",
                                    "../outside.bin",  (root.path() / "outside.bin").string(),
                                    "\\outside.bin",   "C:\\outside.bin",
                                    "C:outside.bin"};
#ifndef _WIN32  // a symbolic link needs privileges on Windows
  // Both names stay inside the game folder as text; it takes resolving the links to see that they
  // lead out of it.
  std::filesystem::create_symlink(root.path() / "elsewhere", game_dir / "link");
  std::filesystem::create_symlink(root.path() / "outside.bin", game_dir / "linked.tre");
  files.push_back("link\\voices.tre");
  files.push_back("linked.tre");
#endif
  for (const std::string& file : files) {
    testkit::DataTreSpec plan;
    plan.more = testkit::ExtraPatchSpec{};
    plan.more->file = file;
    testkit::write_ini(game_dir / "uxinfo.dat", testkit::install_data_sections(plan));
    testkit::write_file(game_dir / "data.tre", testkit::build_archive_file(plan.size));
    dialogs_.ExpectMessage("Install failed: the file \"" + file + "\" named in [VoicePatch] lies " +
                           "outside the game folder " + game.str() + ". Nothing was patched.");
    EXPECT_EQ(Ending([&] { DataTreIsPatched(game, info, dialogs_); }), true) << file;
    EXPECT_EQ(testkit::read_file(game_dir / "data.tre"), testkit::build_archive_file(plan.size));
    EXPECT_EQ(testkit::read_file(root.path() / "outside.bin"), testkit::build_archive_file(6000));
    EXPECT_EQ(testkit::read_file(root.path() / "elsewhere" / "voices.tre"),
              testkit::build_archive_file(6000));
    EXPECT_FALSE(std::filesystem::exists(game_dir / "uninstall.dat")) << file;
  }
  // A file in a subfolder of the game folder is patched.
  testkit::DataTreSpec plan;
  plan.more = testkit::ExtraPatchSpec{};
  // The name differs from the folder sub in case and uses a backslash, and must still reach
  // sub/voices.tre. data.tre is the unpatched one from the last round of the loop, and 1500 and
  // 4500 lie inside the 6000 bytes.
  plan.more->file = "Sub\\voices.tre";
  testkit::write_ini(game_dir / "uxinfo.dat", testkit::install_data_sections(plan));
  testkit::write_file(game_dir / "sub" / "voices.tre", testkit::build_archive_file(6000));
  dialogs_.ExpectMessage(kPatched);
  EXPECT_EQ(Ending([&] { DataTreIsPatched(game, info, dialogs_); }), std::nullopt);
  EXPECT_EQ(testkit::read_file(game_dir / "sub" / "voices.tre"),
            Patched(testkit::build_archive_file(6000), plan.more->offsets));
}

TEST_F(ArchivePatchTest, UninstallCountThatCountsNoRecordsWritesNothing) {
  // Two index keys and two records: four keys besides num.
  for (const char* num : {"-5", "0x80000000", "2147483647", "5"}) {
    testkit::write_data_tre(dir_.path(), {});
    Bytes tre = Tre();
    tre[4096] = kPatchedByte;
    tre[9001] = kPatchedByte;
    testkit::write_file(dir_.path() / "data.tre", tre);
    testkit::write_ini(
        dir_.path() / "uninstall.dat",
        {{"data", {{"num", num}, {"0", "4096"}, {"1", "9001"}, {"4096", "7"}, {"9001", "8"}}}});
    dialogs_
        .ExpectMessage(
            "uninstall.dat gives num=" + std::to_string(IniInteger(num, 0)) +
            ", which is not a count of the 4 keys of its records. Nothing of data.tre was "
            "changed.")
        .ExpectMessage("Uninstall failed: Invalid uninstall data");
    EXPECT_EQ(Uninstall(), true) << num;
    EXPECT_EQ(Tre(), tre) << num;
  }
}

TEST_F(ArchivePatchTest, MissingArchive) {
  testkit::DataTreSpec plan;
  WriteGame(plan, /*archive=*/false);
  const std::string tre = dir_ / "data.tre";
  const std::string consult =
      "Couldn't find file " + tre + "\n\rPlease consult readme.txt on how to install ZKVEdit";
  // One missing file, three calls, three messages in this order: the start-up test has its own
  // text, the patch and the uninstall share one.
  dialogs_
      .ExpectMessage(tre +
                     " not found. You have to install ZKVEdit into the folder where ZKV is "
                     "installed!")
      .ExpectMessage(consult)
      .ExpectMessage(consult);
  EXPECT_EQ(Test(), false);  // start-up is skipped and the event loop quits
  EXPECT_EQ(Ending([&] { PatchDataTre(game_, info_, dialogs_); }), true);
  EXPECT_EQ(Uninstall(), true);
}

TEST_F(ArchivePatchTest, UninstallWithoutUninstallData) {
  testkit::write_data_tre(dir_.path(), {});
  dialogs_.ExpectMessage("Sorry, cannot uninstall.")
      .ExpectMessage("Uninstall failed: No uninstall data");
  EXPECT_EQ(Uninstall(), true);
}

TEST_F(ArchivePatchTest, UninstallNeverWritesARecordedValueThatIsNoByte) {
  struct Case {
    const char* value;  // nullptr: no value at all
    const char* shown;
  };
  const Case cases[] = {
      {"300", "\"300\""}, {"-1", "\"-1\""}, {"A", "\"A\""}, {nullptr, "no value"}};
  for (const Case& c : cases) {
    testkit::write_data_tre(dir_.path(), {});
    const Bytes tre = Tre();
    // The count of 2 passes the check of the count, so the call gets to the values. 9001 has a
    // proper record; 4096 gets a bad one or none.
    testkit::IniEntries data = {{"num", "2"}, {"0", "4096"}, {"1", "9001"}, {"9001", "65"}};
    if (c.value) data.emplace_back("4096", c.value);
    testkit::write_ini(dir_.path() / "uninstall.dat", {{"data", data}});
    dialogs_
        .ExpectMessage(std::string("uninstall.dat holds ") + c.shown +
                       " for offset 4096 instead of a byte value from 0 to 255. That byte of "
                       "data.tre was left as it is.")
        .ExpectMessage("Uninstall failed: Invalid uninstall data");
    EXPECT_EQ(Uninstall(), true) << c.shown;
    // One bad value does not stop the other entry: 4096 keeps its byte, 9001 becomes 65, and the
    // call still ends with a failure.
    Bytes expected = tre;
    expected[9001] = 65;  // the valid entry is still put back
    EXPECT_EQ(Tre(), expected) << c.shown;
  }
}

}  // namespace
}  // namespace zkv
