#include "records/mesh_records.h"

#include <set>

#include "gamefile/game_paths.h"
#include "gamefile/numbers.h"
#include "models/hardpoint_tables.h"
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
  for (std::size_t i = 0; i < rows.size(); ++i) {
    record.values.push_back({rows[i].name, FieldText(position[i])});
    record.ranges.emplace_back(base + rows[i].offset, FieldWidth(rows[i]));
  }
  return record;
}

class HardpointFiles : public RecordFiles {
 public:
  const char* singular() const override { return "hardpoint"; }
  std::span<const FieldSpec> fields() const override {
    static const std::vector<FieldSpec> specs = FieldSpecsOf(kHardpointFields);
    return specs;
  }
  bool HoldsRecords(std::string_view relative) const override { return IffIn(relative, "mesh\\"); }

  std::vector<FileRecord> ReadFile(const std::vector<RecordEntry>&, std::string_view relative,
                                   const std::string& path) const override {
    TMesh table;
    std::vector<FileRecord> records;
    if (!ReadHardpointTable(path, table)) return records;
    std::set<std::string> seen;
    for (const HardpointEntry& entry : table.Entries) {
      // A name used twice is told apart by its place among its namesakes.
      std::string name = entry.Name;
      for (int n = 2; !seen.insert(name).second; ++n) name = entry.Name + " #" + std::to_string(n);
      records.push_back(
          RecordAt(std::move(name), relative, kHardpointFields, entry.Position, entry.ChunkOffset));
    }
    return records;
  }
};

class FlameFiles : public RecordFiles {
 public:
  const char* singular() const override { return "flame"; }
  std::span<const FieldSpec> fields() const override {
    static const std::vector<FieldSpec> specs = FieldSpecsOf(kFlameFields);
    return specs;
  }
  bool HoldsRecords(std::string_view relative) const override { return IffIn(relative, "Ships\\"); }

  std::vector<FileRecord> ReadFile(const std::vector<RecordEntry>&, std::string_view relative,
                                   const std::string& path) const override {
    FlameTable table;
    std::vector<FileRecord> records;
    if (!ReadFlameTable(path, table)) return records;
    for (std::size_t i = 0; i < table.Entries.size(); ++i) {
      const FlameEntry& entry = table.Entries[i];
      records.push_back(RecordAt("Flame " + std::to_string(i), relative, kFlameFields,
                                 entry.Position,
                                 static_cast<std::int64_t>(entry.ChunkOffset) + entry.NameExtra));
    }
    return records;
  }
};

}  // namespace

std::vector<RecordEntry> MeshEntries(GameSession& session) {
  std::vector<RecordEntry> entries;
  for (const std::string& ship : SortedEntries(session.info, "mesh")) {
    entries.push_back({ship, "mesh\\" + session.info.ReadString("mesh", ship, "")});
  }
  return entries;
}

const RecordFiles& HardpointRecords() {
  static const HardpointFiles kind;
  return kind;
}

const RecordFiles& FlameRecords() {
  static const FlameFiles kind;
  return kind;
}

}  // namespace zkv
