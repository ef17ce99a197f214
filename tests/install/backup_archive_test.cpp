#include "install/backup_archive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "recording_progress.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/backup_archive.h"
#include "testkit/files.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;
using testkit::Bytes;
using testkit::PackedFile;

// Every file below `root`, relative with "/" separators, and its bytes.
std::vector<std::pair<std::string, Bytes>> Tree(const fs::path& root) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files.emplace_back(fs::relative(entry.path(), root).generic_string(),
                         testkit::read_file(entry.path()));
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

class BackupArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(source_);
    fs::create_directories(target_);
  }
  void TearDown() override { zkv::testing::FailWriteAfter(0); }

  void Put(const std::string& name, const Bytes& data) {
    testkit::write_file(testkit::game_path(source_, name), data);
  }
  std::string Archive() const { return dir_ / "backup.dat"; }
  void WriteArchive(const std::vector<PackedFile>& files) {
    testkit::write_file(Archive(), testkit::build_backup_archive(files));
  }
  void Write(const std::vector<std::string>& names) {
    WriteBackupArchive(progress_, names, Archive(), source_.string() + "/", true,
                       "Backing up files...", dialogs_);
  }
  RestoreResult Restore() {
    return RestoreBackupArchive(progress_, Archive(), target_.string() + "/", true,
                                "Restoring files...", dialogs_);
  }

  testing::TempDir dir_;
  fs::path source_ = dir_.path() / "source";
  fs::path target_ = dir_.path() / "target";
  testing::ScriptedDialogs dialogs_;
  testing::RecordingProgress progress_;
};

