/*
 * Offers the positions of mesh hardpoints and ship flames as records that can be listed, loaded,
 * changed, saved and compared between file versions. PositionKind serves both, with flame_ picking
 * the table and the file. Its Find turns a "SHIP/ENTRY" name into the ship's tables and an index,
 * from which Load makes a PositionRecord. That record owns its tables, so Set changes memory only,
 * until Save writes the table and reads it back. For a diff, ReadFile works from a single file
 * instead and names the entries without their ship.
 */
#include "records/mesh_records.h"

#include <algorithm>
#include <set>

#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/numbers.h"
#include "models/hardpoint_tables.h"
#include "records/ship_records.h"
#include "ships/catalogue.h"
#include "ships/ship_file.h"
#include "ships/ship_lists.h"

namespace zkv {

namespace {

bool IffIn(std::string_view relative, const char* folder) {
  const std::string name = FileNamePart(relative);
  return SameGamePath(FolderPart(relative), folder) && name.size() > 4 &&
         EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".iff");
}

FileRecord RecordAt(std::string name, std::string_view relative, std::span<const FieldRow> rows,
                    const Coords& position, std::int64_t base) {
  FileRecord record{{std::move(name), std::string(relative)}, {}, {}};
  // Row i describes coordinate i, so there must not be more rows than coordinates.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    record.values.push_back({rows[i].name, FieldText(position[i])});
    // Ranges are places in the file: with base 100, a row at offset 8 starts at 108. The diff
    // leaves these bytes out of its count of other bytes.
    record.ranges.emplace_back(base + rows[i].offset, FieldWidth(rows[i]));
  }
  return record;
}

// The names of a table's hardpoints: a name used twice is told apart by its
// place among its namesakes ("gun #2").
std::vector<std::string> HardpointNames(const TMesh& table) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const HardpointEntry& entry : table.Entries) {
    std::string name = entry.Name;
    // Counts up until the name is free, also against names that already look numbered: "gun", "gun
    // #2", "gun" gives "gun #3" for the last one. Names keep the order of the entries, so an index
    // into one fits the other.
    for (int n = 2; !seen.insert(name).second; ++n) name = entry.Name + " #" + std::to_string(n);
    names.push_back(std::move(name));
  }
  return names;
}

std::string FlameName(std::size_t index) { return "Flame " + std::to_string(index); }

// The two tables of a ship of the Mesh page, read as the page reads them: the
// hardpoints of its mesh file, and the flames of its ship file only when the
// mesh has hardpoints (the page shows no flames otherwise) and the ship file
// exists.
struct MeshTables {
  std::string mesh_relative, ship_relative;  // relative game paths
  std::string mesh_path, ship_path;
  TMesh hardpoints;
  FlameTable flames;
  bool has_hardpoints = false;
  bool has_flames = false;
};

MeshTables ReadMeshTables(GameSession& session, const std::string& ship) {
  MeshTables t;
  const MeshPageFiles files = MeshPageFilesFor(session.game, session.info, session.switches, ship);
  // The switch table is read as start-up would complete it.
  const std::string ship_file = ShipFileNameOf(session, ship);
  t.mesh_relative = "mesh\\" + CatalogueMesh(session.info, ship);
  t.ship_relative = "Ships\\" + ship_file;
  t.mesh_path = files.MeshFile;
  t.ship_path = ShipFilePath(session.game, ship_file);
  // The names and paths are filled in by now, so a caller can tell an entry's file even when the
  // tables stay empty.
  if (!FileExists(t.mesh_path)) return t;
  t.has_hardpoints = ReadHardpointTable(t.mesh_path, t.hardpoints);
  if (t.has_hardpoints && !ship_file.empty() && FileExists(t.ship_path)) {
    t.has_flames = ReadFlameTable(t.ship_path, t.flames);
  }
  return t;
}

// Hardpoints and flames: the entries of one table of a Mesh page ship, each
// named "SHIP/ENTRY" ("Kestrel/gun_l", "Ember Wisp/Flame 0") and saved as the
// page's Save of that table saves.
class PositionRecord : public Record {
 public:
  // shown_ is set from Position(), which needs tables_, flame_ and index_. It must therefore stay
  // declared after them, as members are initialised in the order of their declaration.
  PositionRecord(RecordEntry entry, MeshTables tables, bool flame, std::size_t index,
                 std::span<const FieldRow> rows, const char* kind)
      : Record(std::move(entry)),
        tables_(std::move(tables)),
        flame_(flame),
        index_(index),
        rows_(rows),
        kind_(kind),
        shown_(Position()) {}

