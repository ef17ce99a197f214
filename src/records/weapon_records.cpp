/*
 * Presents guns and missiles as records through one shared implementation. WeaponKindInfo holds
 * what differs, and WeaponRecord and WeaponKind work from whichever of kGuns and kMissiles they
 * are given. A weapon is found by its number, which is its position in the names read from the
 * session, so the order of that list decides which table record is read and written. Save records
 * missing defaults first, writes the values, then loads the weapon again.
 */
#include "records/weapon_records.h"

#include <algorithm>

#include "gamefile/record_fields.h"
#include "gamefile/settings_keys.h"
#include "session/read_only.h"
#include "tools/batch.h"
#include "weapons/gun_table.h"
#include "weapons/missile_table.h"
#include "weapons/weapon_defaults.h"

namespace zkv {

namespace {

using Values = std::vector<std::int64_t>;

// What differs between guns and missiles.
struct WeaponKindInfo {
  const char* singular;
  const char* plural;
  const char* section;  // of the settings file: the names in number order
  const WeaponTable& table;
  BatchKind batch;
  IniFile GameSession::*defaults;
  bool (*defaults_recorded)(const IniFile&, const std::string&);
  // Records the values shown after the load as the weapon's defaults.
  void (*record_defaults)(GameSession&, const std::string& name, const Values& values);
};

// The defaults the pages record from what they show after loading a weapon.
void RecordGunDefaultsOf(GameSession& session, const std::string& name, const Values& v) {
  GunDefaults d;
  // The table pairs a text member of GunDefaults with the row whose value fills it, so a further
  // text needs an entry there, not code here.
  for (const auto& [text, row] : kGunDefaultTexts) d.*text = FieldText(v[row]);
  d.needs_ammo = v[gun::kNeedsAmmo] != 0;
  RecordGunDefaults(session.gun_defaults, name, d);
}

void RecordMissileDefaultsOf(GameSession& session, const std::string& name, const Values& v) {
  MissileDefaults d;
  for (const auto& [text, row] : kMissileDefaultTexts) d.*text = FieldText(v[row]);
  d.spawn = v[missile::kSpawnCount] != 0;  // the "Split up" box
  // The page's chooser has no entry for a number beyond the missile list.
  const auto missiles =
      static_cast<std::int64_t>(session.info.ReadSection(settings::kMissiles).size());
  const std::int64_t spawn = v[missile::kSpawnMissile];
  // With 10 missiles in the list, 9 is kept, and 10 or more becomes -1.
  d.spawn_missile = spawn < missiles ? static_cast<std::int32_t>(spawn) : -1;
  MissileFlagBoxes boxes{};
  // Relies on the flag rows following kFlag1 without a gap, in the order of the boxes.
  for (int k = 0; k < missile::kFlagCount; ++k) boxes[k] = v[missile::kFlag1 + k] != 0;
  d.flags = FlagsOfBoxes(boxes);
  RecordMissileDefaults(session.missile_defaults, name, d);
}

const WeaponKindInfo kGuns{"gun",
                           "guns",
                           "Guns",
                           kGunTable,
                           BatchKind::kGuns,
                           &GameSession::gun_defaults,
                           &GunDefaultsRecorded,
                           &RecordGunDefaultsOf};
const WeaponKindInfo kMissiles{"missile",
                               "missiles",
                               "Missiles",
                               kMissileTable,
                               BatchKind::kMissiles,
                               &GameSession::missile_defaults,
                               &MissileDefaultsRecorded,
                               &RecordMissileDefaultsOf};

std::vector<FieldSpec> SpecsOf(const WeaponKindInfo& info) {
  std::vector<const char*> batch;
  for (const BatchField& field : BatchKindOf(info.batch).fields) batch.push_back(field.name);
  return FieldSpecsOf(info.table.rows, batch);
}

// One weapon being edited, with one value per table row in each of three lists: loaded_ as read,
// values_ to be written, shown_ as it will read after a save.
class WeaponRecord : public Record {
 public:
  WeaponRecord(GameSession& session, const WeaponKindInfo& info, RecordEntry entry, int number)
      : Record(std::move(entry)), session_(session), info_(info), number_(number) {
    Load();
  }

  std::vector<FieldValue> Fields() const override {
    std::vector<FieldValue> fields;
    for (std::size_t i = 0; i < rows().size(); ++i) {
      fields.push_back({rows()[i].name, FieldText(shown_[i])});
    }
    return fields;
  }
  bool Has(const FieldSpec&) const override { return true; }
  std::string Value(const FieldSpec& field) const override {
    // FieldSpec::index is used as the row number here and in Set, so it must match the order of
    // the table's rows.
    return FieldText(shown_[static_cast<std::size_t>(field.index)]);
  }

