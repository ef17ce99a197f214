/*
 * Joins sections into INI text with one chosen line ending and passes it to write_text_file.
 */
#include "testkit/ini_writer.h"

#include "testkit/files.h"

namespace zkv::testkit {

std::string ini_text(const IniDocument& doc, LineEnd line_end) {
  const char* eol = line_end == LineEnd::kCrLf ? "\r\n" : "\n";
  std::string text;
  for (const IniSection& s : doc) {
    text += "[" + s.name + "]" + eol;
    for (const auto& [key, value] : s.entries) text += key + "=" + value + eol;
    // A blank line closes each section, the last one and empty ones included.
    text += eol;
  }
  return text;
}

void write_ini(const std::filesystem::path& path, const IniDocument& doc, LineEnd line_end) {
  write_text_file(path, ini_text(doc, line_end));
}

}  // namespace zkv::testkit
