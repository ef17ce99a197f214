/*
 * Registers the kinds of records and turns typed names and values into entries, fields and
 * reported changes. A request first finds its kind by name, then its entry through the shared name
 * matching, which works on a list of names or of entries alike and proposes near names when it
 * fails. The edits of a loaded record are then resolved to field specs and set on it in memory,
 * and each comes back as an old and new shown value. Nothing here saves a record; the caller does
 * that. The two kind tables are the only state kept between calls.
 */
#include "records/record_access.h"

#include <algorithm>
#include <array>

#include "gamefile/errors.h"
#include "gamefile/numbers.h"
#include "records/mesh_records.h"
#include "records/pilot_records.h"
#include "records/ship_records.h"
#include "records/weapon_records.h"

namespace zkv {

namespace {

// Both sides of a comparison must go through this: "Ships/Kestrel.IFF" and "ships\kestrel.iff"
// both become the latter.
std::string NormalPath(std::string_view path) {
  std::string normal = LowerAscii(path);
  for (char& c : normal) {
    if (c == '/') c = '\\';
  }
  return normal;
}

}  // namespace

std::span<const RecordKind* const> RecordKinds() {
  // Built on the first call, so no other source file's static initialization has to come first.
  // The size is written out: a 6 raised without a new initializer would leave a null pointer that
  // FindRecordKind dereferences.
  static const std::array<const RecordKind*, 6> kinds = {&ShipRecords(),      &GunRecords(),
                                                         &MissileRecords(),   &PilotRecords(),
                                                         &HardpointRecords(), &FlameRecords()};
  return kinds;
}

std::span<const RecordFiles* const> RecordFileKinds() {
  // The same objects through their base class. A second array is needed because a span of
  // RecordKind pointers does not convert to one of RecordFiles pointers.
  static const std::array<const RecordFiles*, 6> kinds = {&ShipRecords(),      &GunRecords(),
                                                          &MissileRecords(),   &PilotRecords(),
                                                          &HardpointRecords(), &FlameRecords()};
  return kinds;
}

const RecordKind* FindRecordKind(std::string_view name) {
  for (const RecordKind* kind : RecordKinds()) {
    if (name == kind->singular() || name == kind->plural()) return kind;
  }
  return nullptr;
}

std::vector<FieldSpec> FieldSpecsOf(std::span<const FieldRow> rows,
                                    std::span<const char* const> batch) {
  std::vector<FieldSpec> specs;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FieldRow& row = rows[i];
    // Compared as string_view, since == on two char pointers would compare addresses.
    const bool scaled = std::any_of(batch.begin(), batch.end(), [&](const char* name) {
      return std::string_view(name) == row.name;
    });
    // The specs keep the row's text pointers, not copies, so the field table has to outlive them.
    // The row number goes in as index, so reordering rows changes it.
    specs.push_back({row.name, row.label, row.unit, FieldMinimum(row), FieldMaximum(row), scaled,
                     static_cast<int>(i)});
  }
  return specs;
}

bool SameGamePath(std::string_view a, std::string_view b) { return NormalPath(a) == NormalPath(b); }

