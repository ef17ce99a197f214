#include "gamefile/ini_file.h"

#ifdef _WIN32
#include "gamefile/windows_api.h"
#else
#include <sys/stat.h>
#include <time.h>
#endif

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/memory_folder.h"
#include "gamefile/numbers.h"
#include "gamefile/text_encoding.h"

namespace zkv {

namespace {

// What identifies one version of a file on disk.
struct Signature {
  bool exists = false;
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  bool operator==(const Signature&) const = default;
};

#ifdef _WIN32
// File times and the clock in 100 ns steps since 1601, as nanoseconds.
std::int64_t FileTimeNs(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime) *
         100;
}

Signature SignatureOf(const std::string& file_name) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  Signature sig;
  if (GetFileAttributesExA(file_name.c_str(), GetFileExInfoStandard, &data) &&
      !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    sig.exists = true;
    sig.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                         data.nFileSizeLow);
    sig.mtime_ns = FileTimeNs(data.ftLastWriteTime);
  }
  return sig;
}

std::int64_t NowNs() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  return FileTimeNs(now);
}
#else
Signature SignatureOf(const std::string& file_name) {
  struct stat st {};
  Signature sig;
  if (::stat(file_name.c_str(), &st) == 0) {
    sig.exists = true;
    sig.dev = static_cast<std::uint64_t>(st.st_dev);
    sig.ino = static_cast<std::uint64_t>(st.st_ino);
    sig.size = static_cast<std::int64_t>(st.st_size);
    sig.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  return sig;
}

std::int64_t NowNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
#endif

enum class LineKind { kOther, kSection, kKey };

struct Line {
  std::string text;  // as in the file, without the line ending
  std::string eol;   // its own line ending: "\r\n", "\n", or at the end "\r" or none
  LineKind kind = LineKind::kOther;
  std::string name;   // section or key name, trimmed
  std::string value;  // key value as read: trimmed, one pair of matching quotes dropped
};

// Trim without a copy: files are parsed at every change, so a line costs no
// more strings than it keeps.
std::string_view Trimmed(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

// One pair of matching double or single quotes around a value is dropped.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// A section header needs its closing bracket, a key its equals sign and a
// name; a line starting with ';' is a comment. Anything else is kept but
// means nothing.
Line ParseLine(std::string text, std::string eol = {}) {
  Line line;
  line.eol = std::move(eol);
  const std::string_view trimmed = Trimmed(text);
  if (!trimmed.empty() && trimmed[0] == '[') {
    const auto close = trimmed.find(']');
    if (close != std::string_view::npos) {
      line.kind = LineKind::kSection;
      line.name = Trimmed(trimmed.substr(1, close - 1));
    }
  } else if (!trimmed.empty() && trimmed[0] != ';') {
    const auto eq = trimmed.find('=');
    if (eq != std::string_view::npos) {
      line.name = Trimmed(trimmed.substr(0, eq));
      line.value = Unquote(Trimmed(trimmed.substr(eq + 1)));
      if (!line.name.empty()) line.kind = LineKind::kKey;
    }
  }
  line.text = std::move(text);
  return line;
}

// How the file's text is stored. A UTF-16 file (as Windows tools write them)
// is worked on as UTF-8 and written back as UTF-16; a byte-order mark stays.
enum class Encoding { kBytes, kUtf8Bom, kUtf16Le };

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

Encoding EncodingOf(std::string_view content) {
  if (content.substr(0, kUtf8Bom.size()) == kUtf8Bom) return Encoding::kUtf8Bom;
  if (content.substr(0, kUtf16LeBom.size()) == kUtf16LeBom) return Encoding::kUtf16Le;
  return Encoding::kBytes;
}

// The text of the file contents, without a byte-order mark. An odd last byte
// of a UTF-16 file is no unit; it is kept in `tail`.
std::string DecodeText(std::string_view content, Encoding encoding, std::string& tail) {
  tail.clear();
  switch (encoding) {
    case Encoding::kBytes:
      return std::string(content);
    case Encoding::kUtf8Bom:
      return std::string(content.substr(kUtf8Bom.size()));
    case Encoding::kUtf16Le: {
      const std::string_view body = content.substr(kUtf16LeBom.size());
      std::u16string units(body.size() / 2, u'\0');
      for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(body[2 * i]) |
                                         (static_cast<unsigned char>(body[2 * i + 1]) << 8));
      }
      if (body.size() % 2) tail = std::string(body.substr(body.size() - 1));
      return Utf16ToUtf8(units);
    }
  }
  return std::string(content);
}