TEST_F(BackupArchiveTest, BackupThenRestoreReproducesEveryFile) {
  // Sizes around the block of 4097 bytes: none, one byte, a block less one,
  // exactly three blocks, and a block and a bit.
  const std::vector<std::pair<std::string, std::size_t>> files = {
      {"uxinfo.dat", 700},           {"ships\\Kestrel.iff", 4096},
      {"ships\\empty.iff", 0},       {"game\\bullet.iff", 3 * 4097},
      {"language\\spacefli.eng", 1}, {"data.tre", 5000},
  };
  std::vector<std::string> names;
  std::int64_t total = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    Put(files[i].first, testkit::pattern_bytes(files[i].second, static_cast<std::uint8_t>(i)));
    names.push_back(files[i].first);
    total += static_cast<std::int64_t>(files[i].second);
  }
  Write(names);
  EXPECT_EQ(progress_.caption, "Backing up files...");
  EXPECT_TRUE(progress_.shown);
  EXPECT_EQ(progress_.maximum, 5);
  EXPECT_EQ(progress_.positions, (std::vector<std::int32_t>{0, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(progress_.files[1], "ships\\kestrel.iff, 4096 bytes");
  EXPECT_EQ(progress_.bytes, 8 + 6 * 68 + total);
  EXPECT_EQ(progress_.finished, 1);

  // The archive holds the names as given and exactly the files' bytes.
  const auto records = testkit::read_backup_archive(testkit::read_file(Archive()));
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ((*records)[i].name, files[i].first);
    EXPECT_EQ((*records)[i].data, testkit::read_file(testkit::game_path(source_, files[i].first)));
  }
  EXPECT_EQ(fs::file_size(Archive()), static_cast<std::uintmax_t>(8 + 6 * 68 + total));

  testing::RecordingProgress restore;
  EXPECT_EQ(RestoreBackupArchive(restore, Archive(), target_.string() + "/", false,
                                 "Restoring files...", dialogs_),
            RestoreResult::kRestored);
  EXPECT_EQ(Tree(target_), Tree(source_));  // the missing folders were created
  EXPECT_EQ(restore.maximum, 6);
  EXPECT_FALSE(restore.shown);
  EXPECT_EQ(restore.bytes, total);  // the restore counts data bytes only
  EXPECT_EQ(restore.finished, 1);
  // Every byte went through blocks of 4097 bytes, the last one of a file shorter.
  const std::vector<std::vector<std::int64_t>> blocks = {{700}, {4096},     {}, {4097, 4097, 4097},
                                                         {1},   {4097, 903}};
  EXPECT_EQ(restore.BlockSizes(0, 0), blocks);
  EXPECT_EQ(progress_.BlockSizes(8, 68), blocks);
}

TEST_F(BackupArchiveTest, RestoreFindsExistingFilesRegardlessOfCase) {
  testkit::write_file(target_ / "Ships" / "Kestrel.IFF", testkit::raw("old"));
  WriteArchive({{"ships\\kestrel.iff", testkit::raw("new bytes")}});
  EXPECT_EQ(Restore(), RestoreResult::kRestored);
  EXPECT_EQ(Tree(target_), (std::vector<std::pair<std::string, Bytes>>{
                               {"Ships/Kestrel.IFF", testkit::raw("new bytes")}}));
}

TEST_F(BackupArchiveTest, ArchiveOfAnotherFormatIsRejectedAndNothingIsWritten) {
  Bytes good = testkit::build_backup_archive({{"a.txt", testkit::raw("a")}});
  Bytes wrong_mark = good;
  testkit::set_le32(wrong_mark, 0, 17101);
  Bytes big_endian_mark = good;
  testkit::set_be32(big_endian_mark, 0, 17100);
  const Bytes cases[] = {{}, testkit::truncated(good, 7), wrong_mark, big_endian_mark};
  for (const Bytes& archive : cases) {
    testkit::write_file(Archive(), archive);
    dialogs_.ExpectMessage("Wrong format or version!");
    EXPECT_EQ(Restore(), RestoreResult::kRejected);
    EXPECT_TRUE(fs::is_empty(target_));
  }
}

TEST_F(BackupArchiveTest, NamesOutsideTheTargetAreRefused) {
  std::vector<const char*> names = {
      "..\\evil.txt",        "ships\\..\\..\\evil.txt", "\\evil.txt", "/evil.txt", "C:\\evil.txt",
      "C:evil.txt",          "\\\\srv\\evil",           "ships\\",    "",          ".",
      "ships/../../evil.txt"};
#ifndef _WIN32  // a symbolic link needs privileges on Windows
  fs::create_directories(dir_.path() / "elsewhere");
  fs::create_symlink(dir_.path() / "elsewhere", target_ / "link");
  names.push_back("link\\evil.txt");
#endif
  for (const char* name : names) {
    WriteArchive({{"good.txt", testkit::raw("good")}, {name, testkit::raw("evil")}});
    try {
      Restore();
      ADD_FAILURE() << "accepted: " << name;
    } catch (const ArchiveError& e) {
      EXPECT_NE(std::string(e.what()).find("which would lie outside the folder"), std::string::npos)
          << e.what();
    }
    // The record before it was restored; nothing of the refused one was written anywhere.
    EXPECT_EQ(testkit::read_file(target_ / "good.txt"), testkit::raw("good"));
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      EXPECT_NE(entry.path().filename(), "evil.txt") << name;
      EXPECT_NE(entry.path().filename(), "evil") << name;
    }
    EXPECT_FALSE(fs::exists(target_ / "ships")) << name;
  }
}

TEST_F(BackupArchiveTest, RecordCountOutsideTheBarsRangeIsARangeError) {
  for (const std::int32_t count : {65536, -1}) {
    Bytes archive = testkit::build_backup_archive({{"a.txt", testkit::raw("a")}});
    testkit::set_le32(archive, 4, static_cast<std::uint32_t>(count));
    testkit::write_file(Archive(), archive);
    EXPECT_THROW(Restore(), RangeError) << count;
    EXPECT_TRUE(fs::is_empty(target_));
  }
}

