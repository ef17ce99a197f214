/*
 * Gives a test its own folder, deleted with the object, and reads and writes whole files. The byte
 * functions go through the text ones, which open files in binary mode, so line ends and zero bytes
 * pass unchanged.
 */
#include "support/temp_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace zkv::testing {

TempDir::TempDir() {
#ifdef _WIN32
  // A new folder of a name not taken yet.
  std::random_device random;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const auto candidate =
        std::filesystem::temp_directory_path() / ("zkvtest-" + std::to_string(random()));
    // create_directory returns false for a folder that already exists, so a taken name leads to
    // another attempt.
    if (std::filesystem::create_directory(candidate)) path_ = candidate;
  }
  if (path_.empty()) throw std::runtime_error("no temporary folder");
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "zkvtest-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so pattern then holds the real path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TempDir::~TempDir() {
  // The error code keeps the file system calls from throwing out of the destructor.
  std::error_code ec;
  // Read-only files and folders made by a test must not stop the clean-up.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    ::chmod(it->path().string().c_str(), 0755);
  }
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFileText(const std::string& file_name) {
  std::ifstream in(file_name, std::ios::binary);
  // A file that cannot be opened gives an empty string, just as an empty file does.
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<unsigned char> ReadFileBytes(const std::string& file_name) {
  const std::string text = ReadFileText(file_name);
  return std::vector<unsigned char>(text.begin(), text.end());
}

void WriteFileText(const std::string& file_name, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(file_name).parent_path());
  std::ofstream out(file_name, std::ios::binary | std::ios::trunc);
  out << text;
}

void WriteFileBytes(const std::string& file_name, const std::vector<unsigned char>& bytes) {
  WriteFileText(file_name, std::string(bytes.begin(), bytes.end()));
}

std::string Utf16LeText(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  for (const char16_t unit : text) {
    // For example, the unit 0x20AC becomes the bytes AC and 20.
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  }
  return out;
}

}  // namespace zkv::testing