  std::vector<FieldValue> Fields() const override {
    std::vector<FieldValue> fields;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      fields.push_back({rows_[i].name, FieldText(shown_[i])});
    return fields;
  }
  bool Has(const FieldSpec&) const override { return true; }
  std::string Value(const FieldSpec& field) const override {
    return FieldText(shown_[static_cast<std::size_t>(field.index)]);
  }
  // Puts the value into the table in memory, then works out what a save and reload would make of
  // it, so Fields and Value give that form before the file is written. Only the coordinate that
  // was set is refreshed.
  void Set(const FieldSpec& field, std::string_view text) override {
    const FieldSetting setting{field.name, std::string(text)};
    ApplyFieldSettings(rows_, Position(), std::span(&setting, 1), kind_);
    const auto i = static_cast<std::size_t>(field.index);
    shown_[i] = ShownAfterSave(rows_[i], Position()[i]);
  }
  void Save() override {
    if (flame_) {
      SaveFlameTable(tables_.ship_path, tables_.flames);
      // Reads the file back into a fresh table, so that the next Set and Save start from what the
      // file now holds.
      FlameTable again;
      ReadFlameTable(tables_.ship_path, again);
      tables_.flames = std::move(again);
    } else {
      SaveHardpointTable(tables_.mesh_path, tables_.hardpoints);
      TMesh again;
      ReadHardpointTable(tables_.mesh_path, again);
      tables_.hardpoints = std::move(again);
    }
    const std::size_t count =
        flame_ ? tables_.flames.Entries.size() : tables_.hardpoints.Entries.size();
    // The record knows its entry by place alone, so a table that came back shorter must be caught
    // before Position() uses the index.
    if (index_ >= count) throw Error("The saved file " + entry().file + " no longer holds it.");
    shown_ = Position();
  }

 private:
  Coords& Position() {
    return flame_ ? tables_.flames.Entries[index_].Position
                  : tables_.hardpoints.Entries[index_].Position;
  }
  const Coords& Position() const { return const_cast<PositionRecord*>(this)->Position(); }

  MeshTables tables_;
  bool flame_;
  std::size_t index_;
  // Only a view, so the rows must outlive the record.
  std::span<const FieldRow> rows_;
  const char* kind_;
  Coords shown_;  // as the page shows the position once it is saved and loaded again
};

class PositionKind : public RecordKind {
 public:
  PositionKind(bool flame, const char* singular, const char* plural, std::span<const FieldRow> rows)
      : flame_(flame),
        singular_(singular),
        plural_(plural),
        rows_(rows),
        specs_(FieldSpecsOf(rows)) {}

  const char* singular() const override { return singular_; }
  const char* plural() const override { return plural_; }
  std::span<const FieldSpec> fields() const override { return specs_; }

  std::vector<std::string> Names(GameSession& session) const override {
    std::vector<std::string> names;
    for (const RecordEntry& ship : MeshEntries(session)) {
      for (const std::string& entry : EntryNames(ReadMeshTables(session, ship.name))) {
        names.push_back(ship.name + "/" + entry);
      }
    }
    return names;
  }

  // Each ship's tables are read once for all its entries.
  std::vector<RecordEntry> List(GameSession& session) const override {
    std::vector<RecordEntry> entries;
    for (const RecordEntry& ship : MeshEntries(session)) {
      const MeshTables tables = ReadMeshTables(session, ship.name);
      const std::string& file = flame_ ? tables.ship_relative : tables.mesh_relative;
      for (const std::string& entry : EntryNames(tables)) {
        entries.push_back({ship.name + "/" + entry, file});
      }
    }
    return entries;
  }

  // Looks the entry up in the ship's files, so an unknown name throws here and gives no entry.
  RecordEntry Entry(GameSession& session, const std::string& name) const override {
    const Found found = Find(session, name);
    return {name, flame_ ? found.tables.ship_relative : found.tables.mesh_relative};
  }

  std::unique_ptr<Record> Load(GameSession& session, const RecordEntry& entry) const override {
    // Find has already read the tables, so they are moved into the record and not read a second
    // time. The index is a place in just these tables.
    Found found = Find(session, entry.name);
    return std::make_unique<PositionRecord>(entry, std::move(found.tables), flame_, found.index,
                                            rows_, singular_);
  }

