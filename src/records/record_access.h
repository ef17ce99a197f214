// Every kind of record the pages edit, reached the same way: a list of named
// records, each with fields that have a stable command-line name, a value as
// the page shows it, the page's check of a typed value, and the page's own
// save. The command line and the field diff know the records through this
// interface alone; each kind implements it on its page's load and save
// functions, so no format or save exists twice.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamefile/field_change.h"
#include "gamefile/record_fields.h"
#include "session/session.h"

namespace zkv {

struct FieldSpec {
  const char* name;     // command-line name, snake_case ("speed_max")
  const char* caption;  // what the page calls it ("Speed, max")
  const char* unit;     // "" for the game's own units, else "ms", "%", "count", ...
  std::int64_t low;     // the values the page accepts
  std::int64_t high;
  bool batch;  // the Batch page can scale it
  int index;   // the kind's own number of the field
};

// A record as its page's chooser lists it, and the game file that holds it
// (a relative game path, "Ships\kestrel.iff").
struct RecordEntry {
  std::string name;
  std::string file;
  std::string caption = {};  // what the page shows beside a number (pilots)
};

struct FieldValue {
  std::string field;  // command-line name
  std::string value;  // as the page shows it
  bool operator==(const FieldValue&) const = default;
};

// A loaded record, as its page holds it between load and save.
class Record {
 public:
  explicit Record(RecordEntry entry) : entry_(std::move(entry)) {}
  virtual ~Record() = default;
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  const RecordEntry& entry() const { return entry_; }

  // The fields the record has and the page lets the user change, in the
  // table's order, with their values as shown.
  virtual std::vector<FieldValue> Fields() const = 0;
  // Whether the record has the field (its item exists and the page saves it).
  virtual bool Has(const FieldSpec& field) const = 0;
  // The value shown now; after Set, the value the page shows once the
  // record is saved and loaded again.
  virtual std::string Value(const FieldSpec& field) const = 0;
  // Takes a typed value through the page's check. A text the page refuses,
  // or a field the record lacks, raises FieldError naming the field; the
  // record then keeps its values. Nothing is written.
  virtual void Set(const FieldSpec& field, std::string_view text) = 0;
  // The page's save of every value, then a load of the saved record. What
  // the page writes when it loads a record (defaults files) is written first
  // when it is missing.
  virtual void Save() = 0;

 private:
  RecordEntry entry_;
};

// The fields of one record of a file, read from a given version of it.
struct FileRecord {
  RecordEntry entry;
  std::vector<FieldValue> values;
  // Where the fields lie in that file: [offset, offset + size).
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
};

// What the field diff needs of a kind: which game files hold its records,
// and the records and fields of a given version of such a file.
class RecordFiles {
 public:
  virtual ~RecordFiles() = default;

  virtual const char* singular() const = 0;  // "ship", as FieldChange::kind
  virtual std::span<const FieldSpec> fields() const = 0;

  // Whether the game file `relative` (a relative game path) holds records of
  // this kind.
  virtual bool HoldsRecords(std::string_view relative) const = 0;
  // What names the records of a file: the kind's list (nothing for kinds
  // whose files name their records themselves).
  virtual std::vector<RecordEntry> Catalogue(GameSession&) const { return {}; }
  // The records that the version at `path` of the game file `relative`
  // holds, named after `catalogue` (the kind's entries that lie in that
  // file, in catalogue order). Raises when that version cannot be read as
  // such a file.
  virtual std::vector<FileRecord> ReadFile(const std::vector<RecordEntry>& catalogue,
                                           std::string_view relative,
                                           const std::string& path) const = 0;
};

// A kind whose records the command line lists, shows and changes.
class RecordKind : public RecordFiles {
 public:
  virtual const char* plural() const = 0;  // "ships"

  // The names of the records in the order of the page's chooser.
  virtual std::vector<std::string> Names(GameSession& session) const = 0;
  // The entry of one of those names (where its record lies), read without
  // touching the other records.
  virtual RecordEntry Entry(GameSession& session, const std::string& name) const = 0;
  // Every entry, in the chooser's order (what Entry gives for each name; a
  // kind whose entries share their files reads each file once).
  virtual std::vector<RecordEntry> List(GameSession& session) const;
  // Loads a record of the list as its page does; raises with the page's
  // message when it cannot be loaded.
  virtual std::unique_ptr<Record> Load(GameSession& session, const RecordEntry& entry) const = 0;
  // The game files a save of the record writes (relative game paths).
  virtual std::vector<std::string> SavedFiles(const RecordEntry& entry) const {
    return {entry.file};
  }

  std::vector<RecordEntry> Catalogue(GameSession& session) const override { return List(session); }
};

// The fields of a field table's rows, in row order (FieldSpec::index is the
// row); `batch` names the rows a batch can scale (none when empty).
std::vector<FieldSpec> FieldSpecsOf(std::span<const FieldRow> rows,
                                    std::span<const char* const> batch = {});

// Every kind the command line changes, in the order of its help.
std::span<const RecordKind* const> RecordKinds();
// Every kind the field diff describes: those, the hardpoints and the flames.
std::span<const RecordFiles* const> RecordFileKinds();
// By singular or plural name; nullptr when there is none.
const RecordKind* FindRecordKind(std::string_view name);
// Whether two relative game paths name the same file (either separator,
// letter case ignored), and the form of a path that this compares.
bool SameGamePath(std::string_view a, std::string_view b);
std::string GamePathKey(std::string_view relative);

// By command-line name; nullptr when the kind has no such field.
const FieldSpec* FindField(const RecordFiles& kind, std::string_view name);
// The field names of a kind, separated by ", " (for messages).
std::string FieldNames(const RecordFiles& kind);

// The list entry of a name: the exact name, else the only one that matches
// regardless of case. Raises Error when there is none or the name is ambiguous.
RecordEntry FindRecordEntry(const RecordKind& kind, GameSession& session, std::string_view name);
// The same within a list already read.
RecordEntry FindRecordEntry(const RecordKind& kind, const std::vector<RecordEntry>& entries,
                            std::string_view name);

// A typed change: field=text.
struct FieldEdit {
  std::string field;
  std::string text;
};

// Takes every edit through the record's checks, in order, and returns what
// changes (old and new as shown; unchanged fields are left out). An unknown
// field or a refused text raises Error naming it; nothing is written either way.
std::vector<FieldChange> ApplyEdits(const RecordKind& kind, Record& record,
                                    const std::vector<FieldEdit>& edits);

}  // namespace zkv
