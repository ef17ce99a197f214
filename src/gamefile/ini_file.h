// Settings files in INI format, with the semantics of the Windows profile
// functions that the game's tools rely on:
//  - section and key names match regardless of letter case;
//  - keys are listed in file order; the first of duplicate keys wins;
//  - values are trimmed; integers are decimal, or hexadecimal when the text is
//    longer than two characters and starts with "0x"/"0X"; anything else reads
//    as the caller's default; booleans are written "0" and "1";
//  - every write is on disk when the call returns (the file is replaced
//    atomically, so a failed write never leaves it half-written);
//  - a missing file reads as empty and is created by the first write;
//  - a file changed on disk by anyone is seen at the next read.
// Lines the program does not change (comments, blank lines, unknown lines,
// the spelling of existing keys and the line endings) are kept as they are.
//
// Every IniFile on the same path shares one parsed copy, so the program never
// sees two versions of one file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zkv {

class IniFile {
 public:
  explicit IniFile(std::string file_name);

  const std::string& FileName() const { return file_name_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t fallback) const;
  bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // Several keys of one section in one write: all of them reach the file, or none.
  void WriteStrings(const std::string& section,
                    const std::vector<std::pair<std::string, std::string>>& values);

  // Key names of the section in file order (first spelling of each).
  std::vector<std::string> ReadSection(const std::string& section) const;
  // Key and value pairs of the section in file order.
  std::vector<std::pair<std::string, std::string>> ReadSectionValues(
      const std::string& section) const;
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;

  // Removing a key or section that does not exist is not an error.
  void DeleteKey(const std::string& section, const std::string& key);
  void EraseSection(const std::string& section);

 private:
  std::string file_name_;
};

// Makes sure that the next use of the file sees its current contents on disk
// and that no earlier change of it is pending.
void FlushIniFile(const std::string& file_name);

}  // namespace zkv
