/*
 * Turns history entries, their files and their field changes into the English sentences and lines
 * that a user reads. ChangeLines first has ExchangeLines fold matching pairs of swap-table changes
 * into one sentence, then words the remaining changes through ChangeText. UndoneText builds on
 * those lines, while EntryAction takes only the exchange sentences. Nothing is kept between calls:
 * the one thing handed around is the `told` vector, which its caller creates and ExchangeLines
 * marks.
 */
#include "gamefile/history_text.h"

#include <cstdio>
#include <ctime>

#include "gamefile/numbers.h"

namespace zkv {

namespace {

std::tm LocalParts(std::time_t when) {
  // Both calls fill the caller's own struct, unlike plain localtime, whose result lives in shared
  // storage. Their arguments come in opposite order.
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &when);
#else
  localtime_r(&when, &parts);
#endif
  return parts;
}

// Reads the parts as UTC; mktime would take them as local time and shift the result by the zone's
// offset. The call may also normalise `parts`, so it is not const.
std::time_t FromUtcParts(std::tm& parts) {
#ifdef _WIN32
  return _mkgmtime(&parts);
#else
  return timegm(&parts);
#endif
}

std::string Shown(const std::string& value) { return value.empty() ? "(none)" : value; }

// A key of the swap table, Ships\switch.dat: a ship and the ship whose file
// now holds its data.
bool IsSwapKey(const FieldChange& c) {
  return c.kind == kSettingKind && EqualsNoCase(c.name, "swships");
}

// The two ships of an exchange in the swap table: a took b's file and b
// took a's (forward), or each took its own back (back).
bool Exchanged(const FieldChange& a, const FieldChange& b, bool& back) {
  if (!IsSwapKey(a) || !IsSwapKey(b) || EqualsNoCase(a.field, b.field)) return false;
  const auto own = [](const std::string& value, const std::string& ship) {
    // A ship uses its own file when its key has no value or names the ship itself, so both
    // spellings count as not swapped.
    return value.empty() || EqualsNoCase(value, ship);
  };
  // Example: Kestrel "" to "Heron" together with Heron "Heron" to "Kestrel" is a forward exchange.
  // If Kestrel had held "Wren" before, the pair does not match and both changes are listed singly.
  if (EqualsNoCase(a.new_value, b.field) && EqualsNoCase(b.new_value, a.field) &&
      own(a.old_value, a.field) && own(b.old_value, b.field)) {
    back = false;
    return true;
  }
  if (EqualsNoCase(a.old_value, b.field) && EqualsNoCase(b.old_value, a.field) &&
      own(a.new_value, a.field) && own(b.new_value, b.field)) {
    back = true;
    return true;
  }
  return false;
}

}  // namespace

// The exchanges of the swap table among the changes, a sentence each; the
// changes they explain are marked in `told`.
std::vector<std::string> ExchangeLines(const std::vector<FieldChange>& fields,
                                       std::vector<bool>& told) {
  // `told` must be as long as `fields`, since it is indexed without a check.
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (told[i]) continue;
    for (std::size_t other = i + 1; other < fields.size(); ++other) {
      bool back = false;
      if (told[other] || !Exchanged(fields[i], fields[other], back)) continue;
      told[i] = told[other] = true;
      lines.push_back(fields[i].field + " and " + fields[other].field + " exchanged ship files" +
                      (back ? " back" : ""));
      // One change belongs to at most one exchange, so the search stops at the first partner.
      break;
    }
  }
  return lines;
}

std::string EntryAction(const HistoryEntry& entry) {
  std::string action = entry.action;
  for (const HistoryFile& file : entry.files) {
    // The marks are dropped here: changes that are no exchange add nothing to the action.
    std::vector<bool> told(file.changes.fields.size(), false);
    for (const std::string& exchange : ExchangeLines(file.changes.fields, told))
      action += ": " + exchange;
  }
  if (entry.reverts != 0) action += " (undoes entry " + std::to_string(entry.reverts) + ")";
  return action;
}

std::string ChangeText(const FieldChange& c, const FieldNamer& name) {
  const std::string change = Shown(c.old_value) + " \u2192 " + Shown(c.new_value);
  // A setting shows its section and raw key, as in "[swships] Kestrel: (none) → Heron"; the namer
  // is not asked. Other kinds use the namer if one is set, or else the field's raw name.
  if (c.kind == kSettingKind) return "[" + c.name + "] " + c.field + ": " + change;
  return (c.name.empty() ? "" : c.name + ": ") + (name ? name(c) : c.field) + " " + change;
}

