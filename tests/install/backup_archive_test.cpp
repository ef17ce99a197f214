/*
 * Exercises writing, reading and restoring a backup archive on real files in a temporary folder.
 * Names listed under the source folder go into backup.dat, which is then either restored into the
 * target folder or compared byte for byte with an archive the test kit builds independently. Many
 * tests patch or cut the archive bytes, relying on its layout: an 8-byte head with a mark and a
 * record count, then for each file a 68-byte record head followed by its data. Failures are
 * injected through switches that outlast a single call, so a test that arms one has to clear it
 * before its next step. The recorded progress and the scripted dialogs show what the user would
 * have seen.
 */
#include "install/backup_archive.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "gamefile/errors.h"
#include "gamefile/fault_injection.h"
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
  // Directory iteration has no specified order, so sorting is what lets two trees, or a tree and a
  // literal list, be compared with ==.
  std::sort(files.begin(), files.end());
  return files;
}

// The leading :: picks GoogleTest's namespace, because inside zkv a plain testing:: means
// zkv::testing. The archive lies beside the source and target folders, not in them, so Tree() of
// either never includes it.
class BackupArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(source_);
    fs::create_directories(target_);
  }
  // An injected failure that stayed armed would hit the file operations of whichever test runs
  // next.
  void TearDown() override { zkv::testing::FailAfter(0); }

  void Put(const std::string& name, const Bytes& data) {
    testkit::write_file(testkit::game_path(source_, name), data);
  }
  std::string Archive() const { return dir_ / "backup.dat"; }
  void WriteArchive(const std::vector<PackedFile>& files) {
    testkit::write_file(Archive(), testkit::build_backup_archive(files));
  }
  // The names are relative to the source folder, and the folder is passed with its trailing slash.
  // The true makes the progress window show; a restore given false leaves it hidden.
  void Write(const std::vector<std::string>& names) {
    WriteBackupArchive(progress_, names, Archive(), source_.string() + "/", true,
                       "Backing up files...", dialogs_);
  }
  RestoreResult Restore() {
    return RestoreBackupArchive(progress_, Archive(), target_.string() + "/", true,
                                "Restoring files...", dialogs_);
  }

  // dir_ has to stay the first of these members: they are initialised in the order of declaration,
  // and source_ and target_ are computed from it.
  testing::TempDir dir_;
  fs::path source_ = dir_.path() / "source";
  fs::path target_ = dir_.path() / "target";
  testing::ScriptedDialogs dialogs_;
  testing::RecordingProgress progress_;
};

