// An open file descriptor that is closed on every path, with the positioned
// transfers every file operation of the core is built from. Failures raise
// IoError under the name the file was opened by.
#pragma once

#include <cstdint>
#include <string>

namespace zkv {

class FileDescriptor {
 public:
  FileDescriptor(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_), name_(std::move(other.name_)) {
    other.fd_ = -1;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;

  int get() const { return fd_; }
  const std::string& name() const { return name_; }

  std::int64_t Size() const;
  // Whether the descriptor names a folder rather than a file.
  bool IsDirectory() const;
  // Reads up to count bytes at pos; fewer only at the end of the file.
  std::size_t ReadAt(std::int64_t pos, std::uint8_t* buffer, std::size_t count) const;
  // Reads up to count bytes at the current position; fewer only at the end.
  std::size_t Read(std::uint8_t* buffer, std::size_t count) const;
  // Writes all count bytes at pos; a write that makes no progress is "Disk full".
  void WriteAt(std::int64_t pos, const std::uint8_t* bytes, std::size_t count) const;

 private:
  int fd_;
  std::string name_;
};

}  // namespace zkv
