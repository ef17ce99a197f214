#include "gamefile/file_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/memory_folder.h"
#include "support/temp_dir.h"

namespace zkv {
namespace {

using Buffer = std::vector<std::uint8_t>;

// The same transfers on a file on disk and on a memory file leave the same
// bytes, and a second descriptor of either file reads them from its start.
TEST(FileDescriptorTest, DiskAndMemoryFilesTransferAlike) {
  testing::TempDir dir;
  const std::string disk_name = dir / "file.bin";
  testing::MemoryFolder memory("/zkv-test-memory/");
  const std::string memory_name = "/zkv-test-memory/file.bin";
  memory.Put(memory_name, {});
  struct Kind {
    const std::string& name;
    std::function<FileDescriptor()> open;
  };
  const Kind kinds[] = {
      {disk_name, [&] { return FileDescriptor::Open(disk_name, O_RDWR | O_CREAT, 0666); }},
      {memory_name, [&] { return FileDescriptor(memory, *memory.Find(memory_name), memory_name); }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::uint64_t changes = memory.changes();
    {
      FileDescriptor file = kind.open();
      const std::array<std::uint8_t, 5> abcde = {'a', 'b', 'c', 'd', 'e'};
      file.Write(abcde.data(), 3);
      file.Write(abcde.data() + 3, 2);
      file.WriteAt(7, abcde.data(), 1);  // beyond the end: the gap reads as zeros
      EXPECT_EQ(file.Size(), 8);
      EXPECT_FALSE(file.IsDirectory());
      Buffer all(10);
      EXPECT_EQ(file.ReadAt(0, all.data(), all.size()), 8u);
      all.resize(8);
      EXPECT_EQ(all, (Buffer{'a', 'b', 'c', 'd', 'e', 0, 0, 'a'}));
      EXPECT_EQ(file.ReadAt(8, all.data(), 1), 0u);
      file.Close();
    }
    // A memory file's folder sees every write (its readers' caches rely on it).
    if (&kind.name == &memory_name) {
      EXPECT_EQ(memory.changes(), changes + 3);
    }

    FileDescriptor again = kind.open();
    Buffer part(3);
    EXPECT_EQ(again.Read(part.data(), part.size()), 3u);
    EXPECT_EQ(part, (Buffer{'a', 'b', 'c'}));
    part.resize(8);
    EXPECT_EQ(again.Read(part.data(), part.size()), 5u);  // only to the end
    part.resize(5);
    EXPECT_EQ(part, (Buffer{'d', 'e', 0, 0, 'a'}));
  }
}

// Failures name the file by the name it was opened with.
TEST(FileDescriptorTest, FailuresNameTheFile) {
  testing::TempDir dir;
  const std::string missing = dir / "missing.bin";
  try {
    FileDescriptor::Open(missing, O_RDONLY);
    ADD_FAILURE() << "a missing file opened";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kIoFileNotFound);
    EXPECT_EQ(e.file(), missing);
  }

  testing::MemoryFolder memory("/zkv-test-memory/");
  const std::string name = "/zkv-test-memory/small.bin";
  memory.Put(name, Buffer{1});
  const FileDescriptor file(memory, *memory.Find(name), name);
  std::uint8_t byte = 0;
  const std::function<void()> failing[] = {
      [&] { file.ReadAt(-1, &byte, 1); },
      [&] { file.WriteAt(-1, &byte, 1); },
      [&] { file.WriteAt(testing::kMemoryFileLimit, &byte, 1); },
  };
  const int codes[] = {kIoNegativeSeek, kIoNegativeSeek, kIoDiskFull};
  for (std::size_t i = 0; i < std::size(failing); ++i) {
    SCOPED_TRACE(i);
    try {
      failing[i]();
      ADD_FAILURE() << "no failure";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), codes[i]);
      EXPECT_EQ(e.file(), name);
    }
  }
  EXPECT_EQ(*memory.Find(name), Buffer{1});
}

}  // namespace
}  // namespace zkv
