#include "records/field_diff.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/operation_scope.h"
#include "gamefile/settings_changes.h"
#include "install/stream_file.h"
#include "records/pilot_records.h"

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
    if (!merged.empty() && range.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

// A version of a file as the comparison reads it: the operation's image of
// it when the record readers made one, else the file itself (or the stretch
// of another file it stands for), read as it goes.
class Version {
 public:
  explicit Version(const std::string& path) {
    if (!Exists(path)) return;
    image_ = KeptImageOfFile(path);
    if (image_) return;
    if (const FileStretch* stretch = StretchNamed(path)) {
      file_.emplace(stretch->file);
      base_ = stretch->offset;
      size_ = stretch->size;
    } else {
      file_.emplace(path);
      size_ = file_->Size();
    }
  }
  std::int64_t Size() const { return image_ ? static_cast<std::int64_t>(image_->size()) : size_; }
  std::size_t Read(std::int64_t at, std::span<std::uint8_t> buffer) const {
    if (!image_) {
      const auto n = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), size_ - at));
      return file_->ReadAt(base_ + at, buffer.first(n));
    }
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(buffer.size()), static_cast<std::int64_t>(image_->size()) - at));
    std::copy_n(image_->begin() + at, n, buffer.begin());
    return n;
  }

 private:
  const Bytes* image_ = nullptr;
  std::optional<ReadOnlyFile> file_;
  std::int64_t base_ = 0, size_ = 0;
};

// Bytes that differ at the same position outside `skip`, plus every byte of
// the longer version beyond the shorter one.
std::int64_t OtherBytes(const std::string& old_file, const std::string& new_file,
                        const Ranges& skip) {
  const Version a(old_file), b(new_file);
  const std::int64_t size_a = a.Size();
  const std::int64_t size_b = b.Size();
  const std::int64_t common = std::min(size_a, size_b);
  std::int64_t differing = std::max(size_a, size_b) - common;

  constexpr std::size_t kBlock = 1 << 20;
  std::vector<std::uint8_t> block_a, block_b;
  auto range = skip.begin();
  for (std::int64_t at = 0; at < common;) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kBlock, common - at));
    block_a.resize(want);
    block_b.resize(want);
    const std::size_t got_a = a.Read(at, block_a);
    const std::size_t got_b = b.Read(at, block_b);
    if (got_a < want || got_b < want)
      throw IoError(kIoReadBeyondEnd, got_a < want ? old_file : new_file);
    // Stretches outside the skipped ranges, compared as a whole first.
    const std::int64_t end = at + static_cast<std::int64_t>(want);
    for (std::int64_t from = at; from < end;) {
      while (range != skip.end() && range->second <= from) ++range;
      if (range != skip.end() && range->first <= from) {
        from = std::min(range->second, end);
        continue;
      }
      const std::int64_t to = range != skip.end() ? std::min(range->first, end) : end;
      const auto* x = block_a.data() + (from - at);
      const auto* y = block_b.data() + (from - at);
      const auto n = static_cast<std::size_t>(to - from);
      if (std::memcmp(x, y, n) != 0) {
        for (std::size_t i = 0; i < n; ++i) differing += x[i] != y[i] ? 1 : 0;
      }
      from = to;
    }
    at = end;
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

std::string ValueOf(const FileRecord* record, const std::string& field) {
  if (!record) return {};
  for (const FieldValue& value : record->values) {
    if (value.field == field) return value.value;
  }
  return {};
}

void AddFieldChanges(const RecordFiles& kind, const FileRecord* old_record,
                     const FileRecord* new_record, std::vector<FieldChange>& changes) {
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

const std::vector<RecordEntry>& FileDescriber::CatalogueOf(const RecordFiles& kind,
                                                           const std::string& relative) {
  const std::pair versions(session_.info.ContentVersion(), session_.switches.ContentVersion());
  if (versions != read_from_) {
    catalogues_.clear();
    read_from_ = versions;
  }
  auto it = catalogues_.find(&kind);
  if (it == catalogues_.end()) {
    std::map<std::string, std::vector<RecordEntry>> by_file;
    for (RecordEntry& entry : kind.Catalogue(session_)) {
      by_file[GamePathKey(entry.file)].push_back(std::move(entry));
    }
    it = catalogues_.emplace(&kind, std::move(by_file)).first;
  }
  static const std::vector<RecordEntry> kNone;
  const auto file = it->second.find(GamePathKey(relative));
  return file == it->second.end() ? kNone : file->second;
}

bool FileDescriber::NamesRecords(const std::string& relative) const {
  return SameGamePath(relative, "misb.ini") || PilotRecords().HoldsRecords(relative);
}

FileChanges FileDescriber::Describe(const std::string& relative, const std::string& old_file,
                                    const std::string& new_file) {
  // The file is about to change: the next file's records are named anew.
  struct Forget {
    FileDescriber& describer;
    bool names;
    ~Forget() {
      if (names) describer.catalogues_.clear();
    }
  } forget{*this, NamesRecords(relative)};
  FileChanges changes;
  // A file may hold records of several kinds (a ship file holds its engine flames).
  std::vector<FileRecord> all_old, all_new;
  bool described = false;
  try {
    for (const RecordFiles* kind : RecordFileKinds()) {
      if (!kind->HoldsRecords(relative)) continue;
      const std::vector<RecordEntry>& list = CatalogueOf(*kind, relative);
      std::vector<FileRecord> old_records, new_records;
      if (Exists(old_file)) old_records = kind->ReadFile(list, relative, old_file);
      if (Exists(new_file)) new_records = kind->ReadFile(list, relative, new_file);
      for (const FileRecord& record : new_records) {
        AddFieldChanges(*kind, Named(old_records, record.entry.name), &record, changes.fields);
      }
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
  auto describer = std::make_shared<FileDescriber>(session);
  return [describer](const std::string& relative, const std::string& old_file,
                     const std::string& new_file) {
    return describer->Describe(relative, old_file, new_file);
  };
}

DescribeFileChanges MakeOperationFileDescriber(GameSession& session) {
  struct Current {
    std::uint64_t operation = 0;
    std::unique_ptr<FileDescriber> describer;
  };
  auto current = std::make_shared<Current>();
  return [&session, current](const std::string& relative, const std::string& old_file,
                             const std::string& new_file) {
    const std::uint64_t operation = OperationScope::Current();
    if (!current->describer || operation == 0 || operation != current->operation) {
      current->describer = std::make_unique<FileDescriber>(session);
      current->operation = operation;
    }
    return current->describer->Describe(relative, old_file, new_file);
  };
}

}  // namespace zkv
