/*
 * Reads and changes ship files through the shared Record and RecordKind interfaces. A chooser
 * entry is resolved to a ship and a file name, loaded from disk, edited in memory through Set and
 * written by Save, which then loads the file again. Export and import also load the ship from
 * disk, so they do not see edits a record has not saved. Before a record's save or an import
 * writes, KeepDefaults gets the state as loaded.
 */
#include "records/ship_records.h"

#include <limits>

#include "gamefile/file_access.h"
#include "gamefile/input_file.h"
#include "gamefile/numbers.h"
#include "gamefile/record_fields.h"
#include "session/read_only.h"
#include "ships/catalogue.h"
#include "ships/ship_exchange.h"
#include "ships/ship_file.h"
#include "ships/ship_lists.h"
#include "ships/ship_saver.h"
#include "ships/ship_values.h"
#include "tools/batch.h"

namespace zkv {

std::span<const FieldSpec> ShipFieldSpecs() {
  static const std::vector<FieldSpec> specs = [] {
    std::vector<FieldSpec> rows;
    // As the Ships page names its edits ("Max speed").
    for (const BatchField& field : BatchKindOf(BatchKind::kShips).fields) {
      // One number has three uses: it is the ShipValue, the index into kShipValueFields, and the
      // FieldSpec index from which ValueOf gets the ShipValue back.
      const auto value = static_cast<ShipValue>(field.value);
      rows.push_back({field.name, kShipValueFields[static_cast<std::size_t>(value)].label, "",
                      ShipValueMinimum(value), ShipValueMaximum(value), true, field.value});
    }
    return rows;
  }();
  return specs;
}

namespace {

ShipValue ValueOf(const FieldSpec& field) { return static_cast<ShipValue>(field.index); }

const char* ItemName(ShipItem item) {
  switch (item) {
    case ShipItem::kPhys:
      return "PHYS chunk";
    case ShipItem::kHitp:
      return "HITP chunk";
    case ShipItem::kEngn:
      return "ENGN form";
    case ShipItem::kGuns:
      return "GUNS form";
    case ShipItem::kDecy:
      return "DECY chunk";
    case ShipItem::kFshd:
      return "FSHD form";
    case ShipItem::kArmr:
      return "ARMR form";
  }
  return "item";
}

// The value the page shows after saving a typed number and loading it again.
std::int64_t ShownAfterSave(const ShipValueField& field, std::int64_t typed) {
  // A field that is not an integer is stored in single precision and rounded back to a whole
  // number. Large numbers may come back changed: a single cannot hold 16777217, so that would show
  // as 16777216.
  return field.integer ? typed : RoundHalfEven(StoreSingle(static_cast<std::int32_t>(typed)));
}

// The catalogue ship a chooser entry stands for (itself when the switch table
// has no entry, as start-up would make it) and that ship's file name.
struct ShipFile {
  std::string ship;
  std::string file;
};

ShipFile ShipFileOf(GameSession& session, const std::string& entry) {
  std::string ship = MappedShip(session.switches, entry, "");
  if (ship.empty()) ship = entry;
  return {ship, CatalogueShipFile(session.info, ship)};
}

// What the page's edits and check boxes hold right after loading the ship.
ExchangeValues LoadedExchange(const LoadedShip& loaded) {
  ExchangeValues page;
  for (int v = 0; v < kShipValueCount; ++v) {
    page.values[v] =
        static_cast<std::int32_t>(CheckShipValue(static_cast<ShipValue>(v), loaded.values[v]));
  }
  page.autoslide = loaded.ship.AutoslideInFile;
  page.booster = loaded.ship.BoosterInFile;
  return page;
}

// The page keeps the first loaded state of every ship as its defaults (not
// where they cannot be written).
void KeepDefaults(const GameSession& session, const LoadedShip& loaded) {
  const std::string defaults = DefaultsFilePath(session.game, loaded.ship.CurrentShipFile);
  if (!MayKeep(session, defaults)) return;
  // An existing file is left alone, so a second save cannot replace the first state with already
  // edited values.
  if (!FileExists(defaults)) WriteShipExchange(defaults, LoadedExchange(loaded), loaded.ship);
}

struct ShipOnDisk {
  ShipFile file;
  LoadedShip loaded;
};

ShipOnDisk LoadShipOf(GameSession& session, const std::string& entry) {
  ShipOnDisk ship{ShipFileOf(session, entry), {}};
  if (ship.file.file.empty()) throw Error("Couldn't find file for " + entry);
  const std::string path = ShipFilePath(session.game, ship.file.file);
  if (!FileExists(path)) throw Error("Couldn't find file " + path);
  ship.loaded = ReadShipFile(path);
  // ReadShipFile is given just the path, so the names are filled in here; KeepDefaults later
  // builds the defaults file's name from CurrentShipFile.
  ship.loaded.ship.CurrentShipName = ship.file.ship;
  ship.loaded.ship.CurrentShipFile = ship.file.file;
  return ship;
}

// One ship being edited. loaded_ stays as read from disk until the next Save, while Set changes
// one value in typed_ and shown_; the two differ where storing rounds the number.
class ShipRecordImpl : public Record {
 public:
  ShipRecordImpl(GameSession& session, RecordEntry entry, LoadedShip loaded)
      : Record(std::move(entry)), session_(session), loaded_(std::move(loaded)) {
    Loaded();
  }

