// Settings files in INI format, read as the Windows profile functions read
// them, which the game's tools use:
//  - section and key names match regardless of letter case, and the names
//    given are trimmed as the names in the file are;
//  - a section header needs its closing "]", a key line its "=" (a line
//    without one is no key); lines starting with ";" are comments; of
//    repeated sections only the first counts;
//  - listing a section gives every key line in file order, duplicates
//    included, so a position in the list is the line's position in the
//    file; reading a key gives its first line;
//  - values are trimmed, and one pair of matching double or single quotes
//    around a value is dropped; integers are decimal, or hexadecimal when the
//    text is longer than two characters and starts with "0x"/"0X"; anything
//    else reads as the caller's default; booleans are written "0" and "1";
//  - a file with a UTF-16LE byte-order mark is read as text and written back
//    in UTF-16LE; a UTF-8 byte-order mark is kept;
//  - every write is on disk when the call returns (the file is replaced
//    atomically, so a failed write never leaves it half-written); a write
//    without a section or key name is refused, and so is one that no read
//    would find as written (see the rules below);
//  - a missing file reads as empty and is created by the first write;
//  - a file changed on disk by anyone is seen at the next read.
// Where they differ from the profile functions, these files keep more: lines
// the program does not change (comments, blank lines, unknown lines, the
// spelling of existing keys and each line's own ending, in a file of mixed
// endings too) stay byte for byte, and deleting a key removes every line of
// it, so the key is really gone.
//
// Every IniFile on the same path shares one parsed copy, so the program never
// sees two versions of one file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zkv {

// One section of a settings file as it was when it was taken, for a reader
// that looks up many keys of it: the answers the reads of the file give, with
// one look at the file for all of them.
class IniSection {
 public:
  std::string ReadString(const std::string& key, const std::string& fallback) const;
  std::int32_t ReadInteger(const std::string& key, std::int32_t fallback) const;
  bool ReadBool(const std::string& key, bool fallback) const;

 private:
  friend class IniFile;
  std::unordered_map<std::string, std::string> values_;  // lower-case name -> value read
};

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

  // Every key line of the section in file order, duplicates included: what
  // numbers by position (the weapon lists, the pilot captions) uses this.
  std::vector<std::string> ReadSection(const std::string& section) const;
  // The same lines as key and value pairs, each with its own value.
  std::vector<std::pair<std::string, std::string>> ReadSectionValues(
      const std::string& section) const;
  // Each key once (its first line, first spelling), with the value a read of
  // it gives: what is looked up by name (the catalogue) uses this.
  std::vector<std::string> ReadDistinctKeys(const std::string& section) const;
  std::vector<std::pair<std::string, std::string>> ReadDistinctValues(
      const std::string& section) const;
  // The section as it is now (empty when it is missing).
  IniSection Section(const std::string& section) const;
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  // A number that changes whenever the contents read change (a write, or a
  // change on disk seen now), for readers that keep what they derived.
  std::uint64_t ContentVersion() const;

  // Removing a key or section that does not exist is not an error.
  void DeleteKey(const std::string& section, const std::string& key);
  void EraseSection(const std::string& section);

 private:
  std::string file_name_;
};

// Makes sure that the next use of the file sees its current contents on disk
// and that no earlier change of it is pending.
void FlushIniFile(const std::string& file_name);

// The rules for what is written, each a sentence naming the text as `what`
// and the rule it breaks ("The key name "a=b" cannot contain "="."), or ""
// when it can be written. A key name (trimmed, as it is written) holds no
// "=", starts with neither ";" nor "[" (the line would be a comment or a
// section); a section name holds no "]"; no name or value holds a line break
// or a NUL character. Every write checks them and refuses with that sentence;
// callers that write several files check first, so that none is written.
std::string KeyNameFault(std::string_view key, std::string_view what = "The key name");
std::string ValueFault(std::string_view value, std::string_view what = "The value");
std::string SectionNameFault(std::string_view section, std::string_view what = "The section name");

// One version of a settings file as reads see it, for comparing versions:
// its sections in file order (of repeated ones the first), each key once
// with the value a read gives (its first line, its first spelling), and the
// lines no read sees, as they stand (comments, lines without "=", the later
// lines of a key, the lines of a repeated section or before the first
// section; blank lines are left out). It is read as a whole at the call,
// past the shared copy of IniFile; a missing file reads as empty.
struct IniContents {
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
  };
  std::vector<Section> sections;
  std::vector<std::string> unread_lines;
  // False when the text holds a zero byte: then it is no settings file.
  bool text = true;
};
IniContents ReadIniContents(const std::string& file_name);

}  // namespace zkv
