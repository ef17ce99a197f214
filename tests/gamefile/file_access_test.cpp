/*
 * Checks the file primitives, the atomic replacement of files and the in-memory folder that can
 * take the place of the disk. The disk tests lay down known bytes in a temporary folder, call a
 * primitive and compare the whole file afterwards, so that a stray write shows as well. I/O
 * failures are compared by code through IoCodeOf. Injected failures, the free-space limit and the
 * replacement observer are settings outside the objects under test, so a test that sets one must
 * clear it again.
 */
#include "gamefile/file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>

#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"
#include "gamefile/fault_injection.h"
#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"
#include "gamefile/memory_folder.h"
#include "support/temp_dir.h"

namespace zkv {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Gives the bytes 1 to n, so the byte at offset k is k + 1 and a wrong offset shows in the value.
// Past 255 the cast wraps: offset 255 holds 0 and offset 256 holds 1.
std::vector<unsigned char> Range(int n) {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i + 1);
  return bytes;
}

// Returns the code of the IoError that the action throws, or 0 if it throws nothing. Other
// exceptions pass through and fail the test.
int IoCodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const IoError& e) {
    return e.code();
  }
  return 0;
}

class FileAccessTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so an armed failure or a space limit does not reach the next
  // test. 0 and -1 switch them off.
  void TearDown() override {
    zkv::testing::FailAfter(0);
    zkv::testing::LimitFreeSpace(-1);
  }
  // Must stay declared before file_, whose initialiser uses it.
  TempDir dir_;
  std::string file_ = dir_ / "data.bin";
};

TEST_F(FileAccessTest, ReadsValuesLittleEndian) {
  WriteFileBytes(file_, {0x01, 0x02, 0x03, 0x84, 0x00, 0x00, 0x80, 0x3E});
  EXPECT_EQ(ReadByteAt(file_, 3), 0x84);
  EXPECT_EQ(ReadWordAt(file_, 0), 0x0201);
  // The last byte, 0x84, becomes the top one and sets the sign bit, so the result is negative.
  EXPECT_EQ(ReadDWordAt(file_, 0), static_cast<std::int32_t>(0x84030201u));
  float value = 0;
  // Offset 6 with Back 2 reads at 4.
  EXPECT_EQ(ReadFloatAt(file_, 6, value, 2), 0.25f);
  // The bytes 00 00 80 3E are 0x3E800000, which is 0.25f. The value is both returned and stored in
  // the argument.
  EXPECT_EQ(value, 0.25f);
}

TEST_F(FileAccessTest, ValueReadsAtTheEndFailButBlockReadsAreShort) {
  WriteFileBytes(file_, Range(6));
  EXPECT_EQ(IoCodeOf([&] { ReadByteAt(file_, 6); }), kIoReadBeyondEnd);
  // One byte of the two is left at offset 5, and three of the four at offset 3: a value cut off by
  // the end fails like one that starts there.
  EXPECT_EQ(IoCodeOf([&] { ReadWordAt(file_, 5); }), kIoReadBeyondEnd);
  EXPECT_EQ(IoCodeOf([&] { ReadDWordAt(file_, 3); }), kIoReadBeyondEnd);
  std::array<std::uint8_t, 4> buffer{};
  EXPECT_EQ(ReadBytesAt(file_, 6, buffer, 4), 0);
  // A block read reports how many bytes it got: from offset 4 of six, two.
  EXPECT_EQ(ReadBytesAt(file_, 4, buffer, 4), 2);
  EXPECT_EQ(buffer[0], 5);
  // The file has five bytes to give, but the buffer holds four; the count is checked against the
  // buffer.
  EXPECT_THROW(ReadBytesAt(file_, 0, buffer, 5), RangeError);
}

TEST_F(FileAccessTest, WriteBeyondTheEndFillsTheGapWithZeros) {
  WriteFileBytes(file_, Range(4));
  // The old end is 4 and the byte goes to 14, so offsets 4 to 13 are the gap.
  WriteByteAt(file_, 14, 0x7F);
  const auto bytes = ReadFileBytes(file_);
  ASSERT_EQ(bytes.size(), 15u);
  for (int i = 4; i < 14; ++i) EXPECT_EQ(bytes[static_cast<std::size_t>(i)], 0) << i;
  EXPECT_EQ(bytes[14], 0x7F);
}

