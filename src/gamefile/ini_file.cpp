#include "gamefile/ini_file.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/numbers.h"

namespace zkv {

namespace {

// What identifies one version of a file on disk.
struct Signature {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  std::int64_t mtime_ns = 0;
  bool operator==(const Signature&) const = default;
};

Signature SignatureOf(const std::string& file_name) {
  struct stat st {};
  Signature sig;
  if (::stat(file_name.c_str(), &st) == 0) {
    sig.exists = true;
    sig.dev = st.st_dev;
    sig.ino = st.st_ino;
    sig.size = st.st_size;
    sig.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  return sig;
}

enum class LineKind { kOther, kSection, kKey };

struct Line {
  std::string text;  // as in the file, without the line ending
  LineKind kind = LineKind::kOther;
  std::string name;   // section or key name, trimmed
  std::string value;  // key value, trimmed
};

Line ParseLine(std::string text) {
  Line line;
  const std::string trimmed = Trim(text);
  if (!trimmed.empty() && trimmed[0] == '[') {
    const auto close = trimmed.find(']');
    line.kind = LineKind::kSection;
    line.name = Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  } else if (!trimmed.empty() && trimmed[0] != ';') {
    line.kind = LineKind::kKey;
    const auto eq = trimmed.find('=');
    line.name = Trim(trimmed.substr(0, eq));
    if (eq != std::string::npos) line.value = Trim(trimmed.substr(eq + 1));
    if (line.name.empty()) line.kind = LineKind::kOther;
  }
  line.text = std::move(text);
  return line;
}

// The parsed file: its lines and an index of sections and keys.
struct Document {
  Signature signature;
  std::string raw;                // the contents last parsed
  std::int64_t parsed_at_ns = 0;  // when they were read
  std::vector<Line> lines;
  std::string eol = "\r\n";
  bool final_eol = true;

  struct Section {
    std::size_t header = 0;         // line of the header
    std::size_t end = 0;            // one past the section's last line
    std::vector<std::size_t> keys;  // first line of each distinct key, in file order
    std::unordered_map<std::string, std::size_t> by_name;  // lower-case name -> line
  };
  std::unordered_map<std::string, Section> sections;  // lower-case name -> first section

  void Parse(const std::string& content) {
    lines.clear();
    eol = content.find("\r\n") != std::string::npos || content.empty() ? "\r\n" : "\n";
    final_eol = content.empty() || content.back() == '\n';
    std::size_t start = 0;
    while (start < content.size()) {
      auto end = content.find('\n', start);
      if (end == std::string::npos) end = content.size();
      std::string text = content.substr(start, end - start);
      if (!text.empty() && text.back() == '\r') text.pop_back();
      lines.push_back(ParseLine(std::move(text)));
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
        if (current->by_name.try_emplace(LowerAscii(line.name), i).second) {
          current->keys.push_back(i);
        }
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

  const Section* Find(const std::string& section) const {
    const auto it = sections.find(LowerAscii(section));
    return it == sections.end() ? nullptr : &it->second;
  }

  const Line* FindKey(const std::string& section, const std::string& key) const {
    const Section* s = Find(section);
    if (!s) return nullptr;
    const auto it = s->by_name.find(LowerAscii(key));
    return it == s->by_name.end() ? nullptr : &lines[it->second];
  }

  std::string Serialize() const {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      out += lines[i].text;
      if (i + 1 < lines.size() || final_eol) out += eol;
    }
    return out;
  }
};

std::string ReadWholeFile(const std::string& file_name) {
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

std::int64_t NowNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// File times come from a coarse clock: a change made within a few
// milliseconds of the last read may keep size and time. Such a "racy" copy is
// compared by content until the file is older than this margin.
constexpr std::int64_t kRacyMarginNs = 20'000'000;

void Load(Document& doc, const std::string& file_name, const Signature& sig, std::string content) {
  doc.parsed_at_ns = NowNs();
  if (content != doc.raw || doc.lines.empty()) doc.Parse(content);
  doc.raw = std::move(content);
  doc.signature = sig;
}

// The current contents of the file, parsed again only when the file changed.
Document& Current(const std::string& file_name) {
  auto& slot = Cache()[file_name];
  const Signature sig = SignatureOf(file_name);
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
  doc.final_eol = changed.final_eol;
  doc.Index();
  doc.raw = content;
  doc.parsed_at_ns = NowNs();
  doc.signature = SignatureOf(file_name);
}

void Store(const std::string& file_name, Document& doc, std::vector<Line> lines) {
  Document changed = doc;
  changed.lines = std::move(lines);
  Store(file_name, doc, std::move(changed));
}

// Sets keys of one section in a working copy of the document, as one Windows
// profile write per key would, in the order given: a key that is there gets
// its new value on its own line; the new ones follow the section's last key
// (or its header) in the order given, or start the section at the end of the
// file. The index is rebuilt once, so many keys cost no more than one pass.
void SetKeys(Document& doc, const std::string& section,
             const std::vector<std::pair<std::string, std::string>>& values) {
  const Document::Section* s = doc.Find(section);
  std::vector<Line> added;
  std::unordered_map<std::string, std::size_t> added_at;  // lower-case name -> index in added
  for (const auto& [key, value] : values) {
    const std::string lower = LowerAscii(key);
    if (s) {
      const auto it = s->by_name.find(lower);
      if (it != s->by_name.end()) {
        Line& line = doc.lines[it->second];
        line = ParseLine(line.name + "=" + value);  // the same line: the index stays right
        continue;
      }
    }
    const auto [at, fresh] = added_at.try_emplace(lower, added.size());
    if (fresh) {
      added.push_back(ParseLine(key + "=" + value));
    } else {
      Line& line = added[at->second];
      line = ParseLine(line.name + "=" + value);
    }
  }
  if (added.empty()) return;
  if (s) {
    std::size_t at = s->header + 1;
    for (std::size_t i = s->header + 1; i < s->end; ++i) {
      if (doc.lines[i].kind == LineKind::kKey) at = i + 1;
    }
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at),
                     std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  } else {
    if (!doc.lines.empty() && !Trim(doc.lines.back().text).empty()) doc.lines.push_back(Line{});
    doc.lines.push_back(ParseLine("[" + section + "]"));
    doc.lines.insert(doc.lines.end(), std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
    doc.final_eol = true;
  }
  doc.Index();
}

}  // namespace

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
  const Document& doc = Current(file_name_);
  std::vector<std::string> keys;
  if (const Document::Section* s = doc.Find(section)) {
    keys.reserve(s->keys.size());
    for (const std::size_t i : s->keys) keys.push_back(doc.lines[i].name);
  }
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

bool IniFile::SectionExists(const std::string& section) const {
  return Current(file_name_).Find(section) != nullptr;
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
  return Current(file_name_).FindKey(section, key) != nullptr;
}

void IniFile::DeleteKey(const std::string& section, const std::string& key) {
  Document& doc = Current(file_name_);
  const Document::Section* s = doc.Find(section);
  if (!s) return;
  const std::string lower = LowerAscii(key);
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

}  // namespace zkv
