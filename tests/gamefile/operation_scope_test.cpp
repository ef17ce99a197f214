// One operation's reads: inside an OperationScope a file read by the
// primitives is opened once, and what the operation writes is what it reads.
#include "gamefile/operation_scope.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"
#include "gamefile/fault_injection.h"
#include "gamefile/file_access.h"
#include "support/temp_dir.h"

namespace zkv {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Changes the file behind the program's back (not through the file layer).
void ChangeOnDisk(const std::string& path, std::vector<unsigned char> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

class OperationScopeTest : public ::testing::Test {
 protected:
  void TearDown() override { zkv::testing::LimitFreeSpace(-1); }
  TempDir dir_;
  std::string file_ = dir_ / "data.bin";
};

TEST_F(OperationScopeTest, AFileIsReadOncePerOperationAndAfreshInTheNext) {
  WriteFileBytes(file_, {1, 2, 3, 4, 'a', 'b', 0});
  {
    const OperationScope operation;
    EXPECT_EQ(ReadByteAt(file_, 0), 1);
    ChangeOnDisk(file_, {9, 9, 9, 9});
    // Every read of the operation sees the bytes it read first.
    EXPECT_EQ(ReadWordAt(file_, 2), 0x0403);
    std::string text;
    EXPECT_EQ(ReadStringAt(file_, 4, text), 3);
    EXPECT_EQ(text, "ab");
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(ReadBytesAt(file_, 5, buffer, 8), 2);
    // Reads beyond the end fail as they do on the file.
    EXPECT_THROW(ReadDWordAt(file_, 5), IoError);
    const OperationScope inner;  // joins the outer one
    EXPECT_EQ(ReadByteAt(file_, 0), 1);
  }
  EXPECT_EQ(ReadByteAt(file_, 0), 9);
  const OperationScope next;
  EXPECT_EQ(ReadByteAt(file_, 0), 9);
}

TEST_F(OperationScopeTest, FilesThatCannotBeReadFailAsWithoutAScope) {
  const OperationScope operation;
  try {
    ReadByteAt(dir_ / "missing.bin", 0);
    FAIL() << "a missing file was read";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kIoFileNotFound);
  }
  // A folder is no file to read.
  const std::string folder = dir_ / "folder";
  std::filesystem::create_directory(folder);
  try {
    ReadByteAt(folder, 0);
    FAIL() << "a folder was read";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kIoAccessDenied);
  }
  // A read-only file reads as without a scope.
  WriteFileBytes(file_, {2});
  ::chmod(file_.c_str(), 0444);
  EXPECT_EQ(ReadByteAt(file_, 0), 2);
  ::chmod(file_.c_str(), 0644);
  // A file that could not be read is tried again at the next read.
  WriteFileBytes(dir_ / "missing.bin", {3});
  EXPECT_EQ(ReadByteAt(dir_ / "missing.bin", 0), 3);
}

TEST_F(OperationScopeTest, WhatTheOperationWritesIsWhatItReads) {
  WriteFileBytes(file_, {1, 2, 3, 4});
  const std::string other = dir_ / "other.bin";
  WriteFileBytes(other, {7});
  const OperationScope operation;
  EXPECT_EQ(ReadByteAt(file_, 0), 1);
  WriteByteAt(file_, 1, 0x20);
  WriteByteAt(file_, 6, 0x30);  // beyond the end: the gap reads as zero bytes
  AddToWordBE(file_, 2, 1, false);
  EXPECT_EQ(ReadDWordAt(file_, 0), 0x05032001);
  EXPECT_EQ(ReadWordAt(file_, 4), 0);
  EXPECT_EQ(ReadByteAt(file_, 6), 0x30);
  EXPECT_EQ(ReadFileBytes(file_), (std::vector<unsigned char>{1, 0x20, 3, 5, 0, 0, 0x30}));

  // A replacement hands its new file's bytes on; a new empty file has none.
  EXPECT_EQ(ReadByteAt(other, 0), 7);
  AtomicFile replacement(other);
  const std::uint8_t eight = 8;
  replacement.Write(std::span(&eight, 1));
  replacement.Commit([](const std::string& new_file) { ReadByteAt(new_file, 0); });
  EXPECT_EQ(ReadByteAt(other, 0), 8);
  CreateEmptyFile(other);
  std::uint8_t buffer[1];
  EXPECT_EQ(ReadBytesAt(other, 0, buffer, 1), 0);
  DeleteFileIfExists(other);
  EXPECT_THROW(ReadByteAt(other, 0), IoError);
}

TEST_F(OperationScopeTest, AFailedWriteLeavesTheReadsToTheDisk) {
  WriteFileBytes(file_, {1, 2, 3, 4});
  const OperationScope operation;
  EXPECT_EQ(ReadByteAt(file_, 0), 1);
  zkv::testing::LimitFreeSpace(0);
  EXPECT_THROW(WriteDWordAt(file_, 8, 0x01020304), IoError);
  zkv::testing::LimitFreeSpace(-1);
  // What the failed write left on the disk is what the operation reads.
  EXPECT_EQ(static_cast<std::int64_t>(ReadFileBytes(file_).size()), FileSize(file_));
  std::uint8_t buffer[16];
  EXPECT_EQ(ReadBytesAt(file_, 0, buffer, 16), FileSize(file_));
}

}  // namespace
}  // namespace zkv

namespace zkv {
namespace {

TEST_F(OperationScopeTest, AStretchOfAFileReadsAsAFileOfItsOwn) {
  WriteFileBytes(file_, {0, 0, 'F', 'O', 'R', 'M', 7, 0});
  const std::string name = file_ + ":part";
  const OperationScope operation;
  {
    const StretchAsFile part(name, {file_, 2, 5});
    EXPECT_TRUE(FileExists(name));
    EXPECT_EQ(FileSize(name), 5);
    std::uint8_t bytes[8] = {};
    EXPECT_EQ(ReadBytesAt(name, 0, bytes, 8), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "FORM");
    EXPECT_EQ(ReadByteAt(name, 4), 7);
    EXPECT_THROW(ReadByteAt(name, 5), IoError);
    ASSERT_NE(StretchNamed(name), nullptr);
    EXPECT_EQ(StretchNamed(name)->offset, 2);
  }
  EXPECT_FALSE(FileExists(name));
  EXPECT_THROW(ReadByteAt(name, 0), IoError);
  EXPECT_EQ(ReadFileBytes(file_).size(), 8u) << "nothing was written";
}

}  // namespace
}  // namespace zkv