// The result points into the kind's own field list and needs no freeing. Letter case counts,
// unlike in record names.
const FieldSpec* FindField(const RecordFiles& kind, std::string_view name) {
  for (const FieldSpec& field : kind.fields()) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

std::string FieldNames(const RecordFiles& kind) {
  std::string names;
  for (const FieldSpec& field : kind.fields()) {
    if (!names.empty()) names += ", ";
    names += field.name;
  }
  return names;
}

std::vector<RecordEntry> RecordKind::List(GameSession& session) const {
  std::vector<RecordEntry> entries;
  for (const std::string& name : Names(session)) entries.push_back(Entry(session, name));
  return entries;
}

namespace {

// The edit distance (insertions, deletions, substitutions) of two names,
// letter case ignored.
std::size_t Distance(std::string_view a, std::string_view b) {
  const std::string x = LowerAscii(a), y = LowerAscii(b);
  // One row of the edit table is enough: row[j] is the cost of turning the first i letters of x
  // into the first j of y. It starts as 0, 1, 2, ... because an empty x needs j insertions.
  std::vector<std::size_t> row(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const std::size_t above = row[j];
      // Here row[j] is still the value from the row above (a deletion), row[j - 1] is already this
      // row's (an insertion), and diagonal is the upper left cell, saved before it was
      // overwritten. "gun" against "guns" gives 1.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

// " Did you mean: A, B?" with the nearest listed names (a name that starts
// with the one given counts as near), or nothing when none is near.
template <typename T, typename NameOf>
std::string NearestNames(const std::vector<T>& items, std::string_view name, NameOf name_of) {
  constexpr std::size_t kShown = 3;
  // Longer names tolerate more typing errors: 6 letters allow a distance of 2, 12 letters allow 4.
  const std::size_t near = std::max<std::size_t>(2, name.size() / 3);
  std::vector<std::pair<std::size_t, std::string>> found;
  for (const T& item : items) {
    const std::string& candidate = name_of(item);
    std::size_t distance = Distance(candidate, name);
    // "kes" is 4 insertions away from "Kestrel", beyond the limit of 2, but as its beginning it
    // counts as 1. An empty name is kept out because every name begins with it.
    if (!name.empty() && EqualsNoCase(std::string_view(candidate).substr(0, name.size()), name)) {
      distance = std::min<std::size_t>(distance, 1);
    }
    if (distance <= near) found.emplace_back(distance, candidate);
  }
  if (found.empty()) return {};
  // Stable, so names at the same distance stay in list order before the list is cut to three.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string names;
  for (std::size_t i = 0; i < found.size() && i < kShown; ++i) {
    names += (i == 0 ? "" : ", ") + found[i].second;
  }
  return " Did you mean: " + names + "?";
}

// The listed name that `name` means: itself, else the only one that equals it
// regardless of case.
template <typename T, typename NameOf>
const T& Matching(const RecordKind& kind, const std::vector<T>& items, std::string_view name,
                  NameOf name_of) {
  // An exact match returns at once, even after matches that differ in case. With "Kestrel" and
  // "KESTREL" listed, "KESTREL" finds the second, while "kestrel" counts two and is refused. The
  // result refers into items, which must outlive it.
  const T* found = nullptr;
  int matches = 0;
  for (const T& item : items) {
    if (name_of(item) == name) return item;
    if (EqualsNoCase(name_of(item), name)) {
      found = &item;
      ++matches;
    }
  }
  const std::string what = std::string(kind.singular()) + " named \"" + std::string(name) + "\"";
  if (matches > 1) {
    throw Error("More than one " + what + " differs only in letter case; give the exact name.");
  }
  if (!found) throw Error("There is no " + what + "." + NearestNames(items, name, name_of));
  return *found;
}

}  // namespace

RecordEntry FindRecordEntry(const RecordKind& kind, GameSession& session, std::string_view name) {
  // Held in a local because the match refers into it until Entry has run. Only the matched
  // record's entry is read.
  const std::vector<std::string> names = kind.Names(session);
  return kind.Entry(
      session,
      Matching(kind, names, name, [](const std::string& n) -> const std::string& { return n; }));
}

RecordEntry FindRecordEntry(const RecordKind& kind, const std::vector<RecordEntry>& entries,
                            std::string_view name) {
  return Matching(kind, entries, name,
                  [](const RecordEntry& e) -> const std::string& { return e.name; });
}

std::vector<FieldChange> ApplyEdits(const RecordKind& kind, Record& record,
                                    const std::vector<FieldEdit>& edits) {
  // All field names are resolved before the first Set, so an unknown field leaves the record
  // untouched. A text refused later on raises with the earlier edits already held in the record in
  // memory.
  std::vector<const FieldSpec*> fields;
  for (const FieldEdit& edit : edits) {
    const FieldSpec* field = FindField(kind, edit.field);
    if (!field) {
      throw Error("A " + std::string(kind.singular()) + " has no field \"" + edit.field +
                  "\". Its fields are: " + FieldNames(kind) + ".");
    }
    fields.push_back(field);
  }
  std::vector<FieldChange> changes;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const FieldSpec& field = *fields[i];
    // Has is asked first because the record may lack the field; Set then raises the FieldError for
    // it.
    const std::string old_value = record.Has(field) ? record.Value(field) : std::string();
    record.Set(field, edits[i].text);
    // Read back rather than taken from the typed text, so that old and new are both in the form
    // the page shows.
    const std::string new_value = record.Value(field);
    // A field set twice is reported once, from its first value to its last.
    auto same = std::find_if(changes.begin(), changes.end(),
                             [&](const FieldChange& c) { return c.field == field.name; });
    if (same != changes.end()) {
      same->new_value = new_value;
    } else {
      changes.push_back({kind.singular(), record.entry().name, record.entry().file, field.name,
                         old_value, new_value});
    }
  }
  // Done after all edits, so a field set from 520 to 600 and back to 520 drops out as well.
  std::erase_if(changes, [](const FieldChange& c) { return c.old_value == c.new_value; });
  return changes;
}

}  // namespace zkv
