// Files the user names to be read: a folder, a pipe, a device or a file
// larger than its kind ever is are refused, naming the file and the action,
// before a byte is read (a pipe without a writer would block the read, a
// device like /dev/zero would never end).
#include "gamefile/input_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>

#include "gamefile/errors.h"
#include "support/temp_dir.h"

namespace zkv {
namespace {

using testing::TempDir;

// The message of the refusal of `path`, "" when it was read.
std::string Refusal(const std::string& path, std::int64_t limit = kInputFileLimit) {
  try {
    const ErrorAction action("importing the ship");
    ReadInputFile(path, limit, "an exchange file");
    return "";
  } catch (const Error& e) {
    return e.what();
  }
}

TEST(InputFileTest, OnlyAnOrdinaryFileWithinTheLimitIsRead) {
  const TempDir dir;
  const std::string file = dir / "kestrel.zks";
  testing::WriteFileText(file, "[Ship]\n");
  EXPECT_EQ(ReadInputFile(file, kInputFileLimit, "an exchange file").size(), 7u);
  EXPECT_EQ(Refusal(file, 7), "");

  const std::string where = std::filesystem::absolute(file).string() + " while importing the ship";
  EXPECT_EQ(Refusal(file, 6),
            "The file is too large for an exchange file (7 bytes; at most 0 MB)\n" + where);
  // A file far beyond the limit is refused without being read (it is sparse here).
  std::filesystem::resize_file(file, kInputFileLimit + 1);
  EXPECT_EQ(Refusal(file),
            "The file is too large for an exchange file (16777217 bytes; at most 16 MB)\n" + where);

  const std::string folder = dir / "ships";
  std::filesystem::create_directory(folder);
  EXPECT_EQ(Refusal(folder), "This is a folder, not an exchange file\n" +
                                 std::filesystem::absolute(folder).string() +
                                 " while importing the ship");
  EXPECT_EQ(Refusal(dir / "missing.zks"),
            "File not found\n" + std::filesystem::absolute(dir / "missing.zks").string() +
                " while importing the ship");
}

#ifndef _WIN32
TEST(InputFileTest, APipeOrADeviceIsRefusedWithoutOpeningIt) {
  const TempDir dir;
  const std::string pipe = dir / "mod.zkm";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opening a pipe that no one writes would wait for ever.
  EXPECT_EQ(Refusal(pipe), "This is no ordinary file (a pipe or a device), not an exchange file\n" +
                               pipe + " while importing the ship");
  EXPECT_NE(Refusal("/dev/zero").find("This is no ordinary file"), std::string::npos);
}
#endif

}  // namespace
}  // namespace zkv
