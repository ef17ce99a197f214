// An open file that is closed on every path, with the transfers every file
// operation of the core is built from: a descriptor of a file on disk, or a
// file of the memory folder of the fuzz targets (testing::MemoryFolder).
// Failures raise IoError under the name the file was opened by. The file
// refers to that name, which must outlive it, so that opening one allocates
// nothing (a mesh load must not).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zkv {

namespace testing {
class MemoryFolder;
}

class FileDescriptor {
 public:
  FileDescriptor(int fd, const std::string& name) : fd_(fd), name_(&name) {}
  FileDescriptor(int fd, std::string&& name) = delete;  // the name must outlive the file
  // A file of the memory folder: its bytes, which stay where they are while
  // the folder exists.
  FileDescriptor(testing::MemoryFolder& folder, std::vector<std::uint8_t>& memory,
                 const std::string& name)
      : folder_(&folder), memory_(&memory), name_(&name) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  // Opens a file on disk with the flags of open() (the descriptor is not
  // inherited by programs this one starts); mode for a file it creates.
  static FileDescriptor Open(const std::string& name, int flags, int mode = 0);

  // The descriptor of a file on disk; -1 for a memory file or a closed one.
  int get() const { return fd_; }
  const std::string& name() const { return *name_; }

  std::int64_t Size() const;
  // The file's type and permission bits, as stat() gives them.
  unsigned Mode() const;
  // Whether the descriptor names a folder rather than a file.
  bool IsDirectory() const;
  // Reads up to count bytes at pos; fewer only at the end of the file.
  std::size_t ReadAt(std::int64_t pos, std::uint8_t* buffer, std::size_t count) const;
  // Reads up to count bytes at the current position; fewer only at the end.
  std::size_t Read(std::uint8_t* buffer, std::size_t count);
  // Writes all count bytes at pos; a write that makes no progress is "Disk
  // full". A memory file grows (the gap reads as zeros) up to
  // testing::kMemoryFileLimit, beyond which the write is "Disk full" too.
  void WriteAt(std::int64_t pos, const std::uint8_t* bytes, std::size_t count) const;
  // Writes all count bytes at the current position, as WriteAt.
  void Write(const std::uint8_t* bytes, std::size_t count);
  // Closes the file now, raising the failure of the close (a file on disk
  // may report a failed write only there).
  void Close();

 private:
  int fd_ = -1;
  testing::MemoryFolder* folder_ = nullptr;
  std::vector<std::uint8_t>* memory_ = nullptr;
  std::int64_t memory_position_ = 0;  // the current position of a memory file
  const std::string* name_;
};

}  // namespace zkv