TEST_F(BackupArchiveTest, BackupThenRestoreReproducesEveryFile) {
  // Sizes around the copy step of 4096 bytes set here: none, one byte, exactly
  // a step, three steps and a bit, and a step and a bit. The first file's size
  // puts the data of the second on a page boundary of the archive, where the
  // kernel copies it both ways.
  zkv::testing::SetCopyStep(4096);
  const auto page = static_cast<std::size_t>(CopyPageSize());
  // The first data starts at 8 + 68 = 76. With page - 144 bytes it ends at page - 68, the second
  // record head fills those last 68 bytes, and Kestrel.iff's data starts exactly at the page
  // boundary. Changing the first size or the order of the first two files loses that alignment.
  const std::vector<std::pair<std::string, std::size_t>> files = {
      {"uxinfo.dat", page - 8 - 2 * 68}, {"ships\\Kestrel.iff", 4096},  {"ships\\empty.iff", 0},
      {"game\\bullet.iff", 3 * 4097},    {"language\\spacefli.eng", 1}, {"data.tre", 5000},
  };
  std::vector<std::string> names;
  std::int64_t total = 0;
  // The counts grow step by step.
  std::vector<std::vector<std::int64_t>> steps;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto size = static_cast<std::int64_t>(files[i].second);
    Put(files[i].first, testkit::pattern_bytes(files[i].second, static_cast<std::uint8_t>(i)));
    names.push_back(files[i].first);
    total += size;
    // The parentheses matter: they give size / 4096 entries of the value 4096, where braces would
    // give a list of two numbers. The 12291 bytes of bullet.iff become 4096, 4096, 4096, 3; the
    // 5000 of data.tre become 4096, 904; the empty file gets an empty list.
    steps.emplace_back(size / 4096, 4096);
    if (size % 4096 != 0) steps.back().push_back(size % 4096);
  }
  const std::int64_t archive_size = 8 + 6 * 68 + total;

  // The kernel's copy and the buffer give the same archive and the same files.
  for (const bool in_kernel : {true, false}) {
    zkv::testing::UseInKernelCopy(in_kernel);
    // Each round starts without a target folder, so files left by the first round can't make the
    // second one pass and the restore has to create the folders itself.
    fs::remove_all(target_);
    const std::int64_t by_kernel = zkv::testing::BytesCopiedByKernel();
    Write(names);
    // Only Kestrel.iff, with its 4096 page-aligned bytes, is expected to go through the kernel,
    // and only where such a copy exists. The counter keeps running across calls, hence the
    // difference from the value taken before.
    const std::int64_t kernel_bytes = in_kernel && kKernelCopyExists ? 4096 : 0;
    EXPECT_EQ(zkv::testing::BytesCopiedByKernel() - by_kernel, kernel_bytes);
    EXPECT_EQ(progress_.caption, "Backing up files...");
    EXPECT_TRUE(progress_.shown);
    EXPECT_EQ(progress_.total, archive_size);  // the backup counts the archive's bytes
    // The progress text shows the name in lower case with the platform's separator, unlike the
    // archive, which keeps the given spelling.
    EXPECT_EQ(progress_.files[1],
              (fs::path("ships") / "kestrel.iff").make_preferred().string() + ", 4,096 bytes");
    EXPECT_EQ(progress_.bytes, archive_size);
    // The backup's progress also counts the 8-byte archive head and the 68-byte record heads, so
    // their sizes are passed here to get at the data steps alone. The restore counts no heads and
    // passes 0, 0.
    EXPECT_EQ(progress_.BlockSizes(8, 68), steps);

    // The archive holds the names as given and exactly the files' bytes.
    const auto records = testkit::read_backup_archive(testkit::read_file(Archive()));
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ((*records)[i].name, files[i].first);
      EXPECT_EQ((*records)[i].data,
                testkit::read_file(testkit::game_path(source_, files[i].first)));
    }
    EXPECT_EQ(fs::file_size(Archive()), static_cast<std::uintmax_t>(archive_size));

    // The restore gets a recorder of its own, so progress_ counts backups only and ends with
    // finished at 2, one for each round.
    testing::RecordingProgress restore;
    const std::int64_t restored_by_kernel = zkv::testing::BytesCopiedByKernel();
    EXPECT_EQ(RestoreBackupArchive(restore, Archive(), target_.string() + "/", false,
                                   "Restoring files...", dialogs_),
              RestoreResult::kRestored);
    EXPECT_EQ(zkv::testing::BytesCopiedByKernel() - restored_by_kernel, kernel_bytes);
    EXPECT_EQ(Tree(target_), Tree(source_));  // the missing folders were created
    EXPECT_FALSE(restore.shown);
    EXPECT_EQ(restore.total, total);  // the restore counts data bytes only
    EXPECT_EQ(restore.bytes, total);
    EXPECT_EQ(restore.BlockSizes(0, 0), steps);
    EXPECT_EQ(restore.finished, 1);
  }
  // The fixture's TearDown resets neither of these two switches, so the test puts both back
  // itself.
  zkv::testing::UseInKernelCopy(true);
  zkv::testing::SetCopyStep(0);
  EXPECT_EQ(progress_.finished, 2);
}