std::string LocalTime(const std::string& utc) {
  std::tm parts{};
  // Text that does not give all six numbers is returned unchanged.
  if (std::sscanf(utc.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &parts.tm_year, &parts.tm_mon,
                  &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6) {
    return utc;
  }
  // std::tm counts years from 1900 and months from 0: "2024-03-05T07:08:09Z" becomes year 124,
  // month 2.
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  const std::tm local = LocalParts(FromUtcParts(parts));
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string FileLine(const HistoryFile& file) {
  // The order matters: a new file had no earlier version, so it must be reported as new before
  // `kept` is looked at.
  if (!file.existed) return file.file + " (new file)";
  if (!file.exists) return file.file + " (deleted)";
  if (!file.kept) return file.file + " (earlier version not kept)";
  return file.file;
}

std::vector<std::string> ChangeLines(const HistoryFile& file, const FieldNamer& name) {
  std::vector<std::string> lines;
  const std::vector<FieldChange>& fields = file.changes.fields;
  std::vector<bool> told(fields.size(), false);
  // Exchanges come first in the result, wherever their changes stand in the list.
  lines = ExchangeLines(fields, told);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldChange& c = fields[i];
    // Entries journalled by earlier versions may hold a size that stayed the
    // same; the count of the other bytes says what changed.
    if (told[i] || c.old_value == c.new_value) continue;
    lines.push_back(ChangeText(c, name));
  }
  const std::int64_t other = file.changes.other_bytes;
  if (other == 1) lines.push_back("1 other byte changed");
  if (other > 1) lines.push_back(std::to_string(other) + " other bytes changed");
  return lines;
}

std::string RevertQuestion(const HistoryEntry& entry, const std::vector<HistoryEntry>& later) {
  std::string files;
  for (const HistoryFile& f : entry.files) files += (files.empty() ? "" : ", ") + f.file;
  std::string text = "Revert \"" + entry.action + "\" of " + LocalTime(entry.time) + "? " +
                     (entry.files.size() == 1 ? files + " goes" : files + " go") + " back to how " +
                     (entry.files.size() == 1 ? "it was" : "they were") + " before it.";
  if (!later.empty()) {
    std::string names;
    for (const HistoryEntry& e : later) {
      // The opening quote belongs to the separator, so the first name gets one without a comma.
      names += (names.empty() ? "\"" : ", \"") + e.action + "\" of " + LocalTime(e.time);
    }
    text += " The later changes to " + std::string(entry.files.size() == 1 ? "it" : "them") + " (" +
            names + ") are undone too.";
  }
  return text;
}

std::string UndoneText(const HistoryEntry& undone, const HistoryEntry* revert) {
  // With five changes, three are named and "; and 2 more changes" follows. An exchange or a count
  // of other bytes takes one place, like a single field.
  constexpr std::size_t kNamed = 3;  // the changes named; the rest are counted
  const std::string text =
      "Undid entry " + std::to_string(undone.id) + " \"" + undone.action + "\"";
  std::vector<std::string> changes;
  if (revert) {
    for (const HistoryFile& file : revert->files) {
      for (std::string& line : ChangeLines(file)) changes.push_back(std::move(line));
    }
  }
  if (changes.empty()) return text + ".";
  std::string named;
  for (std::size_t i = 0; i < changes.size() && i < kNamed; ++i) {
    named += (named.empty() ? "" : "; ") + changes[i];
  }
  const std::size_t more = changes.size() > kNamed ? changes.size() - kNamed : 0;
  if (more == 1) named += "; and 1 more change";
  if (more > 1) named += "; and " + std::to_string(more) + " more changes";
  return text + ": " + named + ".";
}

std::string RevertReport(const RevertResult& result) {
  // An empty result means there is nothing to report.
  if (result.not_put_back.empty()) return {};
  std::string files;
  for (const std::string& f : result.not_put_back) files += (files.empty() ? "" : ", ") + f;
  return "Not put back: " + files + ". The earlier version was too large for the history to keep.";
}

}  // namespace zkv
