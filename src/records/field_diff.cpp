/*
 * Compares two versions of a file and gives the result as field changes plus a count of other
 * bytes. Describe asks each record kind whether the file holds its records, pairs the records of
 * both versions by name and collects the fields whose texts differ. The byte ranges of all those
 * records then go to OtherBytes as the part to skip. Files that no kind describes go to the
 * settings description or, failing that, to sizes and bytes. A FileDescriber keeps the catalogues
 * it has loaded, and the two functions at the end differ in how long they keep a describer.
 */
#include "records/field_diff.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/settings_changes.h"
#include "install/stream_file.h"

namespace zkv {

namespace {

using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;  // [start, end)

bool Exists(const std::string& path) { return !path.empty() && FileExists(path); }

// The field bytes of every record, sorted and merged.
Ranges FieldBytes(const std::vector<FileRecord>& a, const std::vector<FileRecord>& b) {
  Ranges ranges;
  for (const auto* records : {&a, &b}) {
    for (const FileRecord& record : *records) {
      for (const auto& [offset, size] : record.ranges) ranges.emplace_back(offset, offset + size);
    }
  }
  std::sort(ranges.begin(), ranges.end());
  Ranges merged;
  for (const auto& range : ranges) {
    // Ranges that overlap or touch become one: [0,4), [4,8), [10,12) give [0,8), [10,12).
    // OtherBytes relies on this order, as it walks the ranges just once.
    if (!merged.empty() && range.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

// Bytes that differ at the same position outside `skip`, plus every byte of
// the longer version beyond the shorter one.
std::int64_t OtherBytes(const std::string& old_file, const std::string& new_file,
                        const Ranges& skip) {
  std::optional<ReadOnlyFile> a, b;
  if (Exists(old_file)) a.emplace(old_file);
  if (Exists(new_file)) b.emplace(new_file);
  const std::int64_t size_a = a ? a->Size() : 0;
  const std::int64_t size_b = b ? b->Size() : 0;
  const std::int64_t common = std::min(size_a, size_b);
  // A version that is not there has size 0, so the other one counts in full. Sizes 10 and 12 start
  // the count at 2, even where a field covers the extra bytes.
  std::int64_t differing = std::max(size_a, size_b) - common;

  constexpr std::size_t kBlock = 1 << 16;
  std::vector<std::uint8_t> block_a(kBlock), block_b(kBlock);
  auto range = skip.begin();
  // common is above 0 only when both files are there, so a and b hold a file inside the loop.
  for (std::int64_t at = 0; at < common;) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kBlock, common - at));
    const std::size_t got_a = a->Read(std::span(block_a.data(), want));
    const std::size_t got_b = b->Read(std::span(block_b.data(), want));
    if (got_a < want || got_b < want)
      throw IoError(kIoReadBeyondEnd, got_a < want ? old_file : new_file);
    // The position only grows, so range never has to go back: it moves on once its end is reached,
    // and bytes inside it are not compared.
    for (std::size_t i = 0; i < want; ++i, ++at) {
      while (range != skip.end() && range->second <= at) ++range;
      if (range != skip.end() && range->first <= at) continue;
      if (block_a[i] != block_b[i]) ++differing;
    }
  }
  return differing;
}

std::string SizeText(const std::string& path) {
  return Exists(path) ? std::to_string(FileSize(path)) : std::string();
}

const FileRecord* Named(const std::vector<FileRecord>& records, const std::string& name) {
  for (const FileRecord& record : records) {
    if (record.entry.name == name) return &record;
  }
  return nullptr;
}

// A missing record and a missing field both give an empty text, so an added record shows its
// non-empty fields as changes from nothing.
std::string ValueOf(const FileRecord* record, const std::string& field) {
  if (!record) return {};
  for (const FieldValue& value : record->values) {
    if (value.field == field) return value.value;
  }
  return {};
}

void AddFieldChanges(const RecordFiles& kind, const FileRecord* old_record,
                     const FileRecord* new_record, std::vector<FieldChange>& changes) {
  // At least one of the two records must be given; the new one names the change when both are.
  const RecordEntry& entry = new_record ? new_record->entry : old_record->entry;
  for (const FieldSpec& field : kind.fields()) {
    std::string old_value = ValueOf(old_record, field.name);
    std::string new_value = ValueOf(new_record, field.name);
    if (old_value != new_value) {
      changes.push_back({kind.singular(), entry.name, entry.file, field.name, std::move(old_value),
                         std::move(new_value)});
    }
  }
}

}  // namespace

const std::vector<RecordEntry>& FileDescriber::CatalogueOf(const RecordFiles& kind) {
  auto it = catalogues_.find(&kind);
  // Inserting into a map leaves its other elements in place, so references handed out earlier stay
  // valid.
  if (it == catalogues_.end()) it = catalogues_.emplace(&kind, kind.Catalogue(session_)).first;
  return it->second;
}

FileChanges FileDescriber::Describe(const std::string& relative, const std::string& old_file,
                                    const std::string& new_file) {
  FileChanges changes;
  // A file may hold records of several kinds (a ship file holds its engine flames).
  std::vector<FileRecord> all_old, all_new;
  bool described = false;
  try {
    for (const RecordFiles* kind : RecordFileKinds()) {
      if (!kind->HoldsRecords(relative)) continue;
      const std::vector<RecordEntry>& list = CatalogueOf(*kind);
      std::vector<FileRecord> old_records, new_records;
      if (Exists(old_file)) old_records = kind->ReadFile(list, relative, old_file);
      if (Exists(new_file)) new_records = kind->ReadFile(list, relative, new_file);
      for (const FileRecord& record : new_records) {
        AddFieldChanges(*kind, Named(old_records, record.entry.name), &record, changes.fields);
      }
      // Records in both versions were compared above, so only those that vanished are left to
      // report.
      for (const FileRecord& record : old_records) {
        if (!Named(new_records, record.entry.name)) {
          AddFieldChanges(*kind, &record, nullptr, changes.fields);
        }
      }
      all_old.insert(all_old.end(), old_records.begin(), old_records.end());
      all_new.insert(all_new.end(), new_records.begin(), new_records.end());
      described = true;
    }
  } catch (const std::exception&) {
    // A version that cannot be read as such a file is compared byte by byte.
    changes.fields.clear();
    all_old.clear();
    all_new.clear();
    described = false;
  }
  // A settings file is described key by key, as reads see it.
  if (!described && IsSettingsFile(relative)) {
    if (std::optional<FileChanges> settings = DescribeSettingsChanges(relative, old_file, new_file))
      return *std::move(settings);
  }
  changes.other_bytes = OtherBytes(old_file, new_file, FieldBytes(all_old, all_new));
  // A file of the same size is described by the count of its other bytes alone.
  if (!described) {
    std::string old_size = SizeText(old_file);
    std::string new_size = SizeText(new_file);
    // A missing file has the size text "" and an empty one "0", so adding an empty file still
    // shows as a change.
    if (old_size != new_size) {
      changes.fields.push_back({kOtherFileKind, relative, relative, kSizeField, std::move(old_size),
                                std::move(new_size)});
    }
  }
  return changes;
}

std::string FieldCaption(const FieldChange& change) {
  for (const RecordFiles* kind : RecordFileKinds()) {
    if (change.kind != kind->singular()) continue;
    if (const FieldSpec* field = FindField(*kind, change.field)) return field->caption;
  }
  return change.field;
}

DescribeFileChanges MakeFileDescriber(GameSession& session) {
  // Copies of the returned function share this describer and its catalogues. It refers to the
  // session, which must outlive them.
  auto describer = std::make_shared<FileDescriber>(session);
  return [describer](const std::string& relative, const std::string& old_file,
                     const std::string& new_file) {
    return describer->Describe(relative, old_file, new_file);
  };
}

DescribeFileChanges MakeFreshFileDescriber(GameSession& session) {
  return [&session](const std::string& relative, const std::string& old_file,
                    const std::string& new_file) {
    FileDescriber describer(session);
    return describer.Describe(relative, old_file, new_file);
  };
}

}  // namespace zkv