TEST_F(BackupArchiveTest, ReaderGoesRecordByRecordAndReadsData) {
  WriteArchive({{"a.txt", testkit::raw("alpha")},
                {"ships\\b.iff", testkit::raw("")},
                {"c.bin", testkit::raw("gamma ray")}});
  ArchiveReader reader(Archive());
  ASSERT_TRUE(reader.HasArchiveMark());
  EXPECT_EQ(reader.RecordCount(), 3);
  EXPECT_EQ(reader.DataBytes(), 14);
  std::vector<std::pair<std::string, std::int32_t>> seen;
  // The loop's record is gone once the loop ends; this copy keeps the last one for the reads
  // below.
  std::optional<ArchiveRecord> last;
  while (const auto record = reader.Next()) {
    seen.emplace_back(record->name, record->size);
    last = record;
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::int32_t>>{
                      {"a.txt", 5}, {"ships\\b.iff", 0}, {"c.bin", 9}}));
  EXPECT_FALSE(reader.Next());  // and stays at the end
  std::array<std::uint8_t, 16> buffer{};
  // "gamma ray" has 9 bytes, so from offset 6 only the 3 bytes "ray" remain, although the buffer
  // has room for 16. Offset 10 lies past the record's end and throws instead of returning 0. Both
  // reads work after Next() has reached the end.
  ASSERT_EQ(reader.ReadData(*last, 6, buffer), 3u);  // only the record's own bytes
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 3), "ray");
  EXPECT_THROW(reader.ReadData(*last, 10, buffer), RangeError);
  EXPECT_TRUE(ArchiveIsComplete(Archive()));
  EXPECT_EQ(testkit::read_file(Archive()),
            testkit::build_backup_archive({{"a.txt", testkit::raw("alpha")},
                                           {"ships\\b.iff", testkit::raw("")},
                                           {"c.bin", testkit::raw("gamma ray")}}));
}

// The archive's spelling differs from the folder's. The restore must write into the existing file
// and keep its spelling; on a case-sensitive file system a second file would otherwise appear,
// which the comparison of the whole tree would show.
TEST_F(BackupArchiveTest, RestoreFindsExistingFilesRegardlessOfCase) {
  testkit::write_file(target_ / "Ships" / "Kestrel.IFF", testkit::raw("old"));
  WriteArchive({{"ships\\kestrel.iff", testkit::raw("new bytes")}});
  EXPECT_EQ(Restore(), RestoreResult::kRestored);
  EXPECT_EQ(Tree(target_), (std::vector<std::pair<std::string, Bytes>>{
                               {"Ships/Kestrel.IFF", testkit::raw("new bytes")}}));
}

// A wrong head is reported by a dialog and kRejected, not by an exception. The cases are an empty
// file, a file one byte short of the 8-byte head, a mark one too high, and the right mark in the
// wrong byte order.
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

// Refused names include climbing paths with either separator, rooted and drive paths, a name that
// ends in a separator, the empty name and ".". A refused name throws, and the restore stops at
// that record.
TEST_F(BackupArchiveTest, NamesOutsideTheTargetAreRefused) {
  std::vector<const char*> names = {
      "..\\evil.txt",        "ships\\..\\..\\evil.txt", "\\evil.txt", "/evil.txt", "C:\\evil.txt",
      "C:evil.txt",          "\\\\srv\\evil",           "ships\\",    "",          ".",
      "ships/../../evil.txt"};
#ifndef _WIN32  // a symbolic link needs privileges on Windows
  fs::create_directories(dir_.path() / "elsewhere");
  fs::create_symlink(dir_.path() / "elsewhere", target_ / "link");
  // This name has no ".." and isn't absolute; it leaves the target only because the link points
  // elsewhere, so a check of the text alone would accept it.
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
    // The walk covers the whole temporary folder because "..\evil.txt" would land beside the
    // target, not in it. The iterator doesn't follow links, but the link's destination is itself
    // below dir_ and is visited there.
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      EXPECT_NE(entry.path().filename(), "evil.txt") << name;
      EXPECT_NE(entry.path().filename(), "evil") << name;
    }
    // Not even the folder part of a refused name such as "ships\" may be created.
    EXPECT_FALSE(fs::exists(target_ / "ships")) << name;
  }
}

// 65536 is one more than 16 bits can hold, and -1 is stored as four 0xFF bytes and read back as a
// signed number. The archive's one record is intact, so the empty target shows that the count is
// checked before any file is written.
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
  // The second record starts at 81, so its data starts at 149. The three cuts leave 30 of the 68
  // head bytes, the whole head without data, and all but the last byte of the data.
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
    // Records are restored in order, so the whole first file is there while the cut one keeps its
    // former contents.
    EXPECT_EQ(testkit::read_file(target_ / "first.txt"), testkit::raw("first"));
    EXPECT_EQ(testkit::read_file(target_ / "docs" / "second.txt"), testkit::raw("before"));
    EXPECT_EQ(Tree(target_).size(), 2u);  // no temporary file stays behind
  }

  Bytes negative = full;
  // A record's size is the signed 32-bit number at offset 64 of its head, after the name. A
  // negative one must be refused as a damaged archive.
  testkit::set_le32(negative, second + 64, static_cast<std::uint32_t>(-5));
  testkit::write_file(Archive(), negative);
  EXPECT_THROW(Restore(), ArchiveError);
}

