// A settings file in any encoding (plain bytes, UTF-8 or UTF-16 with their
// byte-order marks) and any mix of line endings, read, one key written with a
// fuzzed name and value, and read again. A write that is refused leaves the
// file as it was; one that is taken reads back as written, and every other
// line of the file stays byte for byte, its line ending included.
#include <algorithm>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"
#include "gamefile/ini_file.h"
#include "gamefile/numbers.h"
#include "gamefile/text_encoding.h"

namespace zkv::fuzz {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

// The lines of a file as its bytes hold them, each with its own ending (what
// follows the last line feed is a line too), after the byte-order mark; a
// UTF-16 file ends a line at the unit U+000A, and an odd last byte of it is
// no unit.
struct RawLines {
  std::string mark;
  std::vector<std::string> lines;
  std::string odd_byte;
};

RawLines SplitLines(const std::string& file) {
  RawLines raw;
  const bool utf16 = file.starts_with(kUtf16Mark);
  if (utf16) raw.mark = kUtf16Mark;
  if (file.starts_with(kUtf8Mark)) raw.mark = kUtf8Mark;
  std::string_view text = std::string_view(file).substr(raw.mark.size());
  if (utf16 && text.size() % 2 != 0) {
    raw.odd_byte = text.back();
    text.remove_suffix(1);
  }
  const std::size_t unit = utf16 ? 2 : 1;
  std::size_t start = 0;
  for (std::size_t at = 0; at + unit <= text.size(); at += unit) {
    if (text[at] == '\n' && (!utf16 || text[at + 1] == '\0')) {
      raw.lines.emplace_back(text.substr(start, at + unit - start));
      start = at + unit;
    }
  }
  if (start < text.size()) raw.lines.emplace_back(text.substr(start));
  return raw;
}

// The line ending a raw line has: "\r\n", "\n", "\r" (at the end of a file)
// or none, as its units.
std::string EndingOf(const std::string& line, bool utf16) {
  const std::string cr = utf16 ? std::string("\r\0", 2) : "\r";
  const std::string lf = utf16 ? std::string("\n\0", 2) : "\n";
  std::string ending;
  std::string_view rest = line;
  if (rest.ends_with(lf)) {
    ending = lf;
    rest.remove_suffix(lf.size());
  }
  if (rest.ends_with(cr)) ending.insert(0, cr);
  return ending;
}

// The value as the format reads it back: trimmed, one pair of matching quotes dropped.
std::string AsRead(const std::string& value) {
  std::string read = Trim(value);
  if (read.size() >= 2 && (read.front() == '"' || read.front() == '\'') &&
      read.back() == read.front()) {
    read = read.substr(1, read.size() - 2);
  }
  return read;
}

// What the format keeps of a text in a UTF-16 file: the text once written
// and read there. (A byte that is no UTF-8 is stored as the character of its
// value, and reads back as that character in UTF-8.)
std::string AsUtf16Holds(const std::string& text) { return Utf16ToUtf8(Utf8ToUtf16(text)); }

// Whether a refusal can be right: the name or value holds a character that
// the format gives a meaning of its own (or the name is empty).
bool MayBeRefused(const std::string& section, const std::string& key, const std::string& value) {
  const auto holds = [](const std::string& text, std::string_view characters) {
    return text.find_first_of(characters) != std::string::npos;
  };
  const std::string_view breaks("\r\n\0", 3);
  return Trim(section).empty() || Trim(key).empty() || holds(section, breaks) ||
         holds(key, breaks) || holds(value, breaks) || holds(section, "]") || holds(key, "=;[");
}

}  // namespace

ZKV_FUZZ_TARGET(ini_lines) {
  const std::uint8_t encoding = input.Byte() % 3;
  std::string section = input.TextPart();
  std::string key = input.TextPart();
  std::string value = input.TextPart();
  const auto body = input.Rest();
  static const std::string file = MemoryGame().Path("uxinfo.dat");
  std::string before = encoding == 1 ? std::string(kUtf8Mark) : "";
  if (encoding == 2) before = kUtf16Mark;
  before.append(body.begin(), body.end());
  Memory().Put(file, TextBytes(before));
  const FreshSettings fresh({file});
  const bool utf16 = before.starts_with(kUtf16Mark);
  if (utf16) {
    section = AsUtf16Holds(section);
    key = AsUtf16Holds(key);
    value = AsUtf16Holds(value);
  }

  IniFile ini(file);
  const bool existed = ini.ValueExists(section, key);
  try {
    ini.WriteString(section, key, value);
  } catch (const Error&) {
    const Bytes& after = *Memory().Find(file);
    Require(std::string(after.begin(), after.end()) == before, "a refused write changed the file");
    Require(MayBeRefused(section, key, value), "a write of an ordinary name and value was refused");
    throw;
  }
  FlushIniFile(file);  // read back from the bytes written, not from the cached copy
  Require(ini.ReadString(section, key, "\x01") == AsRead(value),
          "the key written does not read back with its value");

  // Every line but the one written (or the lines added) stays as it was.
  const Bytes& written = *Memory().Find(file);
  const RawLines old_lines = SplitLines(before);
  const RawLines new_lines = SplitLines(std::string(written.begin(), written.end()));
  Require(new_lines.mark == old_lines.mark && new_lines.odd_byte == old_lines.odd_byte,
          "the byte-order mark or the odd last byte changed");
  const std::vector<std::string>& a = old_lines.lines;
  const std::vector<std::string>& b = new_lines.lines;
  std::size_t same_start = 0;
  while (same_start < a.size() && same_start < b.size() && a[same_start] == b[same_start]) {
    ++same_start;
  }
  std::size_t same_end = 0;
  while (same_end < a.size() - same_start && same_end < b.size() - same_start &&
         a[a.size() - 1 - same_end] == b[b.size() - 1 - same_end]) {
    ++same_end;
  }
  const std::size_t removed = a.size() - same_start - same_end;
  const std::size_t added = b.size() - same_start - same_end;
  if (existed) {
    // The key's line in place, with its own ending.
    Require(removed == added && removed <= 1, [&] {
      return "writing a key of the file changed " + std::to_string(removed) + " lines into " +
             std::to_string(added);
    });
    if (removed == 1) {
      Require(EndingOf(a[same_start], utf16) == EndingOf(b[same_start], utf16),
              "the line of the key written changed its line ending");
    }
    return;
  }
  // A new key: its line (after a new section's header, and a blank line
  // before that), and a line feed for the line before when it was the last
  // one and had none.
  Require(removed <= 1 && added >= removed + 1 && added <= removed + 3, [&] {
    return "adding a key changed " + std::to_string(removed) + " lines into " +
           std::to_string(added);
  });
  if (removed == 1) {
    // Only the last line can lack a line feed; it gets one ("\n", or "\r\n"
    // after a line without any ending).
    const std::string lf = utf16 ? std::string("\n\0", 2) : "\n";
    const std::string crlf = utf16 ? std::string("\r\0\n\0", 4) : "\r\n";
    const std::string& old_last = a[same_start];
    const std::string& now = b[same_start];
    const bool had_none = EndingOf(old_last, utf16).empty();
    Require(same_start + 1 == a.size() && EndingOf(old_last, utf16).find(lf) == std::string::npos &&
                (now == old_last + lf || (had_none && now == old_last + crlf)),
            "adding a key changed a line other than the last one without a line feed");
  }
}

}  // namespace zkv::fuzz