std::string EncodeText(const std::string& text, Encoding encoding, const std::string& tail) {
  switch (encoding) {
    case Encoding::kBytes:
      return text;
    case Encoding::kUtf8Bom:
      return std::string(kUtf8Bom) + text;
    case Encoding::kUtf16Le: {
      std::string out(kUtf16LeBom);
      for (const char16_t unit : Utf8ToUtf16(text)) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
      }
      return out + tail;
    }
  }
  return text;
}

// The parsed file: its lines and an index of sections and keys.
struct Document {
  Signature signature;
  std::string raw;                // the contents last parsed, as on disk
  std::int64_t parsed_at_ns = 0;  // when they were read
  std::uint64_t version = 0;      // changes with the contents (ContentVersion)
  std::vector<Line> lines;
  std::string eol = "\r\n";  // the ending of lines the program adds
  Encoding encoding = Encoding::kBytes;
  std::string tail;  // an odd byte after the last UTF-16 unit

  struct Section {
    std::size_t header = 0;                                // line of the header
    std::size_t end = 0;                                   // one past the section's last line
    std::vector<std::size_t> keys;                         // every key line, in file order
    std::unordered_map<std::string, std::size_t> by_name;  // lower-case name -> first line
  };
  std::unordered_map<std::string, Section> sections;  // lower-case name -> first section

  void Parse(const std::string& content) {
    lines.clear();
    encoding = EncodingOf(content);
    const std::string text = DecodeText(content, encoding, tail);
    eol = text.find("\r\n") != std::string::npos || text.empty() ? "\r\n" : "\n";
    // Every line keeps the ending it has, so that a file of mixed endings
    // (or one that ends in a lone "\r") is written back as it was.
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    while (start < text.size()) {
      auto end = text.find('\n', start);
      std::string ending = end == std::string::npos ? "" : "\n";
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
        ending.insert(0, "\r");
      }
      lines.push_back(ParseLine(std::move(line), std::move(ending)));
      start = end + 1;
    }
    Index();
  }

  void Index() {
    sections.clear();
    Section* current = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Line& line = lines[i];
      if (line.kind == LineKind::kSection) {
        if (current) current->end = i;
        auto [it, inserted] = sections.try_emplace(LowerAscii(line.name));
        // A repeated section header: only the first section counts.
        current = inserted ? &it->second : nullptr;
        if (current) current->header = i;
      } else if (line.kind == LineKind::kKey && current) {
        current->by_name.try_emplace(LowerAscii(line.name), i);
        current->keys.push_back(i);
      }
    }
    if (current) current->end = lines.size();
    // A section that was followed by a repeated header ends at that header;
    // recompute ends for sections closed by any later header.
    for (auto& [name, section] : sections) {
      std::size_t end = section.header + 1;
      while (end < lines.size() && lines[end].kind != LineKind::kSection) ++end;
      section.end = end;
    }
  }

  // Given names are trimmed, as the names in the file are.
  const Section* Find(const std::string& section) const {
    const auto it = sections.find(LowerAscii(Trimmed(section)));
    return it == sections.end() ? nullptr : &it->second;
  }

  const Line* FindKey(const std::string& section, const std::string& key) const {
    const Section* s = Find(section);
    if (!s) return nullptr;
    const auto it = s->by_name.find(LowerAscii(Trimmed(key)));
    return it == s->by_name.end() ? nullptr : &lines[it->second];
  }

  std::string Serialize() const {
    std::string out;
    for (const Line& line : lines) {
      out += line.text;
      out += line.eol;
    }
    return EncodeText(out, encoding, tail);
  }

  // Before lines are added after line `at`: a last line without a "\n" gets
  // one, so that what follows starts a line of its own.
  void EndLine(std::size_t at) {
    std::string& ending = lines[at].eol;
    if (ending.empty()) {
      ending = eol;
    } else if (ending.back() != '\n') {
      ending += '\n';
    }
  }
};