TEST_F(FileAccessTest, WritesValuesInPlace) {
  WriteFileBytes(file_, std::vector<unsigned char>(12, 0xAA));
  WriteDWordAt(file_, 0, -2);
  // Position 10 less 2 puts the float at 8 to 11 as 00 00 80 3E. The block write below then covers
  // 80 3E with 11 22, which leaves the two zeros in the expected bytes.
  WriteFloatAt(file_, 10, 2, 0.25f);
  // Holds one byte more than is written, so that a write of the whole array instead of the count
  // would show.
  const std::uint8_t two[] = {0x11, 0x22, 0x33};
  WriteBytesAt(file_, 10, two, 2);
  EXPECT_EQ(ReadFileBytes(file_), (std::vector<unsigned char>{0xFE, 0xFF, 0xFF, 0xFF, 0xAA, 0xAA,
                                                              0xAA, 0xAA, 0x00, 0x00, 0x11, 0x22}));
  // Four bytes are asked of an array of three. The check comes before the write, so the first byte
  // is still the FE of -2.
  EXPECT_THROW(WriteBytesAt(file_, 0, two, 4), RangeError);
  EXPECT_EQ(ReadByteAt(file_, 0), 0xFE);  // nothing written
}

TEST_F(FileAccessTest, ReadStringAppendsAndCountsTheTerminator) {
  WriteFileBytes(file_, {'a', 'b', 'c', 0, 'z'});
  std::string text = "x";
  // Three characters and the terminator make 4. The result counts bytes of the file, not the
  // length of the text, which already held "x".
  EXPECT_EQ(ReadStringAt(file_, 0, text), 4);
  EXPECT_EQ(text, "xabc");
  std::string rest;
  EXPECT_EQ(IoCodeOf([&] { ReadStringAt(file_, 4, rest); }), kIoReadBeyondEnd);
  EXPECT_EQ(rest, "z");  // the characters read before the end stay appended
}

TEST_F(FileAccessTest, ReadStringLongerThanOneBlock) {
  std::vector<unsigned char> bytes(700, 'q');
  bytes.push_back(0);
  WriteFileBytes(file_, bytes);
  std::string text;
  // The terminator sits at offset 700, so the string has to be put together from several reads and
  // the terminator still counted once.
  EXPECT_EQ(ReadStringAt(file_, 0, text), 701);
  EXPECT_EQ(text.size(), 700u);
}

TEST_F(FileAccessTest, FindBytesTestsOnlyWholePatterns) {
  const std::array<std::uint8_t, 8> pattern = {13, 14, 15, 16, 17, 18, 19, 20};
  WriteFileBytes(file_, Range(20));              // bytes 1..20: the pattern sits at offset 12
  EXPECT_EQ(FindBytes(file_, pattern, 13), -1);  // 13 > 20 - 8: no position is tested
  EXPECT_EQ(FindBytes(file_, pattern, 12), 12);
  EXPECT_EQ(FindBytes(file_, pattern, 0), 12);
  const std::array<std::uint8_t, 8> first = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(FindBytes(file_, first, 0), 0);
  // The search begins at the given offset, so the match at 0 is not found from 1.
  EXPECT_EQ(FindBytes(file_, first, 1), -1);
}