  // The diff reads the files alone and needs no list of names.
  std::vector<RecordEntry> Catalogue(GameSession&) const override { return {}; }

  bool HoldsRecords(std::string_view relative) const override {
    return IffIn(relative, flame_ ? "Ships\\" : "mesh\\");
  }

  // The names here are bare, "gun_l" where the lists have "Kestrel/gun_l". Both versions of a file
  // are named this way, so the diff can pair their records. A file that does not read as a table
  // gives no records.
  std::vector<FileRecord> ReadFile(const std::vector<RecordEntry>&, std::string_view relative,
                                   const std::string& path) const override {
    std::vector<FileRecord> records;
    if (flame_) {
      FlameTable table;
      if (!ReadFlameTable(path, table)) return records;
      for (std::size_t i = 0; i < table.Entries.size(); ++i) {
        const FlameEntry& entry = table.Entries[i];
        // For flames NameExtra is part of the base as well; hardpoints use the chunk's offset
        // alone. The cast comes first so that the sum is made in 64 bits.
        records.push_back(RecordAt(FlameName(i), relative, rows_, entry.Position,
                                   static_cast<std::int64_t>(entry.ChunkOffset) + entry.NameExtra));
      }
    } else {
      TMesh table;
      if (!ReadHardpointTable(path, table)) return records;
      const std::vector<std::string> names = HardpointNames(table);
      for (std::size_t i = 0; i < table.Entries.size(); ++i) {
        records.push_back(RecordAt(names[i], relative, rows_, table.Entries[i].Position,
                                   table.Entries[i].ChunkOffset));
      }
    }
    return records;
  }

 private:
  struct Found {
    MeshTables tables;
    std::size_t index;
  };

  std::vector<std::string> EntryNames(const MeshTables& tables) const {
    if (!flame_) return HardpointNames(tables.hardpoints);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < tables.flames.Entries.size(); ++i) names.push_back(FlameName(i));
    return names;
  }

  // "SHIP/ENTRY": the longest ship name of the Mesh page followed by "/"
  // that has such an entry; only that ship's files are read.
  Found Find(GameSession& session, const std::string& name) const {
    std::vector<RecordEntry> ships = MeshEntries(session);
    // A ship name may itself hold a "/". With ships "A" and "A/B", the name "A/B/gun" is tried
    // first as entry "gun" of "A/B", then as "B/gun" of "A".
    std::stable_sort(ships.begin(), ships.end(), [](const RecordEntry& a, const RecordEntry& b) {
      return a.name.size() > b.name.size();
    });
    for (const RecordEntry& ship : ships) {
      // The length test comes first: past it, name is longer than the ship's name, so the place of
      // the "/" lies within it.
      if (name.size() <= ship.name.size() || name.compare(0, ship.name.size(), ship.name) != 0 ||
          name[ship.name.size()] != '/') {
        continue;
      }
      const std::string rest = name.substr(ship.name.size() + 1);
      MeshTables tables = ReadMeshTables(session, ship.name);
      const std::vector<std::string> names = EntryNames(tables);
      const auto at = std::find(names.begin(), names.end(), rest);
      // An entry not found here does not end the search, as a shorter ship name may still fit.
      if (at != names.end()) {
        return {std::move(tables), static_cast<std::size_t>(at - names.begin())};
      }
    }
    throw Error("There is no " + std::string(singular_) + " named \"" + name + "\" (give SHIP/" +
                (flame_ ? "Flame N" : "HARDPOINT") + " as zkv list " + plural_ + " shows it).");
  }

  bool flame_;
  const char* singular_;
  const char* plural_;
  std::span<const FieldRow> rows_;
  std::vector<FieldSpec> specs_;
};

}  // namespace

// Names, List and Find all start from this list, so a ship that is not in it has no hardpoints or
// flames here either.
std::vector<RecordEntry> MeshEntries(GameSession& session) {
  std::vector<RecordEntry> entries;
  for (const std::string& ship : SortedEntries(session.info, "mesh")) {
    entries.push_back({ship, "mesh\\" + CatalogueMesh(session.info, ship)});
  }
  return entries;
}

const RecordKind& HardpointRecords() {
  // Built on the first call and kept until the program ends, so the reference stays valid for
  // callers that hold on to it.
  static const PositionKind kind(false, "hardpoint", "hardpoints", kHardpointFields);
  return kind;
}

const RecordKind& FlameRecords() {
  static const PositionKind kind(true, "flame", "flames", kFlameFields);
  return kind;
}

}  // namespace zkv