// The signature of a file of a memory folder (the fuzz targets' files): its
// "time" is the folder's count of changes.
Signature CurrentSignature(const std::string& file_name) {
  testing::MemoryFolder* memory = testing::MemoryFolderHolding(file_name);
  if (memory == nullptr) return SignatureOf(file_name);
  Signature sig;
  if (const Bytes* bytes = memory->Find(file_name)) {
    sig.exists = true;
    sig.size = static_cast<std::int64_t>(bytes->size());
    sig.mtime_ns = static_cast<std::int64_t>(memory->changes());
  }
  return sig;
}

std::string ReadWholeFile(const std::string& file_name) {
  // A version of a file that lies inside another (StretchAsFile).
  if (StretchNamed(file_name)) {
    const Bytes* image = ImageOfFile(file_name);
    return image ? std::string(image->begin(), image->end()) : std::string();
  }
  if (testing::MemoryFolder* memory = testing::MemoryFolderHolding(file_name)) {
    const Bytes* bytes = memory->Find(file_name);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }
  std::ifstream in(file_name, std::ios::binary);
  if (!in) return {};
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::unordered_map<std::string, std::shared_ptr<Document>>& Cache() {
  static std::unordered_map<std::string, std::shared_ptr<Document>> cache;
  return cache;
}

// File times come from a coarse clock: a change made within a few
// milliseconds of the last read may keep size and time. Such a "racy" copy is
// compared by content until the file is older than this margin.
constexpr std::int64_t kRacyMarginNs = 20'000'000;

std::uint64_t g_versions = 0;

void Load(Document& doc, const std::string& file_name, const Signature& sig, std::string content) {
  doc.parsed_at_ns = NowNs();
  if (content != doc.raw || doc.lines.empty()) {
    doc.Parse(content);
    doc.version = ++g_versions;
  }
  doc.raw = std::move(content);
  doc.signature = sig;
}

// The current contents of the file, parsed again only when the file changed.
Document& Current(const std::string& file_name) {
  auto& slot = Cache()[file_name];
  const Signature sig = CurrentSignature(file_name);
  if (!slot) {
    slot = std::make_shared<Document>();
    Load(*slot, file_name, sig, sig.exists ? ReadWholeFile(file_name) : std::string());
  } else if (!(slot->signature == sig) ||
             (sig.exists && sig.mtime_ns + kRacyMarginNs >= slot->parsed_at_ns)) {
    Load(*slot, file_name, sig, sig.exists ? ReadWholeFile(file_name) : std::string());
  }
  return *slot;
}

// Writes a changed copy of the document to disk; the cached copy takes the
// change only when the file was written, so a failed write changes nothing.
void Store(const std::string& file_name, Document& doc, Document changed) {
  const std::string content = changed.Serialize();
  // The file holds these very bytes already (it was checked just now): there
  // is nothing to write.
  if (doc.signature.exists && content == doc.raw) return;
  AtomicFile out(file_name);
  out.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(content.data()),
                                          content.size()));
  out.Commit(NoContentCheck);
  doc.lines = std::move(changed.lines);
  doc.Index();
  doc.raw = content;
  doc.parsed_at_ns = NowNs();
  doc.version = ++g_versions;
  doc.signature = CurrentSignature(file_name);
}

void Store(const std::string& file_name, Document& doc, std::vector<Line> lines) {
  Document changed = doc;
  changed.lines = std::move(lines);
  Store(file_name, doc, std::move(changed));
}