  void Set(const FieldSpec& field, std::string_view text) override {
    const FieldSetting setting{field.name, std::string(text)};
    // The single setting is passed as a list of one. shown_ is worked out afterwards from the new
    // value, so an error raised here leaves it unchanged.
    ApplyFieldSettings(rows(), values_, std::span(&setting, 1), info_.singular);
    const auto i = static_cast<std::size_t>(field.index);
    shown_[i] = ShownAfterSave(rows()[i], values_[i]);
  }

  void Save() override {
    // The page records a weapon's first shown values as its defaults.
    const IniFile& defaults = session_.*info_.defaults;
    // Defaults already recorded are kept. New ones are taken from loaded_, not values_, so that
    // the edits do not become the defaults, and this has to happen before Load below replaces
    // loaded_.
    if (MayKeep(session_, defaults.FileName()) &&
        !info_.defaults_recorded(defaults, entry().name)) {
      info_.record_defaults(session_, entry().name, loaded_);
    }
    SaveWeaponValues(session_.game, info_.table, number_, values_);
    Load();
  }

 private:
  std::span<const FieldRow> rows() const { return info_.table.rows; }

  void Load() {
    record_ = FindWeaponRecord(session_.game, info_.table, number_);
    loaded_ = WeaponValuesOf(info_.table, record_);
    values_ = loaded_;
    shown_ = loaded_;
  }

  GameSession& session_;
  const WeaponKindInfo& info_;
  int number_;
  TableRecord record_;
  Values loaded_, values_, shown_;
};

class WeaponKind : public RecordKind {
 public:
  explicit WeaponKind(const WeaponKindInfo& info) : info_(info), specs_(SpecsOf(info)) {}

  const char* singular() const override { return info_.singular; }
  const char* plural() const override { return info_.plural; }
  // The span points into specs_, so it is valid as long as this kind is; the kinds in GunRecords
  // and MissileRecords are static.
  std::span<const FieldSpec> fields() const override { return specs_; }

  std::vector<std::string> Names(GameSession& session) const override {
    return session.info.ReadSection(info_.section);  // in number order, as the pages list them
  }
  RecordEntry Entry(GameSession&, const std::string& name) const override {
    // Weapons of a kind share one table file. The name is not checked here; Load refuses an
    // unknown one.
    return {name, info_.table.file};
  }

  std::unique_ptr<Record> Load(GameSession& session, const RecordEntry& entry) const override {
    const std::vector<std::string> names = Names(session);
    // The position becomes the weapon number: the third name gives 2. Names must match exactly,
    // and of equal names the first is taken.
    const auto at = std::find(names.begin(), names.end(), entry.name);
    if (at == names.end())
      throw Error("There is no " + std::string(info_.singular) + " named \"" + entry.name + "\".");
    const int number = static_cast<int>(at - names.begin());
    // Checked before the record is made, since its constructor already reads the file.
    CheckWeaponNumber(number);
    return std::make_unique<WeaponRecord>(session, info_, entry, number);
  }

  bool HoldsRecords(std::string_view relative) const override {
    return SameGamePath(relative, info_.table.file);
  }

  std::vector<FileRecord> ReadFile(const std::vector<RecordEntry>& catalogue,
                                   std::string_view relative,
                                   const std::string& path) const override {
    std::vector<FileRecord> records;
    // Numbers stop at 255, and also at the last data chunk: 300 names and 40 chunks give 40
    // records, numbers 0 to 39.
    const std::size_t count = std::min<std::size_t>(catalogue.size(), 256);
    const int chunks = CountDataChunks(path);
    for (std::size_t n = 0; n < count && static_cast<int>(n) < chunks; ++n) {
      const TableRecord record = FindWeaponRecordIn(path, info_.table, static_cast<int>(n));
      const std::vector<std::int64_t> values = WeaponValuesOf(info_.table, record);
      FileRecord file_record{{catalogue[n].name, std::string(relative)}, {}, {}};
      for (std::size_t i = 0; i < info_.table.rows.size(); ++i) {
        const FieldRow& row = info_.table.rows[i];
        file_record.values.push_back({row.name, FieldText(values[i])});
        // Data at 200 and a row at offset 6 put the value at 206; the width depends on the row.
        // Values and ranges are added in pairs, so equal positions belong together.
        file_record.ranges.emplace_back(record.data_offset + row.offset, FieldWidth(row));
      }
      records.push_back(std::move(file_record));
    }
    return records;
  }

 private:
  const WeaponKindInfo& info_;
  std::vector<FieldSpec> specs_;
};

}  // namespace

const RecordKind& GunRecords() {
  static const WeaponKind kind(kGuns);
  return kind;
}

const RecordKind& MissileRecords() {
  static const WeaponKind kind(kMissiles);
  return kind;
}

}  // namespace zkv