TEST_F(FileAccessTest, FindBytesAcrossBlockBoundaries) {
  std::vector<unsigned char> bytes(200000, 0);
  const std::array<std::uint8_t, 8> pattern = {9, 8, 7, 6, 5, 4, 3, 2};
  // Each offset is three bytes before a multiple of 65536 (65536 and 131072), so three bytes of
  // the pattern lie before the boundary and five after it.
  for (const std::size_t at : {65533u, 131069u}) {
    // Wipes the pattern of the round before, which would otherwise be found first.
    std::fill(bytes.begin(), bytes.end(), 0);
    std::copy(pattern.begin(), pattern.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    WriteFileBytes(file_, bytes);
    EXPECT_EQ(FindBytes(file_, pattern, 100), static_cast<std::int32_t>(at));
  }
}

TEST_F(FileAccessTest, AddToWordBECarriesAndChecksTheRange) {
  WriteFileBytes(file_, {0x01, 0xFF, 0x00, 0x00});
  // The word is stored high byte first: 0x01FF + 1 = 0x0200 carries into the first byte. The last
  // argument chooses subtraction, so the call below tries 0 - 1 and is refused, and the one after
  // it makes 0x0200 - 0x0100 = 0x0100.
  AddToWordBE(file_, 0, 1, false);
  EXPECT_THROW(AddToWordBE(file_, 2, 1, true), RangeError);
  AddToWordBE(file_, 0, 0x0100, true);
  EXPECT_EQ(ReadFileBytes(file_), (std::vector<unsigned char>{0x01, 0x00, 0x00, 0x00}));
  WriteFileBytes(file_, {0xFF, 0xFF});
  // 0xFFFF + 1 does not fit a word. It is refused rather than wrapped to 0, and the file keeps its
  // bytes.
  EXPECT_THROW(AddToWordBE(file_, 0, 1, false), RangeError);
  EXPECT_EQ(ReadFileBytes(file_), (std::vector<unsigned char>{0xFF, 0xFF}));
}

TEST_F(FileAccessTest, AppendFileCopiesOrAppends) {
  const std::string source = dir_ / "source.bin";
  WriteFileBytes(source, {});
  WriteFileBytes(file_, {1, 2, 3});
  // With false the target's old content goes, so an empty source leaves an empty target.
  AppendFile(source, file_, false);
  EXPECT_TRUE(ReadFileBytes(file_).empty());

  const auto big = Range(2500);  // more than two 1024-byte blocks
  WriteFileBytes(source, big);
  WriteFileBytes(file_, {7});
  AppendFile(source, file_, true);
  auto expected = std::vector<unsigned char>{7};
  expected.insert(expected.end(), big.begin(), big.end());
  EXPECT_EQ(ReadFileBytes(file_), expected);

  // Appending needs a target that exists; copying, as in the next line, creates it.
  EXPECT_EQ(IoCodeOf([&] { AppendFile(source, dir_ / "missing.bin", true); }), kIoFileNotFound);
  AppendFile(source, dir_ / "new.bin", false);
  EXPECT_EQ(ReadFileBytes(dir_ / "new.bin"), big);
}

// Reading never needs write access; writing a file or a folder that no one
// may write fails with code 5 whoever runs the tests (also as root).
TEST_F(FileAccessTest, ReadOnlyFilesAreReadAndRefuseWrites) {
  const std::string missing = dir_ / "missing.bin";
  std::vector<unsigned char> bytes = Range(16);
  bytes.back() = 0;  // ends a string
  WriteFileBytes(file_, bytes);
  ::chmod(file_.c_str(), 0444);
  std::array<std::uint8_t, 8> buffer{};
  // All zeros and not in the file. Whether it is found does not matter here, since the reads are
  // judged by their error code.
  const std::array<std::uint8_t, 8> pattern{};
  std::string text;
  float value = 0;
  // Each of these runs on the read-only file, where it must succeed, and on a missing one, where
  // it must report code 2.
  const std::vector<std::function<void(const std::string&)>> reads = {
      [](const std::string& f) { ReadByteAt(f, 0); },
      [](const std::string& f) { ReadWordAt(f, 0); },
      [](const std::string& f) { ReadDWordAt(f, 0); },
      [&](const std::string& f) { ReadFloatAt(f, 0, value, 0); },
      [&](const std::string& f) { ReadBytesAt(f, 0, buffer, 8); },
      [&](const std::string& f) { ReadStringAt(f, 1, text); },
      [&](const std::string& f) { FindBytes(f, pattern, 0); },
      [&](const std::string& f) { AppendFile(f, dir_ / "copy.bin", false); },
  };
  const std::vector<std::function<void(const std::string&)>> writes = {
      [](const std::string& f) { WriteByteAt(f, 0, 1); },
      [](const std::string& f) { AddToWordBE(f, 0, 1, false); },
      [](const std::string& f) { CreateEmptyFile(f); },
      [](const std::string& f) { ReplaceFile(f, f, NoContentCheck); },
  };
  for (std::size_t i = 0; i < reads.size(); ++i) {
    EXPECT_EQ(IoCodeOf([&] { reads[i](file_); }), 0) << "read " << i;
    EXPECT_EQ(IoCodeOf([&] { reads[i](missing); }), kIoFileNotFound) << "read " << i;
  }
  // The last read ran a second time with a missing source. That the copy is still whole shows that
  // the source is opened before the target is emptied.
  EXPECT_EQ(ReadFileBytes(dir_ / "copy.bin"), bytes);
  for (std::size_t i = 0; i < writes.size(); ++i) {
    // ReplaceFile needs a check of its own for this: on POSIX a rename asks for rights to the
    // folder, not to the file it replaces, and would succeed here.
    EXPECT_EQ(IoCodeOf([&] { writes[i](file_); }), kIoAccessDenied) << "write " << i;
  }
  // CreateEmptyFile in particular must not have emptied the file before it was refused.
  EXPECT_EQ(ReadFileBytes(file_), bytes);

#ifndef _WIN32  // a folder's read-only attribute keeps no file out on Windows
  // A folder no one may write takes no new file and loses none.
  const std::string folder = dir_ / "locked";
  // The folder gets its write right back at the end of the test, since a user other than root
  // could not delete what is in it otherwise.
  std::filesystem::create_directory(folder);
  WriteFileBytes(folder + "/kept.bin", Range(4));
  ::chmod(folder.c_str(), 0555);
  // The files named here are not read-only targets themselves; making, replacing or deleting an
  // entry is a change to the folder, and that is what is refused.
  const std::vector<std::function<void()>> folder_writes = {
      [&] { CreateEmptyFile(folder + "/new.bin"); },
      [&] { AppendFile(file_, folder + "/new.bin", false); },
      [&] { ReplaceFile(file_, folder + "/kept.bin", NoContentCheck); },
      [&] { DeleteFileIfExists(folder + "/kept.bin"); },
      [&] { ForceDirectories(folder + "/sub/deeper"); },
  };
  for (std::size_t i = 0; i < folder_writes.size(); ++i) {
    EXPECT_EQ(IoCodeOf(folder_writes[i]), kIoAccessDenied) << "folder write " << i;
  }
  EXPECT_EQ(ReadFileBytes(folder + "/kept.bin"), Range(4));
  EXPECT_FALSE(std::filesystem::exists(folder + "/new.bin"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/sub"));
  ::chmod(folder.c_str(), 0755);
#endif
}

TEST_F(FileAccessTest, NegativePositionIsASeekError) {
  WriteFileBytes(file_, Range(4));
  float value = 0;
  EXPECT_EQ(IoCodeOf([&] { ReadByteAt(file_, -1); }), kIoNegativeSeek);
  // The sum counts, not the offset: 1 less 2 is -1.
  EXPECT_EQ(IoCodeOf([&] { ReadFloatAt(file_, 1, value, 2); }), kIoNegativeSeek);
  EXPECT_EQ(IoCodeOf([&] { WriteByteAt(file_, -114, 0); }), kIoNegativeSeek);
  // Code 131 has no text of its own, so the message is the number.
  EXPECT_EQ(IoError(kIoNegativeSeek).what(), std::string("I/O error 131"));
}

TEST_F(FileAccessTest, FloatsAreStoredBitForBit) {
  WriteFileBytes(file_, std::vector<unsigned char>(4, 0));
  const std::uint32_t quiet_nan_with_payload = 0x7FC12345;
  float nan;
  // Copied as bits, since a NaN's payload need not survive arithmetic or conversion. The file is
  // compared as bytes because a NaN is unequal even to itself: 0x7FC12345 is stored as 45 23 C1
  // 7F.
  std::memcpy(&nan, &quiet_nan_with_payload, 4);
  WriteFloatAt(file_, 0, 0, nan);
  EXPECT_EQ(ReadFileBytes(file_), (std::vector<unsigned char>{0x45, 0x23, 0xC1, 0x7F}));
}

TEST_F(FileAccessTest, SmallHelpers) {
  Bytes buffer;
  std::uint8_t count = 0;
  StringToBytes("ab", buffer, count);
  // The buffer is ten zeros longer than the text: 12 bytes for "ab", 10 for "". The count is the
  // text and one terminator, 3 and 1, not the size of the buffer.
  EXPECT_EQ(buffer, (Bytes{'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(count, 3);
  StringToBytes("", buffer, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(buffer.size(), 10u);

  std::uint8_t lo = 0, hi = 0;
  // The low byte comes first in both directions: 0x1234 splits into 0x34 and 0x12, and MakeWord
  // takes them in that order. Values that do not fit are refused, not cut down.
  SplitWord(0x1234, lo, hi);
  EXPECT_EQ(lo, 0x34);
  EXPECT_EQ(hi, 0x12);
  EXPECT_THROW(SplitWord(65536, lo, hi), RangeError);
  EXPECT_THROW(SplitWord(-1, lo, hi), RangeError);
  EXPECT_EQ(MakeWord(0x34, 0x12), 0x1234);
  EXPECT_THROW(MakeWord(256, 0), RangeError);

  const std::uint8_t a[] = {1, 2, 3}, b[] = {1, 2, 4};
  // The arrays differ in the third byte, so the length decides the answer.
  EXPECT_TRUE(SameBytes(a, b, 2));
  EXPECT_FALSE(SameBytes(a, b, 3));
}

TEST_F(FileAccessTest, ReplaceFileKeepsPermissionsAndRefusesReadOnlyTargets) {
  const std::string source = dir_ / "source.bin";
  WriteFileBytes(source, Range(5000));
  WriteFileBytes(file_, {1});
  ::chmod(file_.c_str(), 0640);
  ReplaceFile(source, file_, NoContentCheck);
  EXPECT_EQ(ReadFileBytes(file_), Range(5000));
#ifndef _WIN32  // Windows keeps no group and other bits
  struct stat st {};
  ::stat(file_.c_str(), &st);
  // The new content arrives in a different file that takes over the name, so the mode 0640 has to
  // be carried over from the old target.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
#endif

  ::chmod(file_.c_str(), 0440);
  WriteFileBytes(source, {9, 9});
  EXPECT_EQ(IoCodeOf([&] { ReplaceFile(source, file_, NoContentCheck); }), kIoAccessDenied);
  EXPECT_EQ(ReadFileBytes(file_), Range(5000));
}

TEST_F(FileAccessTest, AnInterruptedReplacementLeavesTheTargetAsItWas) {
  const std::string source = dir_ / "source.bin";
  WriteFileBytes(source, Range(200000));  // several blocks
  WriteFileBytes(file_, {1, 2, 3});
  for (int failing_write = 1; failing_write <= 5; ++failing_write) {
    // Each round lets the replacement get one step further before it fails. The source must be
    // large enough for at least five counted operations, or the last round would succeed and
    // change the target.
    zkv::testing::FailAfter(failing_write, zkv::testing::Counted::kWritesAndSyncs);
    EXPECT_EQ(IoCodeOf([&] { ReplaceFile(source, file_, NoContentCheck); }), kIoDiskFull)
        << failing_write;
    EXPECT_EQ(ReadFileBytes(file_), (std::vector<unsigned char>{1, 2, 3}));
  }
  zkv::testing::FailAfter(0);
  // No temporary file is left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    ++entries;
  }
  // The source and the target; five failed rounds have each removed their own temporary file.
  EXPECT_EQ(entries, 2);
}

// Records what it saw; refuses when told to.
class RecordingObserver : public ReplacementObserver {
 public:
  void BeforeReplace(const std::string& target, const std::string& new_file) override {
    // Reads the new file at this moment, so the recorded size proves that it is complete before
    // the rename.
    seen.push_back("before " + std::filesystem::path(target).filename().string() + " " +
                   std::to_string(ReadFileBytes(new_file).size()));
    // A replacement made here (the observer's own store) is not observed.
    AtomicFile own(target + ".kept");
    // The target still has its old content here, which makes this the place to keep a copy. If
    // this replacement were observed, the method would call itself without end.
    own.Write(ReadFileBytes(target));
    own.Commit(NoContentCheck);
    // Throwing here stops the outer replacement. The call is already recorded and the copy already
    // made.
    if (refuse) throw Error("refused by the observer");
  }
  void AfterReplace(const std::string& target) override {
    seen.push_back("after " + std::filesystem::path(target).filename().string());
  }
  std::vector<std::string> seen;
  bool refuse = false;
};

TEST_F(FileAccessTest, TheCheckAndTheObserverSeeTheCompleteNewFileBeforeTheRename) {
  WriteFileBytes(file_, {1, 2, 3});
  const auto refuse_short = [](const std::string& new_file) {
    if (ReadFileBytes(new_file).size() < 4) throw Error("too short");
  };
  RecordingObserver observer;
  // Setting an observer returns the one before it; nullptr shows that no other test left one
  // behind.
  ASSERT_EQ(SetReplacementObserver(&observer), nullptr);

  AtomicFile short_file(file_);
  short_file.Write(Range(3));
  EXPECT_THROW(short_file.Commit(refuse_short), Error);
  EXPECT_EQ(ReadFileBytes(file_), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_TRUE(observer.seen.empty());  // a refused check never reaches the observer

  // Six bytes pass the check, so this time it is the observer that stops the replacement; the
  // target must be as untouched as after a failed check.
  observer.refuse = true;
  AtomicFile refused(file_);
  refused.Write(Range(6));
  EXPECT_THROW(refused.Commit(refuse_short), Error);
  EXPECT_EQ(ReadFileBytes(file_), (std::vector<unsigned char>{1, 2, 3}));

  observer.refuse = false;
  AtomicFile accepted(file_);
  accepted.Write(Range(6));
  // The order is check, BeforeReplace, rename, AfterReplace.
  accepted.Commit(refuse_short);
  EXPECT_EQ(ReadFileBytes(file_), Range(6));
  // The observer's copy holds the three bytes from before the replacement, not the six new ones.
  EXPECT_EQ(ReadFileBytes(file_ + ".kept"), (std::vector<unsigned char>{1, 2, 3}));
  const std::string name = std::filesystem::path(file_).filename().string();
  // The first "before" comes from the refused replacement, which has no "after". The one stopped
  // by the check is missing altogether.
  EXPECT_EQ(observer.seen, (std::vector<std::string>{"before " + name + " 6",
                                                     "before " + name + " 6", "after " + name}));
  // The observer is a local object, so it has to be taken out before the test returns.
  EXPECT_EQ(SetReplacementObserver(nullptr), &observer);
}

TEST_F(FileAccessTest, InjectedFailuresCountWritesSyncsAndRenames) {
  WriteFileBytes(file_, {1, 2, 3});
  // One replacement makes two writes, one sync and one rename: the k-th fails.
  const auto replace = [&] {
    AtomicFile out(file_);
    out.Write(Range(4));
    out.Write(Range(2));
    out.Commit(NoContentCheck);
  };
  // A failed write reports a full disk. A failed sync or rename reports the system's error number
  // plus 1000.
  const std::pair<int, int> cases[] = {
      {1, kIoDiskFull}, {2, kIoDiskFull}, {3, 1000 + EIO}, {4, 1000 + EIO}};
  for (const auto& [k, code] : cases) {
    // Arming also starts the count anew, as each round expects exactly k operations. Clearing up
    // after the failure adds none to it.
    zkv::testing::FailAfter(k);
    EXPECT_EQ(IoCodeOf(replace), code) << k;
    EXPECT_TRUE(zkv::testing::InjectedFailureRaised()) << k;
    EXPECT_EQ(zkv::testing::CountedOperations(), k);
    EXPECT_EQ(ReadFileBytes(file_), (std::vector<unsigned char>{1, 2, 3})) << k;
  }
  // One more than the four operations of a replacement, so the failure stays armed without being
  // raised and the file gets its 4 + 2 bytes.
  zkv::testing::FailAfter(5);
  replace();
  EXPECT_FALSE(zkv::testing::InjectedFailureRaised());
  EXPECT_EQ(zkv::testing::CountedOperations(), 4);
  EXPECT_EQ(ReadFileBytes(file_).size(), 6u);
  // The target alone: none of the four failures left a temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(FileAccessTest, AFullDiskStoresWhatFitsAndThenFails) {
  WriteFileBytes(file_, {});
  zkv::testing::LimitFreeSpace(5);
  // Writing in place is not undone: five of the eight bytes fit and stay, although the call fails.
  EXPECT_EQ(IoCodeOf([&] { WriteBytesAt(file_, 0, Range(8), 8); }), kIoDiskFull);
  zkv::testing::LimitFreeSpace(-1);
  EXPECT_EQ(ReadFileBytes(file_), Range(5));

  zkv::testing::LimitFreeSpace(3);
  AtomicFile out(file_);
  // Here the bytes go to the temporary file, so the same failure leaves the target alone.
  EXPECT_EQ(IoCodeOf([&] { out.Write(Range(4)); }), kIoDiskFull);
  zkv::testing::LimitFreeSpace(-1);
  EXPECT_EQ(ReadFileBytes(file_), Range(5));
}

TEST_F(FileAccessTest, AFolderThatCannotBeMadeNamesWhatIsInTheWay) {
  WriteFileBytes(dir_ / "ships", {1});
  // Each case is a name that blocks the way and the words the message uses for it.
  std::vector<std::pair<std::string, std::string>> cases = {{"ships", "a file"}};
#ifndef _WIN32  // links need rights a Windows user seldom has
  // A link can lead nowhere or to a file. Both block a folder of that name, but the message must
  // tell them apart.
  std::filesystem::create_symlink(dir_ / "nowhere", dir_ / "mesh");
  std::filesystem::create_symlink(dir_ / "ships", dir_ / "game");
  cases.push_back({"mesh", "a link that leads nowhere"});
  cases.push_back({"game", "a link to a file"});
#endif
  for (const auto& [blocked, what] : cases) {
    const std::string folder = dir_ / (blocked + "/sub");
    try {
      ForceDirectories(folder);
      ADD_FAILURE() << blocked;
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), kIoAccessDenied);
      // The error names the part of the path that is in the way, not the folder asked for; the
      // message gives both.
      EXPECT_EQ(e.file(), dir_ / blocked);
      EXPECT_EQ(std::string(e.what()), "The folder " + folder + " cannot be created: " +
                                           (dir_ / blocked) + " is " + what + ", not a folder.");
    }
  }
  // Where the folder itself is a file the error names it too.
  try {
    ForceDirectories(dir_ / "ships");
    ADD_FAILURE();
  } catch (const IoError& e) {
    EXPECT_EQ(e.file(), dir_ / "ships");
  }
}

TEST_F(FileAccessTest, LeftoverReplacementFilesAreRecognisedByTheirExactName) {
  // A match needs a leading dot, a name that is not empty, ".zkv-" and exactly six letters or
  // digits. The refused names each break one of these: five or seven characters at the end, no
  // dot, no name, a "!", another tag.
  const std::pair<const char*, bool> names[] = {
      {".backup.dat.zkv-a1B2c3", true},  {".x.zkv-000000", true},
      {".backup.dat.zkv-a1B2c", false},  {".backup.dat.zkv-a1B2c3d", false},
      {"backup.dat.zkv-a1B2c3", false},  {"..zkv-a1B2c3", false},
      {".backup.dat.zkv-a1B2c!", false}, {".backup.dat.zkw-a1B2c3", false},
  };
  for (const auto& [name, matches] : names) {
    EXPECT_EQ(IsReplacementTempName(name), matches) << name;
  }

  // A replacement really names its temporary file that way.
  struct Seen : ReplacementObserver {
    // The new file still has its temporary name at this point; after the rename the name would be
    // gone.
    void BeforeReplace(const std::string&, const std::string& new_file) override {
      name = std::filesystem::path(new_file).filename().string();
    }
    void AfterReplace(const std::string&) override {}
    std::string name;
  } seen;
  SetReplacementObserver(&seen);
  AtomicFile out(file_);
  // Nothing was written, yet the commit replaces the target, with an empty file, and takes the
  // same path through a temporary name.
  out.Commit(NoContentCheck);
  SetReplacementObserver(nullptr);
  EXPECT_TRUE(IsReplacementTempName(seen.name)) << seen.name;

  WriteFileBytes(dir_ / ".backup.dat.zkv-Qx81Lm", {1});
  WriteFileBytes(dir_ / ".backup.dat.zkv-Qx81L", {2});
  // A folder and a link whose names do match: the removal must go by the kind of entry as well as
  // the name.
  std::filesystem::create_directory(dir_ / ".ships.zkv-abcdef");
#ifndef _WIN32
  std::filesystem::create_symlink(dir_ / "data.bin", dir_ / ".link.zkv-abcdef");
#endif
  // Of the entries with a matching name, the one plain file is deleted and counted.
  EXPECT_EQ(RemoveLeftoverReplacementFiles(dir_.str()), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / ".backup.dat.zkv-Qx81Lm"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / ".backup.dat.zkv-Qx81L"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / ".ships.zkv-abcdef"));
#ifndef _WIN32
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / ".link.zkv-abcdef"));
#endif
  // A missing folder has no leftovers; it is not an error.
  EXPECT_EQ(RemoveLeftoverReplacementFiles(dir_ / "missing"), 0);
}

TEST(MemoryFolderTest, ThePrimitivesWorkOnItsFilesAndLeaveOtherPathsToTheDisk) {
  // While this object lives, the primitives serve paths below its root from memory. They are
  // called with ordinary paths and need no other form.
  zkv::testing::MemoryFolder memory("/zkv-test-memory/");
  const std::string ship = "/zkv-test-memory/Ships/kestrel.iff";
  memory.Put(ship, Range(6));
  EXPECT_TRUE(FileExists(ship));
  // No folder was created: "Ships" exists because a file lies in it, and "mesh" does not because
  // none does.
  EXPECT_TRUE(DirectoryExists("/zkv-test-memory/Ships"));
  EXPECT_TRUE(DirectoryExists("/zkv-test-memory/"));
  EXPECT_FALSE(DirectoryExists("/zkv-test-memory/mesh"));
  // The root must match as a whole folder name, not as the first letters of a longer one.
  EXPECT_FALSE(memory.Holds("/zkv-test-memoryx/a"));
  EXPECT_EQ(FileSize(ship), 6);
  EXPECT_EQ(ReadByteAt(ship, 5), 6);
  EXPECT_EQ(IoCodeOf([&] { ReadByteAt(ship, 6); }), kIoReadBeyondEnd);
  WriteByteAt(ship, 8, 0x7F);
  // The six bytes, zeros at 6 and 7 for the gap, then the byte at 8: as on the disk.
  EXPECT_EQ(*memory.Find(ship), (Bytes{1, 2, 3, 4, 5, 6, 0, 0, 0x7F}));
  // Offset 64 << 20 is 67108864. Filling the gap up to there would take that much memory, so the
  // folder reports a full disk instead.
  EXPECT_EQ(IoCodeOf([&] { WriteByteAt(ship, 64 << 20, 1); }), kIoDiskFull);
  EXPECT_EQ(IoCodeOf([&] { ReadByteAt("/zkv-test-memory/none", 0); }), kIoFileNotFound);

  const std::string copy = "/zkv-test-memory/Ships/copy.iff";
  AppendFile(ship, copy, false);
  // The check is given the temporary file's path, which has to work in memory too: FileSize finds
  // the nine bytes of the copy.
  ReplaceFile(copy, ship, [](const std::string& new_file) {
    if (FileSize(new_file) != 9) throw Error("not the copy");
  });
  // The temporary file is gone from the list. The files come here in the order they were first
  // stored, as "copy" would sort before "kestrel".
  EXPECT_EQ(memory.Files(), (std::vector<std::string>{ship, copy}));
  DeleteFileIfExists(copy);
  EXPECT_FALSE(FileExists(copy));

  {
    // Destroyed without a Commit, so its two bytes are dropped and the ship keeps its nine.
    AtomicFile abandoned(ship);
    abandoned.Write(Range(2));
  }
  EXPECT_EQ(memory.Files(), (std::vector<std::string>{ship}));
  EXPECT_EQ(FileSize(ship), 9);

  TempDir dir;
  WriteFileBytes(dir / "disk.bin", {4});
  EXPECT_EQ(ReadByteAt(dir / "disk.bin", 0), 4);
  // A second folder is refused while the first one exists.
  EXPECT_THROW(zkv::testing::MemoryFolder("/second/"), Error);
}

TEST(MemoryFolderTest, SettingsFilesInItAreReadAndWrittenThere) {
  zkv::testing::MemoryFolder memory("/zkv-test-memory/");
  const std::string file = "/zkv-test-memory/uxinfo.dat";
  memory.Put(file, Bytes{'[', 'I', 'n', 'f', 'o', ']', '\n', 'Z', 'K', '=', '1', '\n'});
  IniFile info(file);
  EXPECT_EQ(info.ReadString("Info", "ZK", ""), "1");
  info.WriteString("Info", "Left", "50");
  // The new value joins the end of its section and the lines before it stay as they were.
  EXPECT_EQ(std::string(memory.Find(file)->begin(), memory.Find(file)->end()),
            "[Info]\nZK=1\nLeft=50\n");
  // A change made beside the settings file is seen at the next read.
  memory.Put(file, Bytes{'[', 'I', 'n', 'f', 'o', ']', '\n', 'Z', 'K', '=', '2', '\n'});
  EXPECT_EQ(info.ReadString("Info", "ZK", ""), "2");
  // "Left" was in the text that has just been replaced; values remembered from the earlier read
  // would still show it.
  EXPECT_FALSE(info.ValueExists("Info", "Left"));
  // The standard library knows nothing of the memory folder, so this asks the real disk.
  EXPECT_FALSE(std::filesystem::exists(file));  // nothing went to the disk
}

#ifndef _WIN32
// Game paths inside it resolve against its files, as on a disk that matches
// names regardless of case, without looking at the disk at all. (Its root is
// a POSIX path: the fuzz targets that use it run on Linux.)
TEST(MemoryFolderTest, GamePathsResolveAgainstItsFiles) {
  zkv::testing::MemoryFolder memory("/zkv-test-memory/");
  // Two names that differ in case alone, to test which one a request gets.
  memory.Put("/zkv-test-memory/Ships/Kestrel.IFF", Range(1));
  memory.Put("/zkv-test-memory/Ships/kestrel.iff", Range(1));
  memory.Put("/zkv-test-memory/Ships/Varkan.iff", Range(1));
  memory.Put("/zkv-test-memory/mesh/Deep/Ember.iff", Range(1));
  const GameDir game("/zkv-test-memory/");
  // Each part of a path is looked up by itself and takes the spelling of the stored name; "\" and
  // "/" both separate parts. From the first part that is not found, the rest stays as given:
  // "MESH" becomes "mesh", but "New" and what follows are kept.
  const std::pair<const char*, const char*> cases[] = {
      {"SHIPS\\VARKAN.IFF", "/zkv-test-memory/Ships/Varkan.iff"},
      {"ships\\kestrel.iff", "/zkv-test-memory/Ships/kestrel.iff"},  // the exact match
      {"ships\\KESTREL.iff", "/zkv-test-memory/Ships/Kestrel.IFF"},  // the first of the others
      {"Mesh/deep\\ember.IFF", "/zkv-test-memory/mesh/Deep/Ember.iff"},
      {"MESH\\New\\Ember.iff", "/zkv-test-memory/mesh/New/Ember.iff"},  // kept from "New" on
      {"Ships\\", "/zkv-test-memory/Ships/"},
      {"Game\\bullet.iff", "/zkv-test-memory/Game/bullet.iff"},
  };
  for (const auto& [relative, path] : cases) EXPECT_EQ(game.Path(relative), path) << relative;
  memory.Remove("/zkv-test-memory/Ships/Varkan.iff");
  // With its file removed, the name is no longer corrected and stays as asked. "Ships" still is,
  // because the two other files keep that folder in being.
  EXPECT_EQ(game.Path("ships\\VARKAN.iff"), "/zkv-test-memory/Ships/VARKAN.iff");
}
#endif

TEST(IoErrorTest, ShortTexts) {
  const std::pair<int, const char*> cases[] = {
      {2, "File not found"},
      {3, "Invalid filename"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {100, "Read beyond end of file"},
      {101, "Disk full"},
      {106, "Invalid numeric input"},
      {17, "I/O error 17"},
  };
  // Code 17 has no text in the list, so the message falls back to the number.
  for (const auto& [code, text] : cases) EXPECT_EQ(IoError(code).what(), std::string(text));
}

}  // namespace
}  // namespace zkv