// A name or value as a message shows it: the control characters that the
// rules below are about are written out.
std::string Shown(std::string_view text) {
  std::string shown = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\0') {
      shown += "\\0";
    } else if (byte < ' ' || byte == 0x7F) {
      static const char* digits = "0123456789ABCDEF";
      shown += "\\x";
      shown += digits[byte >> 4];
      shown += digits[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

// What no line of the format can hold, in a name or a value alike.
const char* LineRule(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return "cannot contain a NUL character";
  if (text.find_first_of("\r\n") != std::string_view::npos) return "cannot contain a line break";
  return nullptr;
}

std::string Fault(std::string_view what, std::string_view text, const char* rule) {
  return rule ? std::string(what) + " " + Shown(text) + " " + rule + "." : std::string();
}

// Sets keys of one section in a working copy of the document, as one Windows
// profile write per key would, in the order given: a key that is there gets
// its new value on its own line; the new ones follow the section's last key
// (or its header) in the order given, or start the section at the end of the
// file. The index is rebuilt once, so many keys cost no more than one pass.
void SetKeys(Document& doc, const std::string& given_section,
             const std::vector<std::pair<std::string, std::string>>& values) {
  const std::string section = Trim(given_section);
  // A line without a name would be read by nobody: refuse it rather than
  // report a write that changes nothing.
  const auto refuse = [] { throw Error("A setting needs a section and a key name."); };
  if (section.empty()) refuse();
  const Document::Section* s = doc.Find(section);
  std::vector<Line> added;
  std::unordered_map<std::string, std::size_t> added_at;  // lower-case name -> index in added
  for (const auto& [given_key, value] : values) {
    const std::string key = Trim(given_key);
    if (key.empty()) refuse();
    const std::string lower = LowerAscii(key);
    if (s) {
      const auto it = s->by_name.find(lower);
      if (it != s->by_name.end()) {
        // The same line with its own ending: the index stays right.
        Line& line = doc.lines[it->second];
        line = ParseLine(line.name + "=" + value, std::move(line.eol));
        continue;
      }
    }
    const auto [at, fresh] = added_at.try_emplace(lower, added.size());
    if (fresh) {
      added.push_back(ParseLine(key + "=" + value, doc.eol));
    } else {
      Line& line = added[at->second];
      line = ParseLine(line.name + "=" + value, doc.eol);
    }
  }
  if (added.empty()) return;
  if (s) {
    std::size_t at = s->header + 1;
    for (std::size_t i = s->header + 1; i < s->end; ++i) {
      if (doc.lines[i].kind == LineKind::kKey) at = i + 1;
    }
    doc.EndLine(at - 1);
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at),
                     std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  } else {
    if (!doc.lines.empty()) {
      doc.EndLine(doc.lines.size() - 1);
      if (!Trim(doc.lines.back().text).empty()) doc.lines.push_back(ParseLine("", doc.eol));
    }
    doc.lines.push_back(ParseLine("[" + section + "]", doc.eol));
    doc.lines.insert(doc.lines.end(), std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
  }
  doc.Index();
}

}  // namespace

std::string KeyNameFault(std::string_view key, std::string_view what) {
  const std::string name = Trim(key);  // a key is written and read trimmed
  const char* rule = LineRule(name);
  if (!rule && name.find('=') != std::string::npos) rule = "cannot contain \"=\"";
  if (!rule && name.starts_with(';')) rule = "cannot start with \";\"";
  if (!rule && name.starts_with('[')) rule = "cannot start with \"[\"";
  return Fault(what, name, rule);
}

std::string ValueFault(std::string_view value, std::string_view what) {
  return Fault(what, value, LineRule(value));
}

std::string SectionNameFault(std::string_view section, std::string_view what) {
  const std::string name = Trim(section);
  const char* rule = LineRule(name);
  if (!rule && name.find(']') != std::string::npos) rule = "cannot contain \"]\"";
  return Fault(what, name, rule);
}

IniFile::IniFile(std::string file_name) : file_name_(std::move(file_name)) {}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
  const Line* line = Current(file_name_).FindKey(section, key);
  return line ? line->value : fallback;
}

std::int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int32_t fallback) const {
  const Line* line = Current(file_name_).FindKey(section, key);
  return line ? IniInteger(line->value, fallback) : fallback;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
  WriteStrings(section, {{key, value}});
}