  std::vector<FieldValue> Fields() const override {
    std::vector<FieldValue> values;
    for (const FieldSpec& field : ShipFieldSpecs()) {
      if (Has(field)) values.push_back({field.name, Value(field)});
    }
    return values;
  }

  bool Has(const FieldSpec& field) const override {
    return ValueSaved(loaded_.ship, ValueOf(field), loaded_.ReducedEditing);
  }

  std::string Value(const FieldSpec& field) const override {
    return std::to_string(shown_[ValueOf(field)]);
  }

  void Set(const FieldSpec& field, std::string_view text) override {
    const ShipValue value = ValueOf(field);
    const ShipValueField& layout = kShipValueFields[value];
    // Tested before Has so that a ship without the item gets the error naming it, not the one
    // about reduced mode.
    if (!Present(ItemOffset(loaded_.ship, layout.item))) {
      throw FieldError(field.name, "the ship " + entry().name + " has no " + ItemName(layout.item));
    }
    if (!Has(field)) {
      throw FieldError(field.name, "the ship " + entry().name +
                                       " is edited in reduced mode, which does not save it");
    }
    const std::int64_t typed = ParseWholeInRange(field.name, text, field.low, field.high);
    // Reached once the text has been parsed, so refused text leaves both arrays as they were. The
    // number as typed is what gets saved, not the rounded one.
    typed_[value] = typed;
    shown_[value] = ShownAfterSave(layout, typed);
  }

  void Save() override {
    // Has to come before the save and the reload, while loaded_ still holds the values from before
    // the edits.
    KeepDefaults(session_, loaded_);
    SaveShip(session_.game, loaded_.ship, loaded_.ReducedEditing, typed_,
             loaded_.ship.AutoslideInFile);
    // Reading the file back makes its contents the base for later edits. An error raised here
    // comes after the file was written.
    loaded_ = LoadShipOf(session_, entry().name).loaded;
    Loaded();
  }

 private:
  void Loaded() {
    typed_ = loaded_.values;
    shown_ = loaded_.values;
  }

  GameSession& session_;
  LoadedShip loaded_;
  ShipValues typed_{};  // what a save writes
  ShipValues shown_{};  // what the page shows after that save
};

class ShipKind : public RecordKind {
 public:
  const char* singular() const override { return "ship"; }
  const char* plural() const override { return "ships"; }
  std::span<const FieldSpec> fields() const override { return ShipFieldSpecs(); }

  std::vector<std::string> Names(GameSession& session) const override {
    return SortedEntries(session.info, "ships");  // the Ships page's chooser
  }

