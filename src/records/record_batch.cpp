#include "records/record_batch.h"

#include <algorithm>
#include <set>

#include "gamefile/errors.h"
#include "gamefile/numbers.h"
#include "tools/batch.h"

namespace zkv {

namespace {

std::string BatchFieldNames(const RecordKind& kind) {
  std::string names;
  for (const FieldSpec& field : kind.fields()) {
    if (!field.batch) continue;
    if (!names.empty()) names += ", ";
    names += field.name;
  }
  return names;
}

const FieldSpec& ChosenField(const RecordKind& kind, std::string_view name) {
  const FieldSpec* field = FindField(kind, name);
  if (!field || !field->batch) {
    throw Error("A batch over " + std::string(kind.plural()) + " can't change \"" +
                std::string(name) + "\". It can change: " + BatchFieldNames(kind) + ".");
  }
  return *field;
}

// The positions in the list of the records to change, in list order.
std::vector<std::size_t> ChosenPositions(const RecordKind& kind,
                                         const std::vector<RecordEntry>& entries,
                                         const std::vector<std::string>& only) {
  std::vector<std::size_t> positions;
  if (only.empty()) {
    for (std::size_t i = 0; i < entries.size(); ++i) positions.push_back(i);
    return positions;
  }
  std::set<std::size_t> chosen;
  for (const std::string& name : only) {
    const RecordEntry entry = FindRecordEntry(kind, entries, name);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].name == entry.name) chosen.insert(i);
    }
  }
  return {chosen.begin(), chosen.end()};
}

}  // namespace

BatchPlan PlanBatch(const RecordKind& kind, GameSession& session, std::string_view field_name,
                    std::string_view percent, const std::vector<std::string>& only) {
  BatchPlan plan;
  plan.field = &ChosenField(kind, field_name);
  const FieldSpec& field = *plan.field;
  if (!TryStrToInt(percent)) {
    throw Error("The percentage: " + std::string(ConvertError(std::string(percent)).what()) +
                ". Nothing was saved.");
  }
  const std::vector<RecordEntry> entries = kind.List(session);
  for (const std::size_t position : ChosenPositions(kind, entries, only)) {
    const RecordEntry& entry = entries[position];
    std::unique_ptr<Record> record;
    try {
      record = kind.Load(session, entry);
    } catch (const std::exception& e) {
      plan.skipped.push_back(entry.name + " was skipped: it could not be loaded (" + OneLine(e) +
                             "), so it was not changed.");
      continue;
    }
    if (!record->Has(field)) {
      plan.skipped.push_back(entry.name + " was skipped: it has no " + field.name + ".");
      continue;
    }
    const std::string old_value = record->Value(field);
    std::int32_t scaled = 0;
    try {
      scaled = ScaleTextByPercent(old_value, percent);
    } catch (const Error& e) {
      throw Error(entry.name + ": " + field.name + " " + old_value + " \u00d7 " +
                  std::string(percent) + " %: " + e.what() + ". Nothing was saved.");
    }
    record->Set(field, std::to_string(scaled));
    plan.changes.push_back(
        {kind.singular(), entry.name, entry.file, field.name, old_value, record->Value(field)});
    plan.records.push_back(std::move(record));
  }
  return plan;
}

std::string BatchSummary(std::size_t changed, std::size_t skipped) {
  return std::to_string(changed) + " changed, " + std::to_string(skipped) + " skipped";
}

void SaveBatch(BatchPlan& plan,
               const std::function<void(std::size_t, std::size_t, const std::string&)>& progress) {
  const std::size_t count = plan.records.size();
  for (std::size_t i = 0; i < count; ++i) {
    Record& record = *plan.records[i];
    if (progress) progress(i, count, record.entry().name);
    const ErrorAction doing("saving " + record.entry().name);
    record.Save();
  }
}

}  // namespace zkv