void IniFile::WriteStrings(const std::string& section,
                           const std::vector<std::pair<std::string, std::string>>& values) {
  // What no read would find as written is refused before anything is written.
  const auto refuse = [&](const std::string& fault) {
    if (fault.empty()) return;
    throw Error(fault + " Nothing was written to [" + Trim(section) + "] of " + file_name_ + ".");
  };
  refuse(SectionNameFault(section));
  for (const auto& [key, value] : values) {
    refuse(KeyNameFault(key));
    refuse(ValueFault(value));
  }
  Document& doc = Current(file_name_);
  // Every key there already, written just so: nothing would change.
  const bool unchanged =
      doc.signature.exists && std::all_of(values.begin(), values.end(), [&](const auto& kv) {
        const Line* line = doc.FindKey(section, kv.first);
        return line && line->text == line->name + "=" + kv.second;
      });
  if (unchanged) return;
  Document changed = doc;
  SetKeys(changed, section, values);
  Store(file_name_, doc, std::move(changed));
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
  std::vector<std::string> keys;
  for (auto& [key, value] : ReadSectionValues(section)) keys.push_back(std::move(key));
  return keys;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionValues(
    const std::string& section) const {
  const Document& doc = Current(file_name_);
  std::vector<std::pair<std::string, std::string>> pairs;
  if (const Document::Section* s = doc.Find(section)) {
    pairs.reserve(s->keys.size());
    for (const std::size_t i : s->keys) pairs.emplace_back(doc.lines[i].name, doc.lines[i].value);
  }
  return pairs;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadDistinctValues(
    const std::string& section) const {
  const Document& doc = Current(file_name_);
  std::vector<std::pair<std::string, std::string>> pairs;
  if (const Document::Section* s = doc.Find(section)) {
    for (const std::size_t i : s->keys) {
      if (s->by_name.at(LowerAscii(doc.lines[i].name)) != i) continue;  // a later duplicate
      pairs.emplace_back(doc.lines[i].name, doc.lines[i].value);
    }
  }
  return pairs;
}

std::vector<std::string> IniFile::ReadDistinctKeys(const std::string& section) const {
  std::vector<std::string> keys;
  for (auto& [key, value] : ReadDistinctValues(section)) keys.push_back(std::move(key));
  return keys;
}

IniSection IniFile::Section(const std::string& section) const {
  const Document& doc = Current(file_name_);
  IniSection taken;
  if (const Document::Section* s = doc.Find(section)) {
    for (const auto& [name, line] : s->by_name) taken.values_.emplace(name, doc.lines[line].value);
  }
  return taken;
}

std::string IniSection::ReadString(const std::string& key, const std::string& fallback) const {
  const auto it = values_.find(LowerAscii(Trimmed(key)));
  return it == values_.end() ? fallback : it->second;
}

std::int32_t IniSection::ReadInteger(const std::string& key, std::int32_t fallback) const {
  const auto it = values_.find(LowerAscii(Trimmed(key)));
  return it == values_.end() ? fallback : IniInteger(it->second, fallback);
}

bool IniSection::ReadBool(const std::string& key, bool fallback) const {
  return ReadInteger(key, fallback ? 1 : 0) != 0;
}

bool IniFile::SectionExists(const std::string& section) const {
  return Current(file_name_).Find(section) != nullptr;
}

std::uint64_t IniFile::ContentVersion() const { return Current(file_name_).version; }

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
  return Current(file_name_).FindKey(section, key) != nullptr;
}

void IniFile::DeleteKey(const std::string& section, const std::string& key) {
  Document& doc = Current(file_name_);
  const Document::Section* s = doc.Find(section);
  if (!s) return;
  const std::string lower = LowerAscii(Trim(key));
  std::vector<Line> lines = doc.lines;
  bool removed = false;
  // Every line of that key goes, duplicates included, so the key is really gone.
  for (std::size_t i = s->end; i-- > s->header + 1;) {
    if (lines[i].kind == LineKind::kKey && LowerAscii(lines[i].name) == lower) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    }
  }
  if (removed) Store(file_name_, doc, std::move(lines));
}

void IniFile::EraseSection(const std::string& section) {
  Document& doc = Current(file_name_);
  const Document::Section* s = doc.Find(section);
  if (!s) return;
  std::vector<Line> lines = doc.lines;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(s->header),
              lines.begin() + static_cast<std::ptrdiff_t>(s->end));
  Store(file_name_, doc, std::move(lines));
}

void FlushIniFile(const std::string& file_name) { Cache().erase(file_name); }

IniContents ReadIniContents(const std::string& file_name) {
  IniContents contents;
  Document doc;
  doc.Parse(ReadWholeFile(file_name));
  IniContents::Section* current = nullptr;
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    const Line& line = doc.lines[i];
    if (line.text.find('\0') != std::string::npos) contents.text = false;
    if (line.kind == LineKind::kSection) {
      const Document::Section* s = doc.Find(line.name);
      if (s && s->header == i) {
        contents.sections.push_back({line.name, {}});
        current = &contents.sections.back();
        continue;
      }
      current = nullptr;  // a repeated section: no read sees it
    } else if (line.kind == LineKind::kKey && current) {
      const Document::Section* s = doc.Find(current->name);
      if (s->by_name.at(LowerAscii(line.name)) == i) {
        current->keys.emplace_back(line.name, line.value);
        continue;
      }
    }
    if (!Trim(line.text).empty()) contents.unread_lines.push_back(line.text);
  }
  return contents;
}

}  // namespace zkv