// The new contents must not touch the old file until they are completely written. Comparing the
// whole tree also proves that no temporary file is left over.
TEST_F(BackupArchiveTest, ARestoreThatFailsWhileWritingKeepsTheFileItReplaces) {
  testkit::write_file(target_ / "big.bin", testkit::raw("old contents"));
  WriteArchive({{"big.bin", testkit::pattern_bytes(20000, 9)}});
  const std::function<void()> failures[] = {
      [] { zkv::testing::FailCopyStepAfter(1); },  // while copying
      [] {
        zkv::testing::FailAfter(1, zkv::testing::Counted::kWritesAndSyncs);
      },  // while making the file durable
  };
  for (const auto& fail : failures) {
    fail();
    EXPECT_THROW(Restore(), IoError);
    // Each cause arms one of the two switches; clearing both saves knowing which, and has to
    // happen before the next round starts.
    zkv::testing::FailCopyStepAfter(0);
    zkv::testing::FailAfter(0);
    EXPECT_EQ(
        Tree(target_),
        (std::vector<std::pair<std::string, Bytes>>{{"big.bin", testkit::raw("old contents")}}));
  }
  EXPECT_EQ(progress_.finished, 2);  // the window closed after both failures
}

// Three files to back up; the third one fails in each of the ways below.
class FailedBackupTest : public BackupArchiveTest {
 protected:
  struct Failure {
    const char* text;             // the failure's short text
    std::function<void()> cause;  // makes c.bin fail
  };

  void SetUp() override {
    BackupArchiveTest::SetUp();
    Put("a.bin", testkit::pattern_bytes(3000, 1));
    Put("ships\\b.iff", testkit::pattern_bytes(500, 2));
    Put("c.bin", testkit::pattern_bytes(7000, 3));
  }
  // Undoes the switches that only this fixture's failures use; the base class then clears the
  // write failure.
  void TearDown() override {
    zkv::testing::FailCopyStepAfter(0);
    zkv::testing::UseInKernelCopy(true);
    BackupArchiveTest::TearDown();
  }

  // The causes capture this, so the list must not outlive the fixture. The first one fails the
  // third copy step: a.bin and b.iff take one step each, so it falls on c.bin.
  std::vector<Failure> Failures() {
    return {
        {"Disk full", [] { zkv::testing::FailCopyStepAfter(3); }},
        {"File not found", [this] { fs::remove(source_ / "c.bin"); }},
        // Archive head, two record heads and their data through the buffer, then c.bin's head.
        {"Disk full",
         [] {
           zkv::testing::UseInKernelCopy(false);
           // One write for the archive head and two for each of two files make five, so the sixth
           // is c.bin's record head. With the kernel's copy on, the data would not pass through
           // the buffer and the count would no longer land there.
           zkv::testing::FailAfter(6, zkv::testing::Counted::kWritesAndSyncs);
         }},
    };
  }

  // Backs up the three files; expects the backup to stop at c.bin and returns its message.
  std::string FailingBackup(const Failure& failure) {
    // c.bin is written anew because the "File not found" cause of an earlier round deleted it.
    // This must come before the cause, which would otherwise be undone or hit the wrong write.
    Put("c.bin", testkit::pattern_bytes(7000, 3));
    failure.cause();
    std::string message;
    try {
      Write(names_);
      ADD_FAILURE() << "no failure: " << failure.text;
    } catch (const BackupIncomplete& e) {
      message = e.what();
    }
    // Cleared here so that callers can go on to read, write and restore files at once. If no
    // BackupIncomplete came, the returned text is empty and the caller's comparison fails too.
    zkv::testing::FailCopyStepAfter(0);
    zkv::testing::FailAfter(0);
    zkv::testing::UseInKernelCopy(true);
    return message;
  }

  // c.bin has to stay last: the counted failures and the "2 of 3" in the messages depend on this
  // order.
  std::vector<std::string> names_ = {"a.bin", "ships\\b.iff", "c.bin"};
};

