/*
 * Scales one field of many records by a percentage, in two steps. Planning loads each chosen
 * record, sets the scaled value in memory and keeps the record; saving then writes the kept
 * records in the same order. The plan's changes, changed flags and records are parallel: index i
 * means the same record in each. A record that can't be loaded, lacks the field or can't be
 * written is skipped with a note, while a value that can't be scaled ends the whole plan before
 * anything is saved.
 */
#include "records/record_batch.h"

#include <algorithm>
#include <set>

#include "gamefile/checked_save.h"
#include "gamefile/errors.h"
#include "gamefile/numbers.h"
#include "session/read_only.h"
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
  // An unknown field and one that can't be scaled get the same message, which lists the fields
  // that can.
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
  // No names given means the whole list.
  if (only.empty()) {
    for (std::size_t i = 0; i < entries.size(); ++i) positions.push_back(i);
    return positions;
  }
  // The set drops repeats and restores list order: the third, first and third names again give
  // positions 0 and 2. A name that matches nothing raises from FindRecordEntry.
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
  // Only the address is kept, for SaveBatch to use, so the session must outlive the plan.
  plan.session = &session;
  plan.field = &ChosenField(kind, field_name);
  const FieldSpec& field = *plan.field;
  // Checked before any record is loaded, so a bad percentage is reported even if every record
  // would be skipped.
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
      plan.skipped.push_back(NotLoadedNote(entry.name, e));
      continue;
    }
    if (!record->Has(field)) {
      plan.skipped.push_back(entry.name + " was skipped: it has no " + field.name + ".");
      continue;
    }
    // Asked for all files a save of the record writes, and while planning, so that a read-only
    // place costs one record instead of stopping the saves half way.
    if (const std::string place = UnwritablePlace(session.game, kind.SavedFiles(entry));
        !place.empty()) {
      plan.skipped.push_back(entry.name + " was skipped: " + ReadOnlyReason(place));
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
    // Set applies the page's limits; a scaled value it refuses raises from here and ends the plan
    // too.
    record->Set(field, std::to_string(scaled));
    plan.changes.push_back(
        {kind.singular(), entry.name, entry.file, field.name, old_value, record->Value(field)});
    plan.changed.push_back(plan.changes.back().old_value != plan.changes.back().new_value);
    // A record whose value came out the same is kept as well, so the three vectors stay in step,
    // and SaveBatch saves it too.
    plan.records.push_back(std::move(record));
  }
  return plan;
}

std::size_t BatchPlan::Changed(std::size_t count) const {
  // Counts among the first records only, with count cut to the length: flags true, false, true
  // give 1 for a count of 2 and 2 for a count of 9.
  return static_cast<std::size_t>(
      std::count(changed.begin(), changed.begin() + std::min(count, changed.size()), true));
}

std::vector<FieldChange> BatchPlan::Changes() const {
  std::vector<FieldChange> out;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    // After SaveBatch the flags tell whether bytes changed, so an entry with equal old and new
    // values can be listed.
    if (changed[i]) out.push_back(changes[i]);
  }
  return out;
}

std::string BatchSummary(std::size_t changed, std::size_t unchanged, std::size_t skipped) {
  // Unchanged records are named only when there are some: "3 changed, 0 skipped", but "3 changed,
  // 1 unchanged, 0 skipped".
  return std::to_string(changed) + " changed, " +
         (unchanged > 0 ? std::to_string(unchanged) + " unchanged, " : std::string()) +
         std::to_string(skipped) + " skipped";
}

std::string NotLoadedNote(const std::string& name, const std::exception& error) {
  return name + " was skipped: it could not be loaded (" + OneLine(error) +
         "), so it was not changed.";
}

SavedBytes::SavedBytes(const GameSession& session, const std::string& file)
    : path_(session.game.Path(file)) {
  // Must run before the save. A missing file leaves before_ without a value, which keeps it apart
  // from an empty file.
  if (FileExists(path_)) before_ = ReadWholeFile(path_);
}

bool SavedBytes::Changed() const {
  // A file that is gone now has changed only if it was there before; one that is new has changed
  // whatever it holds.
  if (!FileExists(path_)) return before_.has_value();
  return !before_ || ReadWholeFile(path_) != *before_;
}

void SaveBatch(BatchPlan& plan,
               const std::function<void(std::size_t, std::size_t, const std::string&)>& progress) {
  const std::size_t count = plan.records.size();
  for (std::size_t i = 0; i < count; ++i) {
    Record& record = *plan.records[i];
    if (progress) progress(i, count, record.entry().name);
    const ErrorAction doing("saving " + record.entry().name);
    // Taken afresh just before each save, so when two records share a file, the second is compared
    // with what the first left there.
    const SavedBytes bytes(*plan.session, record.entry().file);
    record.Save();
    // Replaces the planned flag. If Save raises, this and the later flags keep their planned
    // values, and the records saved earlier stay saved.
    plan.changed[i] = bytes.Changed();
  }
}

}  // namespace zkv