  RecordEntry Entry(GameSession& session, const std::string& name) const override {
    const ShipFile file = ShipFileOf(session, name);
    // With no catalogue file the path stays empty, not just the folder; loading such an entry
    // raises an error.
    return {name, file.file.empty() ? std::string() : "Ships\\" + file.file};
  }

  // A structural save builds the new file in the work file first.
  std::vector<std::string> SavedFiles(const RecordEntry& entry) const override {
    return {entry.file, std::string("Ships\\") + kWorkFileName};
  }
  std::unique_ptr<Record> Load(GameSession& session, const RecordEntry& entry) const override {
    return std::make_unique<ShipRecordImpl>(session, entry, LoadShipOf(session, entry.name).loaded);
  }

  bool HoldsRecords(std::string_view relative) const override {
    const std::string folder = FolderPart(relative);
    const std::string name = FileNamePart(relative);
    // The length test keeps the subtraction from wrapping below zero and refuses a bare ".iff":
    // "a.iff" has 5 characters and passes, ".iff" has 4 and does not.
    return SameGamePath(folder, "Ships\\") && name.size() > 4 &&
           EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".iff");
  }

  std::vector<FileRecord> ReadFile(const std::vector<RecordEntry>& list, std::string_view relative,
                                   const std::string& path) const override {
    const LoadedShip loaded = ReadShipFile(path);
    FileRecord record;
    // The file name serves as the record's name when no entry of the list uses this file; where
    // several do, the first gives the name.
    record.entry = {FileNamePart(relative), std::string(relative)};
    for (const RecordEntry& entry : list) {
      if (SameGamePath(entry.file, relative)) {
        record.entry.name = entry.name;
        break;
      }
    }
    for (const FieldSpec& field : ShipFieldSpecs()) {
      const ShipValue value = ValueOf(field);
      if (!ValueSaved(loaded.ship, value, loaded.ReducedEditing)) continue;
      record.values.push_back({field.name, std::to_string(loaded.values[value])});
      const ShipValueField& layout = kShipValueFields[value];
      // The item's offset plus the displacement inside it: an item at 100 with displacement 8
      // gives 4 bytes from 108. Values skipped above get no range, so both lists stay in step.
      record.ranges.emplace_back(ItemOffset(loaded.ship, layout.item) + layout.displacement, 4);
    }
    return {std::move(record)};
  }
};

}  // namespace

std::string ShipFileNameOf(GameSession& session, const std::string& entry) {
  return ShipFileOf(session, entry).file;
}

const RecordKind& ShipRecords() {
  static const ShipKind kind;
  return kind;
}

void ExportShipExchange(GameSession& session, const RecordEntry& ship, const std::string& path) {
  const LoadedShip loaded = LoadShipOf(session, ship.name).loaded;
  WriteShipExchange(path, LoadedExchange(loaded), loaded.ship);
}

void ImportShipExchange(GameSession& session, const RecordEntry& ship, const std::string& path) {
  CheckInputFile(path, kInputFileLimit, "an exchange file");
  LoadedShip loaded = LoadShipOf(session, ship.name).loaded;
  const ImportedShip imported = ReadShipExchange(path, LoadedExchange(loaded), loaded.ship);
  // Comes after the exchange file was read, so a refused one leaves no defaults file behind, and
  // before SaveShip, so the defaults hold the state before the import.
  KeepDefaults(session, loaded);
  // Mounts, turrets and the booster wish come from the import; the rest of the record, such as the
  // file name, stays as loaded.
  ShipRecord record = loaded.ship;
  record.GunMounts = imported.ship.GunMounts;
  record.GunTurrets = imported.ship.GunTurrets;
  record.MissileMounts = imported.ship.MissileMounts;
  record.BoosterWanted = imported.page.booster;
  ShipValues values{};
  for (int v = 0; v < kShipValueCount; ++v) values[v] = imported.page.values[v];
  SaveShip(session.game, record, loaded.ReducedEditing, values, imported.page.autoslide);
}

}  // namespace zkv