TEST_F(BackupArchiveTest, ArchiveEndingInsideARecordWritesNothingItDidNotRead) {
  const Bytes full =
      testkit::build_backup_archive({{"first.txt", testkit::raw("first")},
                                     {"docs\\second.txt", testkit::pattern_bytes(9000, 3)}});
  const std::size_t second = 8 + 68 + 5;  // where the second record starts
  struct Case {
    std::size_t size;
    const char* message;
  };
  const Case cases[] = {
      {second + 30, "ends inside the head of record 2 of 2"},
      {second + 68, "ends inside the file \"docs\\second.txt\" (9000 bytes announced, 0 there)"},
      {second + 68 + 8999,
       "ends inside the file \"docs\\second.txt\" (9000 bytes announced, 8999 there)"},
  };
  for (const Case& c : cases) {
    testkit::write_file(target_ / "docs" / "second.txt", testkit::raw("before"));
    testkit::write_file(Archive(), testkit::truncated(full, c.size));
    try {
      Restore();
      ADD_FAILURE() << "no error at size " << c.size;
    } catch (const ArchiveError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(testkit::read_file(target_ / "first.txt"), testkit::raw("first"));
    EXPECT_EQ(testkit::read_file(target_ / "docs" / "second.txt"), testkit::raw("before"));
    EXPECT_EQ(Tree(target_).size(), 2u);  // no temporary file stays behind
  }

  Bytes negative = full;
  testkit::set_le32(negative, second + 64, static_cast<std::uint32_t>(-5));
  testkit::write_file(Archive(), negative);
  EXPECT_THROW(Restore(), ArchiveError);
}

TEST_F(BackupArchiveTest, FailedWritesLeaveTheOldFiles) {
  // A restore that fails while writing keeps the file it was replacing.
  testkit::write_file(target_ / "big.bin", testkit::raw("old contents"));
  WriteArchive({{"big.bin", testkit::pattern_bytes(20000, 9)}});
  zkv::testing::FailWriteAfter(3);
  EXPECT_THROW(Restore(), IoError);
  EXPECT_EQ(
      Tree(target_),
      (std::vector<std::pair<std::string, Bytes>>{{"big.bin", testkit::raw("old contents")}}));

  // So does a backup: the previous archive stays as it was.
  zkv::testing::FailWriteAfter(0);
  const Bytes previous = testkit::read_file(Archive());
  Put("a.bin", testkit::pattern_bytes(10000, 1));
  zkv::testing::FailWriteAfter(4);
  EXPECT_THROW(Write({"a.bin"}), IoError);
  EXPECT_EQ(testkit::read_file(Archive()), previous);
  EXPECT_EQ(progress_.finished, 2);  // the window closed after both failures
}

TEST_F(BackupArchiveTest, MissingSourceStopsTheBackupWithItsError) {
  Put("a.bin", testkit::raw("a"));
  try {
    Write({"a.bin", "ships\\gone.iff"});
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kIoFileNotFound);
    EXPECT_STREQ(e.what(), "File not found");
  }
  EXPECT_FALSE(fs::exists(Archive()));
}

TEST_F(BackupArchiveTest, NamesLongerThan63CharactersAreLeftOutWithAMessage) {
  const std::string longest(63, 'n');
  const std::string too_long = "ships\\" + std::string(58, 'x');  // 64 characters
  Put(longest, testkit::raw("fits"));
  Put(too_long, testkit::raw("does not fit"));
  Put("b.txt", testkit::raw("b"));
  dialogs_.ExpectMessage(
      "These files were left out of the backup because their names are longer than 63 "
      "characters:\n" +
      too_long);
  Write({longest, too_long, "b.txt"});
  const auto records = testkit::read_backup_archive(testkit::read_file(Archive()));
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0].name, longest);
  EXPECT_EQ((*records)[1].name, "b.txt");
}

TEST_F(BackupArchiveTest, EmptyListIsARangeErrorAndWritesNoArchive) {
  EXPECT_THROW(Write({}), RangeError);
  EXPECT_FALSE(fs::exists(Archive()));
}

}  // namespace
}  // namespace zkv
