/*
 * Presents the pilots of the pilot table as records that can be listed, loaded, edited and saved.
 * Names, entries and loads each start from a fresh listing of the table, so nothing is cached
 * between calls. Loading turns a pilot's number into the offset of its record; edits then change
 * values held in memory, and only a save writes them to the table. The field diff takes another
 * route: it reads whatever copy of the table it is given, by record offsets, without a session.
 */
#include "records/pilot_records.h"

#include "gamefile/checked_save.h"
#include "gamefile/file_access.h"
#include "tools/pilot_table.h"

namespace zkv {

namespace {

constexpr const char* kPilotTable = "pilots\\pilots.iff";

std::vector<PilotEntry> Pilots(GameSession& session) {
  const std::string table = PilotTablePath(session.game);
  if (!FileExists(table)) throw Error("File " + table + " not found. Cannot load pilots!");
  return ListPilots(session.game);
}

class PilotRecord : public Record {
 public:
  // The offset is taken once and used again by Save, so the records in the table must not move
  // while this object is alive.
  PilotRecord(GameSession& session, RecordEntry entry, std::int32_t offset)
      : Record(std::move(entry)), table_(PilotTablePath(session.game)), offset_(offset) {
    values_ = ReadPilotValues(table_, offset_);
  }

  std::vector<FieldValue> Fields() const override {
    std::vector<FieldValue> fields;
    for (std::size_t i = 0; i < kPilotFields.size(); ++i) {
      fields.push_back({kPilotFields[i].name, FieldText(values_[i])});
    }
    return fields;
  }
  bool Has(const FieldSpec&) const override { return true; }
  std::string Value(const FieldSpec& field) const override {
    // The index is the row in kPilotFields, as FieldSpecsOf numbers it, so a spec of another kind
    // must not be passed here.
    return FieldText(values_[static_cast<std::size_t>(field.index)]);
  }
  void Set(const FieldSpec& field, std::string_view text) override {
    const FieldSetting setting{field.name, std::string(text)};
    ApplyFieldSettings(kPilotFields, values_, std::span(&setting, 1), "pilot");
  }
  void Save() override {
    SavePilotValues(table_, offset_, values_);
    // Reading back makes Value and Fields show what the table now holds instead of what was typed.
    values_ = ReadPilotValues(table_, offset_);
  }

 private:
  std::string table_;
  std::int32_t offset_;
  PilotValues values_{};
};

class PilotKind : public RecordKind {
 public:
  const char* singular() const override { return "pilot"; }
  const char* plural() const override { return "pilots"; }
  std::span<const FieldSpec> fields() const override {
    // Static because callers keep pointers into this list after the call, as FindField's result
    // does. No batch names are passed, so a batch over pilots is refused for every field.
    static const std::vector<FieldSpec> specs = FieldSpecsOf(kPilotFields);
    return specs;
  }

  std::vector<std::string> Names(GameSession& session) const override {
    std::vector<std::string> names;
    for (const PilotEntry& pilot : Pilots(session)) names.push_back(std::to_string(pilot.number));
    return names;
  }
  RecordEntry Entry(GameSession& session, const std::string& name) const override {
    for (const PilotEntry& pilot : Pilots(session)) {
      if (std::to_string(pilot.number) == name) return EntryOf(pilot);
    }
    throw Error("There is no pilot numbered " + name + ".");
  }
  std::vector<RecordEntry> List(GameSession& session) const override {
    std::vector<RecordEntry> entries;
    for (const PilotEntry& pilot : Pilots(session)) entries.push_back(EntryOf(pilot));
    return entries;
  }

  std::unique_ptr<Record> Load(GameSession& session, const RecordEntry& entry) const override {
    for (const PilotEntry& pilot : Pilots(session)) {
      // Only the name of the entry is compared; its file and caption play no part in finding the
      // record.
      if (std::to_string(pilot.number) == entry.name) {
        return std::make_unique<PilotRecord>(session, entry, pilot.record);
      }
    }
    throw Error("There is no pilot numbered " + entry.name + ".");
  }

  bool HoldsRecords(std::string_view relative) const override {
    return SameGamePath(relative, kPilotTable);
  }

  std::vector<FileRecord> ReadFile(const std::vector<RecordEntry>&, std::string_view relative,
                                   const std::string& path) const override {
    const std::vector<std::int32_t> offsets = PilotRecordOffsets(ReadWholeFile(path));
    std::vector<FileRecord> records;
    for (std::size_t n = 0; n < offsets.size(); ++n) {
      const PilotValues values = ReadPilotValues(path, offsets[n]);
      // Records are named by position from 0, so the third record is "2"; the catalogue is not
      // consulted and the caption stays empty.
      FileRecord record{{std::to_string(n), std::string(relative)}, {}, {}};
      for (std::size_t i = 0; i < kPilotFields.size(); ++i) {
        record.values.push_back({kPilotFields[i].name, FieldText(values[i])});
        // The pair is start and width, not start and end: a field at offset 8 and 4 bytes wide, in
        // a record at 100, gives {108, 4}.
        record.ranges.emplace_back(offsets[n] + kPilotFields[i].offset,
                                   FieldWidth(kPilotFields[i]));
      }
      records.push_back(std::move(record));
    }
    return records;
  }

 private:
  static RecordEntry EntryOf(const PilotEntry& pilot) {
    return {std::to_string(pilot.number), kPilotTable, pilot.caption};
  }
};

}  // namespace

const RecordKind& PilotRecords() {
  static const PilotKind kind;
  return kind;
}

}  // namespace zkv
