// What `zkv set` does with a record of any kind: fuzzed field names and typed
// values through the record's checks, then its page's save. A set that is
// refused writes nothing; one that is taken saves a file that loads again
// with every value set as the record showed it, and with every other field
// as it was.
#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "fuzz/harness.h"
#include "records/record_access.h"

namespace zkv::fuzz {

namespace {

using Files = std::vector<std::pair<std::string, Bytes>>;

Files MemoryFiles() {
  Files files;
  for (const std::string& path : Memory().Files()) files.emplace_back(path, *Memory().Find(path));
  return files;
}

std::map<std::string, std::string> ValuesOf(const Record& record) {
  std::map<std::string, std::string> values;
  for (const FieldValue& value : record.Fields()) values[value.field] = value.value;
  return values;
}

}  // namespace

ZKV_FUZZ_TARGET(record_set) {
  const std::span<const RecordKind* const> kinds = RecordKinds();
  const RecordKind& kind = *kinds[input.Byte() % kinds.size()];
  const std::uint8_t pick = input.Byte();
  std::vector<FieldEdit> edits;
  while (!input.empty() && edits.size() < 4) {
    const std::string text = input.TextPart();
    const std::size_t eq = text.find('=');
    edits.push_back({text.substr(0, eq), eq == std::string::npos ? "" : text.substr(eq + 1)});
  }

  PutDemoGame();
  GameSession& session = MemorySession();
  const std::vector<std::string> names = kind.Names(session);
  if (names.empty()) return;
  const RecordEntry entry = FindRecordEntry(kind, session, names[pick % names.size()]);
  const std::unique_ptr<Record> record = kind.Load(session, entry);
  const std::map<std::string, std::string> loaded = ValuesOf(*record);
  const Files before = MemoryFiles();
  try {
    ApplyEdits(kind, *record, edits);
  } catch (const Error&) {
    Require(MemoryFiles() == before, "a refused set wrote a file");
    throw;
  }
  Require(MemoryFiles() == before, "taking the typed values wrote a file before the save");

  const std::string file = session.game.Path(entry.file);
  const Bytes* game_file = Memory().Find(file);
  const Bytes file_before = game_file ? *game_file : Bytes();
  const std::map<std::string, std::string> set = ValuesOf(*record);
  try {
    record->Save();
  } catch (const Error&) {
    const Bytes* now = Memory().Find(file);
    Require(now && *now == file_before, "a save that failed changed the record's file");
    throw;
  }
  const std::unique_ptr<Record> again = kind.Load(session, entry);
  const std::map<std::string, std::string> read = ValuesOf(*again);
  for (const auto& shown : set) {
    const std::string& field = shown.first;
    const std::string& value = shown.second;
    const auto it = read.find(field);
    Require(it != read.end(), [&] { return "the saved record lost its field " + field; });
    const bool edited = std::any_of(edits.begin(), edits.end(),
                                    [&](const FieldEdit& edit) { return edit.field == field; });
    // An edited field reads back as the record showed it once set; any other
    // field as it was loaded.
    const auto was = loaded.find(field);
    Require(edited || was != loaded.end(),
            [&] { return "the set record gained a field " + field; });
    const std::string& expected = edited ? value : was->second;
    Require(it->second == expected, [&] {
      return std::string(kind.singular()) + " \"" + entry.name + "\": " + field +
             " reads back as " + it->second + " after " + (edited ? "setting " : "loading ") +
             expected;
    });
  }
}

}  // namespace zkv::fuzz
