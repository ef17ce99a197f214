// A fresh folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zkv::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder with a trailing separator ("/", on Windows "\\").
  std::string str() const { return (path_ / "").make_preferred().string(); }
  // A path inside the folder, written with the system's separator.
  std::string operator/(const std::string& relative) const {
    return (path_ / relative).make_preferred().string();
  }

 private:
  std::filesystem::path path_;
};

// Whole-file helpers for assertions.
std::string ReadFileText(const std::string& file_name);
std::vector<unsigned char> ReadFileBytes(const std::string& file_name);
void WriteFileText(const std::string& file_name, const std::string& text);
void WriteFileBytes(const std::string& file_name, const std::vector<unsigned char>& bytes);
// A text file as Windows tools write one: the UTF-16LE byte-order mark, then
// each unit low byte first.
std::string Utf16LeText(std::u16string_view text);

}  // namespace zkv::testing