TEST_F(FailedBackupTest, APreviousCompleteArchiveIsKept) {
  Write(names_);
  const Bytes previous = testkit::read_file(Archive());
  for (const Failure& failure : Failures()) {
    EXPECT_EQ(FailingBackup(failure), std::string("The backup is incomplete: c.bin could not be "
                                                  "backed up (") +
                                          failure.text +
                                          "). The previous complete backup.dat was kept.");
    EXPECT_EQ(testkit::read_file(Archive()), previous) << failure.text;
    // The target folder is empty and folders aren't counted, so the one file beyond the source's
    // is backup.dat. Both sides are counted afresh because one cause removes c.bin.
    EXPECT_EQ(Tree(dir_.path()).size(), Tree(source_).size() + 1);  // no temporary file stays
  }
}

TEST_F(FailedBackupTest, WithoutACompleteArchiveTheRecordsBeforeTheFailureAreKept) {
  // What backup.dat is before the failing backup: nothing, an archive that is
  // itself partial, or a file of another kind.
  Bytes partial = testkit::build_backup_archive({{"a.bin", testkit::pattern_bytes(3000, 9)}});
  testkit::set_le32(partial, 4, 2);
  const std::optional<Bytes> befores[] = {std::nullopt, partial, testkit::raw("junk")};
  // The archive of a.bin and b.iff, which says it holds three files.
  Bytes expected =
      testkit::build_backup_archive({{"a.bin", testkit::pattern_bytes(3000, 1)},
                                     {"ships\\b.iff", testkit::pattern_bytes(500, 2)}});
  // The head keeps the count of files that were meant to be saved, 3, while only two records
  // follow. That mismatch is how a partial archive is recognised later, and nothing of c.bin, not
  // even its head, may remain.
  testkit::set_le32(expected, 4, 3);
  for (const std::optional<Bytes>& before : befores) {
    for (const Failure& failure : Failures()) {
      // The previous round left a partial archive behind, which would spoil the case that starts
      // with none.
      fs::remove(Archive());
      if (before) testkit::write_file(Archive(), *before);
      EXPECT_EQ(FailingBackup(failure),
                std::string("The backup is incomplete: c.bin could not be backed up (") +
                    failure.text +
                    "). backup.dat holds only the files before it (2 of 3); a restore puts back "
                    "only those.");
      EXPECT_EQ(testkit::read_file(Archive()), expected) << failure.text;
    }
  }
  EXPECT_FALSE(ArchiveIsComplete(Archive()));

  // The restore puts back the two files and says why it stopped.
  try {
    Restore();
    ADD_FAILURE() << "the partial archive restored as complete";
  } catch (const ArchiveError& e) {
    EXPECT_NE(std::string(e.what()).find("holds only 2 of its 3 files"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Tree(target_), (std::vector<std::pair<std::string, Bytes>>{
                               {"a.bin", testkit::pattern_bytes(3000, 1)},
                               {"ships/b.iff", testkit::pattern_bytes(500, 2)}}));
}

// With the failing file first there is no record worth keeping, so no archive appears at all,
// unlike the partial one kept when earlier files succeeded.
TEST_F(FailedBackupTest, AFailureAtTheFirstFileWritesNoArchive) {
  fs::remove(source_ / "c.bin");
  try {
    Write({"c.bin", "a.bin"});
    ADD_FAILURE() << "no failure";
  } catch (const BackupIncomplete& e) {
    EXPECT_STREQ(e.what(),
                 "The backup is incomplete: c.bin could not be backed up (File not found). No "
                 "backup.dat was written.");
  }
  EXPECT_FALSE(fs::exists(Archive()));
}

TEST_F(BackupArchiveTest, NamesLongerThan63CharactersAreLeftOutWithAMessage) {
  const std::string longest(63, 'n');
  // "ships\" is 6 characters and the 58 x make 64, one over the limit. The folder part counts
  // towards the length.
  const std::string too_long = "ships\\" + std::string(58, 'x');  // 64 characters
  Put(longest, testkit::raw("fits"));
  Put(too_long, testkit::raw("does not fit"));
  Put("b.txt", testkit::raw("b"));
  // The dialog has to be announced before Write() runs. Leaving a name out isn't a failure:
  // Write() returns normally, and the file after it is still backed up.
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
