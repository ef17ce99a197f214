/*
 * Turns field changes into a JSON mod and applies such a mod to a game folder. MakeMod gathers the
 * changes of compared files, ModText and WriteModFile store them, and ReadModFile and ParseMod
 * read them back under strict rules. PlanMod tries each change on records held in memory and gives
 * it a state; CheckMod returns that report, and ApplyMod goes on from it to load, edit and save
 * record by record. ApplyMod plans before its first save and runs as one history action, so a
 * failure halfway can be reverted through the entry that action made. The remaining functions word
 * reports, refusals and results for the user.
 */
#include "records/mod_file.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "gamefile/atomic_file.h"
#include "gamefile/checked_save.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/input_file.h"
#include "gamefile/numbers.h"
#include "gamefile/save_history.h"
#include "install/backup_changes.h"
#include "records/field_diff.h"
#include "session/read_only.h"
#include "ships/ship_saver.h"

namespace zkv {

namespace {

using Json = nlohmann::ordered_json;

// These two names are also the values of a mod's "game" member, compared exactly by ParseMod; with
// another spelling, mod files already written would be refused.
constexpr const char* kVorune = "Vorune";
constexpr const char* kUmbrex = "Umbrex";

// True for an optional minus sign and 1 to 18 digits. The limit of 18 keeps std::stoll in
// ShownValueJson within the range of long long, so it cannot throw there.
bool WholeNumber(const std::string& text) {
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  // The first test catches both "" (i is 0, size 0) and a lone "-" (i is 1, size 1).
  if (i == text.size() || text.size() - i > 18) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string RecordText(const std::string& kind, const std::string& name) {
  return kind + " " + Quoted(name);
}

// Line and column (from 1) of the byte before `byte` (nlohmann counts the
// bytes it read, the offending one included).
std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view text, std::size_t byte) {
  const std::size_t at = std::min(byte == 0 ? 0 : byte - 1, text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

// What nlohmann says after its "[json.exception...] parse error at ...: ".
std::string ParseReason(const std::string& what) {
  // The search for ": " starts at "parse error", so that a colon before it is not taken for the
  // one that ends the position. Without any ": " the whole text is returned.
  const std::size_t error = what.find("parse error");
  const std::size_t colon = what.find(": ", error == std::string::npos ? 0 : error);
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

// A change being read, for the messages about it.
class ChangeReader {
 public:
  // Keeps references to the file name and the JSON value, so both must outlive the reader;
  // ParseMod makes one reader per change inside its loop.
  ChangeReader(const std::string& where, std::size_t number, const Json& json)
      : where_(where), number_(number), json_(json) {}

  // The record is named once Read has set both kind_ and name_; before that the message has just
  // the change's number, counted from 1.
  [[noreturn]] void Refuse(const std::string& problem) const {
    std::string what = where_ + ": change " + std::to_string(number_);
    if (!kind_.empty() && !name_.empty()) what += " (" + RecordText(kind_, name_) + ")";
    throw Error(what + ": " + problem + ". Nothing was changed.");
  }

  // Returns a member that must be there and hold a text that is not empty; anything else ends in
  // Refuse.
  std::string Text(const char* member) const {
    const auto it = json_.find(member);
    if (it == json_.end()) Refuse(std::string("it has no \"") + member + "\"");
    if (!it->is_string() || it->get<std::string>().empty()) {
      Refuse(std::string("its \"") + member + "\" is no text");
    }
    return it->get<std::string>();
  }

  // A value as the page shows it: a whole number or a text.
  std::string Value(const char* member) const {
    const auto it = json_.find(member);
    if (it == json_.end()) Refuse(std::string("it has no \"") + member + "\"");
    // A JSON 640 and a JSON "640" both come out as the text 640, the form in which records show
    // their values. Fractions, true, null and "" are refused.
    if (it->is_number_integer()) return it->dump();
    if (it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
    Refuse(std::string("its \"") + member + "\" (" + it->dump() +
           ") is neither a whole number nor a text as the page shows it");
  }

  // Reads the members in an order that serves the messages: kind and name come first, so that a
  // complaint about any later member can name the record.
  ModChange Read() {
    if (!json_.is_object())
      Refuse("it is no object {\"kind\", \"name\", \"field\", \"from\", \"to\"}");
    const std::string kind_name = Text("kind");
    const RecordKind* kind = FindRecordKind(kind_name);
    if (!kind) {
      std::string kinds;
      for (const RecordKind* k : RecordKinds())
        kinds += (kinds.empty() ? "" : ", ") + std::string(k->singular());
      Refuse(Quoted(kind_name) + " is no kind of record; a mod changes " + kinds);
    }
    // Keeps the kind's own singular() and not the text from the file, so that ParseMod's search
    // for repeated changes and the messages use one form.
    kind_ = kind->singular();
    name_ = Text("name");
    // Unknown members are refused rather than passed over, so that a misspelt one does not go
    // unnoticed.
    for (const auto& [key, value] : json_.items()) {
      static const std::set<std::string> kMembers = {"kind", "name", "field", "from", "to"};
      if (!kMembers.count(key)) Refuse("\"" + key + "\" is no member of a change");
    }
    ModChange change{kind_, name_, Text("field"), "", ""};
    change.from = Value("from");
    change.to = Value("to");
    return change;
  }

 private:
  const std::string& where_;
  std::size_t number_;
  const Json& json_;
  std::string kind_, name_;
};

// For the optional texts of a mod: a missing member and a null both read as empty, and another
// type is an error. ModText leaves out an empty title, author or description, and this reads them
// back as empty again.
std::string MemberText(const Json& json, const char* member, const std::string& where) {
  const auto it = json.find(member);
  if (it == json.end() || it->is_null()) return {};
  if (!it->is_string()) {
    throw Error(where + ": its \"" + member + "\" is no text. Nothing was changed.");
  }
  return it->get<std::string>();
}

// The name of a changed record in its kind's list: its own when the list has
// it for that file, else the first "SHIP/ENTRY" of that file (hardpoints and
// flames, which the diff names within their file).
std::optional<std::string> ListedName(const std::vector<RecordEntry>& list,
                                      const FieldChange& change) {
  // First pass: the exact name in the same file. It runs over the whole list before the suffix is
  // tried, so a full match wins even when a "SHIP/ENTRY" name stands earlier.
  for (const RecordEntry& entry : list) {
    if (entry.name == change.name && SameGamePath(entry.file, change.file)) return entry.name;
  }
  // Second pass: "Flame 0" becomes the suffix "/Flame 0", which fits "Ember Wisp/Flame 0". The
  // slash keeps "Flame 0" from matching the tail of a longer entry name, and the size test asks
  // for a ship name before it. If several ships share the file, the first in the list stands for
  // them all.
  const std::string suffix = "/" + change.name;
  for (const RecordEntry& entry : list) {
    if (entry.name.size() > suffix.size() &&
        entry.name.compare(entry.name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        SameGamePath(entry.file, change.file)) {
      return entry.name;
    }
  }
  return std::nullopt;
}

// Lets nlohmann do the check: by default dump() throws on a text that is not valid UTF-8. MakeMod
// asks this beforehand, so that one bad name leaves out one change instead of making ModText fail
// for the whole mod.
bool IsUtf8(const std::string& text) {
  try {
    (void)Json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string BytesDiffer(std::int64_t count) {
  return count == 1 ? "1 byte differs" : std::to_string(count) + " bytes differ";
}

// A change checked, with the record it resolved to.
struct Resolved {
  // Stays null when no kind has the change's name; entry stays empty until the record is found in
  // its kind's list.
  const RecordKind* kind = nullptr;
  std::optional<RecordEntry> entry;
};

// The report and the resolved records run side by side: resolved[i] belongs to report.checks[i],
// which belongs to change i of the mod. PlanEdits relies on that.
struct Plan {
  ModReport report;
  std::vector<Resolved> resolved;  // one per check
};

// The newest entry of the history (0 when there is none).
std::int64_t NewestEntry(const SaveHistory& history) {
  // Takes the first of Entries() as the newest. ApplyMod keeps this number as a mark, and
  // PutBackPartial compares against it.
  const std::vector<HistoryEntry> entries = history.Entries();
  return entries.empty() ? 0 : entries.front().id;
}

// Gives every change one check, in the mod's order, without saving anything: new values are set on
// records in memory that are dropped at the end. Lists, loaded records and load failures are kept
// for the whole run, so each list is fetched once, and later changes of a record see what earlier
// ones set in it.
Plan PlanMod(GameSession& session, const Mod& mod) {
  Plan plan;
  plan.report.game = GameOf(session);
  // A mod without a game is not counted as made for the other one. ParseMod refuses such a file,
  // so this concerns a Mod put together in code.
  plan.report.other_game = !mod.game.empty() && mod.game != plan.report.game;
  std::map<const RecordKind*, std::vector<RecordEntry>> lists;
  std::map<std::pair<const RecordKind*, std::string>, std::unique_ptr<Record>> records;
  std::map<std::pair<const RecordKind*, std::string>, std::string> unloadable;
  for (const ModChange& change : mod.changes) {
    ModCheck check;
    check.change = change;
    Resolved resolved;
    // Ends the work on one change: it appends the check and what was resolved so far, keeping the
    // two vectors of Plan equally long. It must run exactly once per change, so every early call
    // is followed by continue.
    const auto done = [&](ModState state, std::string reason = {}, bool missing = false) {
      check.state = state;
      check.missing = missing;
      check.reason = std::move(reason);
      plan.report.checks.push_back(check);
      plan.resolved.push_back(resolved);
    };
    resolved.kind = FindRecordKind(change.kind);
    if (!resolved.kind) {
      done(ModState::kRefused, Quoted(change.kind) + " is no kind of record");
      continue;
    }
    const RecordKind& kind = *resolved.kind;
    const FieldSpec* field = FindField(kind, change.field);
    if (!field) {
      done(ModState::kUnknownField,
           "a " + std::string(kind.singular()) + " has no field " + Quoted(change.field));
      continue;
    }
    auto list = lists.find(&kind);
    if (list == lists.end()) list = lists.emplace(&kind, kind.List(session)).first;
    try {
      resolved.entry = FindRecordEntry(kind, list->second, change.name);
    } catch (const Error& e) {
      // Marked missing: with no record there is nothing to override, so Blocked() holds such a
      // conflict back even under force.
      done(ModState::kConflict, "the record is missing (" + std::string(e.what()) + ")", true);
      continue;
    }
    check.files = kind.SavedFiles(*resolved.entry);
    // Keyed by the name the list gave, not the one the mod used, so that changes which lead to the
    // same entry share one loaded record.
    const std::pair<const RecordKind*, std::string> key{&kind, resolved.entry->name};
    if (unloadable.count(key)) {
      done(ModState::kConflict, unloadable[key], true);
      continue;
    }
    auto loaded = records.find(key);
    if (loaded == records.end()) {
      // Any failure to load is noted for this record alone and the check goes on. Its later
      // changes get the stored reason above instead of another attempt.
      try {
        loaded = records.emplace(key, kind.Load(session, *resolved.entry)).first;
      } catch (const std::exception& e) {
        unloadable[key] = "the record cannot be loaded (" + OneLine(e) + ")";
        done(ModState::kConflict, unloadable[key], true);
        continue;
      }
    }
    Record& record = *loaded->second;
    if (!record.Has(*field)) {
      done(ModState::kConflict, "the record has no " + change.field, true);
      continue;
    }
    // Read before Set below, which replaces the value. The target is compared first: with from
    // 640, to 700 and 700 found, the change is already applied, though 700 is not the expected
    // 640.
    check.found = record.Value(*field);
    if (check.found == change.to) {
      done(ModState::kApplied);
      continue;
    }
    try {
      // Tried even when the old value will turn out not to match, so that a value the record does
      // not take is reported as refused, which force cannot override, rather than as a conflict,
      // which it can.
      record.Set(*field, change.to);
    } catch (const FieldError& e) {
      done(ModState::kRefused, e.brief());  // a line of a listing
      continue;
    } catch (const std::exception& e) {
      done(ModState::kRefused, OneLine(e));
      continue;
    }
    // The value as the page shows it once saved (a hand-written "0640").
    if (check.found == record.Value(*field)) {
      done(ModState::kApplied);
    } else if (check.found == change.from) {
      // With from 640 and to 700, a found 640 applies; a found 655 goes on to the conflict
      // "expected 640, found 655".
      done(ModState::kApplies);
    } else {
      // Not marked missing: the record and field exist and took the new value, so force may
      // override this conflict.
      done(ModState::kConflict, "expected " + change.from + ", found " + check.found);
    }
  }
  return plan;
}

// Puts back what the entry of the failed action (newer than `before`)
// wrote; what happened, in a sentence.
std::string PutBackPartial(SaveHistory& history, std::int64_t before, const std::string& action) {
  // The newest entry counts as the failed action's when its number is above the mark and its
  // action has the same name. With mark 41, entry 42 of that name is reverted; if 41 is still the
  // newest, nothing had been written.
  const std::vector<HistoryEntry> entries = history.Entries();
  if (entries.empty() || entries.front().id <= before || entries.front().action != action) {
    return "Nothing had been written.";
  }
  const HistoryEntry& entry = entries.front();
  try {
    // The revert is recorded as an entry of its own, named in the text. A failure here is turned
    // into a sentence too, since the caller is already building the error that led here, which
    // must not be lost.
    const RevertResult result = history.Revert(entry);
    std::string text = "What it had written was put back (history entry " +
                       std::to_string(entry.id) + ", reverted by entry " +
                       std::to_string(result.entry) + ").";
    if (!result.not_put_back.empty()) {
      text += " These files could not be put back, their earlier bytes were not kept: " +
              Joined(result.not_put_back, ", ") + ".";
    }
    return text;
  } catch (const std::exception& e) {
    return "Putting back what it had written failed too (" + std::string(e.what()) +
           "); history entry " + std::to_string(entry.id) + " holds it.";
  }
}

}  // namespace

// Decided by the name of the session's info file, ignoring case; any other name counts as Umbrex.
std::string GameOf(const GameSession& session) {
  return EqualsNoCase(session.info_file_name, "zkvinfo.dat") ? kVorune : kUmbrex;
}

nlohmann::ordered_json ShownValueJson(const std::string& text) {
  // An empty text becomes null, which ChangeReader::Value refuses on reading. MakeMod lets no
  // empty value into a mod.
  if (text.empty()) return nullptr;
  // A number only when it reads back as the same text ("007" stays a text).
  if (WholeNumber(text)) {
    const long long number = std::stoll(text);
    // For "640" the number prints as the same text and is written as 640. "-0" gives 0, which
    // prints as "0", so it stays a text as "007" does.
    if (std::to_string(number) == text) return number;
  }
  return text;
}

// Members come out in the order they are set here, as the JSON type keeps insertion order. What is
// written must read back through ParseMod as an equal Mod, since WriteModFile compares the two; a
// new member has to be added to both functions.
std::string ModText(const Mod& mod) {
  Json json;
  json["format"] = kModFormat;
  json["version"] = kModVersion;
  if (!mod.title.empty()) json["title"] = mod.title;
  if (!mod.author.empty()) json["author"] = mod.author;
  if (!mod.description.empty()) json["description"] = mod.description;
  json["game"] = mod.game;
  Json changes = Json::array();
  for (const ModChange& change : mod.changes) {
    changes.push_back({{"kind", change.kind},
                       {"name", change.name},
                       {"field", change.field},
                       {"from", ShownValueJson(change.from)},
                       {"to", ShownValueJson(change.to)}});
  }
  json["changes"] = std::move(changes);
  return json.dump(2) + "\n";
}

// Reads a mod strictly and raises an Error at the first problem, so the caller gets a whole Mod or
// none. The name in where opens each message.
Mod ParseMod(std::string_view text, const std::string& where) {
  Json json;
  try {
    json = Json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    const auto [line, column] = LineAndColumn(text, e.byte);
    throw Error(where + ", line " + std::to_string(line) + ", column " + std::to_string(column) +
                ": this is no JSON (" + ParseReason(e.what()) + "). Nothing was changed.");
  } catch (const nlohmann::json::exception& e) {
    // A number beyond what JSON numbers hold ("1e999").
    const std::string what = e.what();
    // Cuts off nlohmann's "[json.exception...] " prefix; without one the whole message is shown.
    const std::size_t bracket = what.find("] ");
    throw Error(where + ": this is no JSON (" +
                (bracket == std::string::npos ? what : what.substr(bracket + 2)) +
                "). Nothing was changed.");
  }
  const auto refuse = [&](const std::string& problem) {
    throw Error(where + ": " + problem + ". Nothing was changed.");
  };
  // Checked before anything else, so that a JSON file of another sort is called no mod instead of
  // being faulted for its members. The order of the three tests matters: the member is looked up
  // once the value is known to be an object that has it.
  if (!json.is_object() || !json.contains("format") || json["format"] != kModFormat) {
    refuse(std::string("this is no ZKVEdit mod (its \"format\" is not \"") + kModFormat + "\")");
  }
  for (const auto& [key, value] : json.items()) {
    static const std::set<std::string> kMembers = {"format",      "version", "title",  "author",
                                                   "description", "game",    "changes"};
    if (!kMembers.count(key)) refuse("\"" + key + "\" is no member of a mod");
  }
  const auto version = json.find("version");
  // The type is tested before the number is read, since get would throw nlohmann's own exception
  // on a text. Versions from 1 to kModVersion pass.
  if (version == json.end() || !version->is_number_integer() || version->get<std::int64_t>() < 1) {
    refuse("its \"version\" is no version number");
  }
  if (version->get<std::int64_t>() > kModVersion) {
    refuse("it is a mod of version " + version->dump() +
           ", made by a later ZKVEdit; this one reads version " + std::to_string(kModVersion));
  }
  Mod mod;
  mod.title = MemberText(json, "title", where);
  mod.author = MemberText(json, "author", where);
  mod.description = MemberText(json, "description", where);
  mod.game = MemberText(json, "game", where);
  // A missing "game" has become an empty text above and is refused here along with unknown names.
  if (mod.game != kVorune && mod.game != kUmbrex) {
    refuse(std::string("its \"game\" is neither \"") + kVorune + "\" nor \"" + kUmbrex + "\"");
  }
  const auto changes = json.find("changes");
  if (changes == json.end() || !changes->is_array()) refuse("it has no list of \"changes\"");
  // Maps kind, name and field to the number of the change that first had them. If changes 2 and 5
  // share all three, emplace keeps the 2 and the refusal of change 5 points to it. Two targets for
  // one field would make the result depend on their order.
  std::map<std::tuple<std::string, std::string, std::string>, std::size_t> seen;
  for (std::size_t i = 0; i < changes->size(); ++i) {
    ChangeReader reader(where, i + 1, (*changes)[i]);
    ModChange change = reader.Read();
    const auto [at, added] =
        seen.emplace(std::tuple(change.kind, change.name, change.field), i + 1);
    if (!added) {
      reader.Refuse("it changes " + change.field + " again, as change " +
                    std::to_string(at->second) + " does");
    }
    mod.changes.push_back(std::move(change));
  }
  return mod;
}

// The path also serves as the name in ParseMod's messages. The text is viewed in place, so the
// bytes must live until ParseMod returns, which copies what it keeps.
Mod ReadModFile(const std::string& path) {
  const ErrorAction reading("reading the mod");
  const Bytes bytes = ReadInputFile(path, kInputFileLimit, "a mod file");
  return ParseMod(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                  path);
}

void WriteModFile(const std::string& path, const Mod& mod) {
  const std::string text = ModText(mod);
  AtomicFile out(path);
  out.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  // Commit is handed a check that reads the new file back with the reader used for any mod and
  // compares it with what was meant. A Mod that ParseMod would refuse, such as one with the same
  // field twice, therefore ends in an error here.
  out.Commit([&](const std::string& new_file) {
    if (ReadModFile(new_file) != mod)
      throw Error("The mod " + path + " did not read back as written.");
  });
}

// Collects the field changes a mod can hold and, for the rest, a reason per file. A file can be in
// both results: its fields in the mod, and its other differences in left_out.
ModExport MakeMod(GameSession& session, const std::vector<ChangedFile>& files) {
  ModExport out;
  out.mod.game = GameOf(session);
  std::map<const RecordKind*, std::vector<RecordEntry>> lists;
  std::map<std::tuple<std::string, std::string, std::string>, std::size_t> positions;
  for (const ChangedFile& file : files) {
    // Passed over without a word: work files do not appear among the files left out either.
    if (IsWorkFile(file.file)) continue;
    std::vector<std::string> reasons;
    // Each reason is kept once per file, so a new record with ten fields gives one line, not ten.
    const auto add_reason = [&](std::string reason) {
      if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) {
        reasons.push_back(std::move(reason));
      }
    };
    const auto kinds = RecordFileKinds();
    // True when some record kind can hold this file. It decides below between "no field table
    // describes it" and "bytes outside its fields".
    bool described = std::any_of(kinds.begin(), kinds.end(), [&](const RecordFiles* kind) {
      return kind->HoldsRecords(file.file);
    });
    std::vector<std::string> settings;
    for (const FieldChange& change : file.changes.fields) {
      if (change.kind == kSettingKind) {
        settings.push_back("[" + change.name + "] " + change.field);
        continue;
      }
      const RecordKind* kind = FindRecordKind(change.kind);
      if (!kind) {
        described = false;  // a version that could not be read as a record file
        continue;
      }
      // An empty side means that the record was not there before or is no longer there. A mod can
      // change the fields of a record but not add or remove one.
      if (change.old_value.empty() || change.new_value.empty()) {
        add_reason(RecordText(change.kind, change.name) +
                   (change.old_value.empty() ? " is new" : " was removed"));
        continue;
      }
      auto list = lists.find(kind);
      if (list == lists.end()) list = lists.emplace(kind, kind->List(session)).first;
      const std::optional<std::string> name = ListedName(list->second, change);
      if (!name) {
        add_reason("no list of " + std::string(kind->plural()) + " names " +
                   RecordText(change.kind, change.name));
        continue;
      }
      if (!IsUtf8(*name) || !IsUtf8(change.old_value) || !IsUtf8(change.new_value)) {
        add_reason(RecordText(change.kind, change.name) + " is not written in UTF-8");
        continue;
      }
      const auto key = std::tuple(std::string(kind->singular()), *name, change.field);
      const auto at = positions.find(key);
      if (at != positions.end()) {
        // The same field met again, for instance through a second file: the first "from" stays and
        // the latest "to" wins, so 10 to 20 followed by 20 to 30 becomes 10 to 30. ParseMod would
        // refuse two changes of one field.
        out.mod.changes[at->second].to = change.new_value;
      } else {
        positions.emplace(key, out.mod.changes.size());
        out.mod.changes.push_back(
            {kind->singular(), *name, change.field, change.old_value, change.new_value});
      }
    }
    const std::int64_t other = file.changes.other_bytes;
    if (!settings.empty()) {
      add_reason("its settings " + Joined(settings, ", ") +
                 " changed, and a mod holds no settings");
    }
    // A file whose settings changed already has its reason and is not also called undescribed; its
    // other differing bytes are still counted in the branch below.
    if (!described && settings.empty()) {
      add_reason("no field table describes it" +
                 (other > 0 ? " (" + BytesDiffer(other) + ")" : std::string()));
    } else if (other > 0) {
      add_reason(BytesDiffer(other) + " outside its fields");
    }
    if (!reasons.empty()) out.left_out.push_back({file.file, Joined(reasons, "; ")});
  }
  // Merging can lead back to the start (10 to 20, then 20 to 10), which leaves nothing to change.
  // Done after the loop because positions holds indexes into this vector, and erasing earlier
  // would shift them.
  std::erase_if(out.mod.changes, [](const ModChange& c) { return c.from == c.to; });
  return out;
}

// Empty for an empty list, which the callers test before adding the line.
std::string LeftOutText(const std::vector<LeftOut>& left_out) {
  if (left_out.empty()) return {};
  std::vector<std::string> files;
  for (const LeftOut& file : left_out) files.push_back(file.file + ": " + file.reason);
  return (left_out.size() == 1 ? std::string("1 file is")
                               : std::to_string(left_out.size()) + " files are") +
         " left out of the mod, wholly or in part, since a mod holds field changes only. " +
         Joined(files, ". ") + ".";
}

ModExport ModSinceBackup(GameSession& session, const DescribeFileChanges& describe) {
  const std::string archive = session.game.Path("backup.dat");
  if (!FileExists(archive)) {
    throw Error("There is no backup (" + archive + ") of this game folder to make a mod from.");
  }
  const BackupComparison comparison = ChangesSinceBackup(session.game, archive, describe);
  if (!comparison.cut_short.empty()) {
    throw Error(comparison.cut_short +
                "\nA mod made from part of the backup would miss the changes of the files after "
                "the cut, so no mod was written.");
  }
  std::vector<ChangedFile> files;
  for (const BackupChange& change : comparison.changes) {
    files.push_back({change.file, change.changes});
  }
  return MakeMod(session, files);
}

// Raises an Error when no change is left, with the files left out first, as they often explain why
// the mod is empty.
void RefuseEmptyMod(const ModExport& made) {
  if (!made.mod.changes.empty()) return;
  std::vector<std::string> lines;
  if (const std::string left_out = LeftOutText(made.left_out); !left_out.empty()) {
    lines.push_back(left_out);
  }
  lines.push_back("No field changed, so no mod was written.");
  throw Error(Joined(lines, " "));
}

std::vector<std::string> WriteMadeMod(const std::string& path, const ModExport& made) {
  // Before the file is touched, so an empty mod leaves whatever is at the path as it was.
  RefuseEmptyMod(made);
  std::vector<std::string> lines;
  if (const std::string left_out = LeftOutText(made.left_out); !left_out.empty()) {
    lines.push_back(left_out);
  }
  WriteModFile(path, made.mod);
  // Counts different pairs of kind and name: two fields of one ship and one of another are "3
  // changes of 2 records".
  std::set<std::pair<std::string, std::string>> records;
  for (const ModChange& change : made.mod.changes) records.emplace(change.kind, change.name);
  lines.push_back("Wrote " + Counted(made.mod.changes.size(), "change", "changes") + " of " +
                  Counted(records.size(), "record", "records") + " to " + path + ".");
  return lines;
}

// Makes a file name of a title by turning control characters and those Windows forbids in names
// into blanks, then trimming. "A/B: C." becomes "A B  C" plus the suffix; a title of nothing but
// dots and blanks becomes "mod".
std::string ModFileName(const std::string& title) {
  std::string name;
  for (const char c : title) {
    // Unsigned, since a plain char may be signed: the bytes of letters beyond ASCII would then be
    // negative, fall under 0x20 and be blanked.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) {
      name += ' ';
    } else {
      name += c;
    }
  }
  // No leading or trailing blanks or dots (Windows drops the trailing ones).
  const std::size_t first = name.find_first_not_of(" .");
  name =
      first == std::string::npos ? "" : name.substr(first, name.find_last_not_of(" .") - first + 1);
  return (name.empty() ? std::string("mod") : name) + "." + kModSuffix;
}

const char* ModStateText(ModState state) {
  switch (state) {
    case ModState::kApplies:
      return "applies";
    case ModState::kApplied:
      return "already applied";
    case ModState::kConflict:
      return "conflict";
    case ModState::kUnknownField:
      return "unknown field";
    case ModState::kRefused:
      return "refused";
  }
  // Reached just by a value outside the enumerators above; a new state needs its own case.
  return "";
}

std::size_t ModReport::Count(ModState state) const {
  return static_cast<std::size_t>(std::count_if(
      checks.begin(), checks.end(), [state](const ModCheck& c) { return c.state == state; }));
}

// What may be applied without force. A report without checks passes too, as 0 + 0 equals its size,
// provided the game is the right one.
bool ModReport::Clean() const {
  return !other_game && Count(ModState::kApplies) + Count(ModState::kApplied) == checks.size();
}

// What force cannot get past. A mod for the other game and a conflict over a value are not counted
// here, because those are what force overrides.
bool ModReport::Blocked() const {
  return std::any_of(checks.begin(), checks.end(), [](const ModCheck& c) {
    return c.state == ModState::kUnknownField || c.state == ModState::kRefused ||
           (c.state == ModState::kConflict && c.missing);
  });
}

// The files that applying would write, each once, in the order the checks first name them. With
// force, value conflicts count as well; changes already applied add no file.
std::vector<std::string> ModReport::Files(bool force) const {
  std::vector<std::string> files;
  for (const ModCheck& check : checks) {
    const bool writes =
        check.state == ModState::kApplies || (force && check.state == ModState::kConflict);
    if (!writes || check.missing) continue;
    for (const std::string& file : check.files) {
      if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
  }
  return files;
}

ModReport CheckMod(GameSession& session, const Mod& mod) { return PlanMod(session, mod).report; }

// Gives KIND "NAME" FIELD: FROM → TO, followed by "; " and the reason when there is one.
std::string ModCheckLine(const ModCheck& check) {
  const ModChange& c = check.change;
  std::string line = RecordText(c.kind, c.name) + " " + c.field + ": " + c.from + " \u2192 " + c.to;
  if (!check.reason.empty()) line += "; " + check.reason;
  return line;
}

std::string ModSummary(const ModReport& report) {
  const std::size_t total = report.checks.size();
  if (total == 0) return "The mod changes nothing.";
  struct Part {
    ModState state;
    const char* one;
    const char* many;
  };
  // The order here is the order of the sentence. A state without a row would drop out of the
  // counts, and the lookup for a single state below would find nothing.
  static constexpr Part kParts[] = {
      {ModState::kApplies, "applies", "apply"},
      {ModState::kApplied, "is already applied", "are already applied"},
      {ModState::kConflict, "conflicts", "conflict"},
      {ModState::kUnknownField, "names an unknown field", "name unknown fields"},
      {ModState::kRefused, "is refused", "are refused"},
  };
  std::vector<std::string> parts;
  for (const Part& part : kParts) {
    const std::size_t count = report.Count(part.state);
    if (count > 0)
      parts.push_back(std::to_string(count) + " " + (count == 1 ? part.one : part.many));
  }
  std::string text;
  if (parts.size() == 1) {
    // Every change is in the same state: "All 3 changes apply."
    const Part& part = *std::find_if(std::begin(kParts), std::end(kParts),
                                     [&](const Part& p) { return report.Count(p.state) == total; });
    // A single change has its own wording: "The mod's one change applies."
    text = total == 1 ? std::string("The mod's one change ") + part.one
                      : "All " + std::to_string(total) + " changes " + part.many;
  } else {
    text = "Of " + std::to_string(total) + " changes, ";
    for (std::size_t i = 0; i < parts.size(); ++i) {
      // With 3 applying, 1 applied and 1 in conflict: "Of 5 changes, 3 apply, 1 is already applied
      // and 1 conflicts." The last part gets " and ", those between get a comma.
      text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
  }
  text += ".";
  if (report.other_game) {
    // The report holds just the session's game; as there are two, the mod's must be the other.
    text += std::string(" It was made for ") + (report.game == kVorune ? kUmbrex : kVorune) +
            ", not for " + report.game + ".";
  }
  return text;
}

// Names the history action. ApplyMod uses the same text to open the action and to find its entry
// after a failure.
std::string ModAction(const Mod& mod, const std::string& file) {
  return "mod: " + (mod.title.empty() ? FileNamePart(file) : mod.title);
}

std::string ModRefusal(const ModReport& report, bool force) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < report.checks.size(); ++i) {
    const ModCheck& check = report.checks[i];
    // Lists the changes that stand in the way, so it must agree with Clean() without force and
    // Blocked() with it; otherwise a mod could be refused without its reason being shown.
    const bool counts = check.state == ModState::kUnknownField ||
                        check.state == ModState::kRefused ||
                        (check.state == ModState::kConflict && (!force || check.missing));
    if (counts) {
      lines.push_back("change " + std::to_string(i + 1) + ", " + ModStateText(check.state) + ": " +
                      ModCheckLine(check));
    }
  }
  std::string text = "The mod does not fit this game folder; nothing was written.";
  if (report.other_game && !force) {
    text += std::string(" It was made for ") + (report.game == kVorune ? kUmbrex : kVorune) +
            ", not for " + report.game + ".";
  }
  for (const std::string& line : lines) text += "\n" + line;
  return text;
}

std::vector<std::string> ModAppliedText(const ModApplied& applied, const std::string& action,
                                        bool dry_run) {
  std::vector<std::string> lines;
  for (const ModCheck& check : applied.overridden) {
    lines.push_back((dry_run ? "Would override: " : "Overrode: ") + ModCheckLine(check));
  }
  // The summary appears here just for its remark that the mod was made for another game.
  if (applied.report.other_game) lines.push_back(ModSummary(applied.report));
  if (applied.already > 0) {
    lines.push_back(Counted(applied.already, "change is", "changes are") +
                    " applied already and passed over.");
  }
  // Nothing was written, or in a dry run would be. A dry run that would write gets no closing line
  // here, as nothing was applied.
  if (applied.written.empty()) {
    lines.push_back("Every change of the mod is applied already; nothing was written.");
  } else if (!dry_run) {
    lines.push_back("Applied \"" + action +
                    "\": " + Counted(applied.written.size(), "field", "fields") + " of " +
                    Counted(applied.records, "record", "records") + ", as one history entry.");
  }
  return lines;
}

namespace {

// The edits of one record.
struct ModEdits {
  const RecordKind* kind;
  RecordEntry entry;
  std::vector<FieldEdit> edits;
};

// Checks the mod and gathers the edits of each record, in the order the mod
// first names the records; raises ModRefused when it cannot be applied.
std::vector<ModEdits> PlanEdits(GameSession& session, const Mod& mod, bool force,
                                ModApplied& applied) {
  const Plan plan = PlanMod(session, mod);
  applied.report = plan.report;
  // Without force every change must apply or be applied already and the game must match; with
  // force just the blocking states stop it. The report travels in the exception.
  if (force ? plan.report.Blocked() : !plan.report.Clean()) {
    throw ModRefused(ModRefusal(plan.report, force), plan.report);
  }
  std::vector<ModEdits> records;
  for (std::size_t i = 0; i < plan.report.checks.size(); ++i) {
    const ModCheck& check = plan.report.checks[i];
    if (check.state == ModState::kApplied) {
      ++applied.already;
      continue;
    }
    // Reached with force alone, and for conflicts that are not missing, as the test above let
    // nothing else through. For the same reason resolved.entry holds a value from here on.
    if (check.state == ModState::kConflict) applied.overridden.push_back(check);
    const Resolved& resolved = plan.resolved[i];
    // A search through the vector rather than a map, to keep the order in which the mod first
    // names the records. The edits of a record are gathered so that it is loaded and saved once.
    auto record = std::find_if(records.begin(), records.end(), [&](const ModEdits& r) {
      return r.kind == resolved.kind && r.entry.name == resolved.entry->name;
    });
    if (record == records.end()) {
      records.push_back({resolved.kind, *resolved.entry, {}});
      record = records.end() - 1;
    }
    record->edits.push_back({check.change.field, check.change.to});
  }
  applied.records = records.size();
  return records;
}

}  // namespace

ModApplied ApplyMod(GameSession& session, SaveHistory& history, const Mod& mod,
                    const std::string& file, const ModApplyOptions& options) {
  const std::string action_name = ModAction(mod, file);
  // Taken before the action opens, so that an entry made by it has a higher number. A dry run
  // opens no action and needs no mark.
  const std::int64_t before = options.dry_run ? 0 : NewestEntry(history);
  ModApplied applied;
  try {
    const ErrorAction applying("applying the mod " +
                               (mod.title.empty() ? FileNamePart(file) : mod.title));
    // One action from the check to the last save, so that what the mod was
    // checked against is what it changes.
    const SaveHistory::Action action(options.dry_run ? nullptr : &history, action_name);
    const std::vector<ModEdits> records = PlanEdits(session, mod, options.force, applied);
    // Asked for all files before the first save, so that a file that cannot be written stops the
    // mod at the start and not halfway.
    if (!options.dry_run) RefuseUnwritable(session.game, applied.report.Files(options.force));
    for (std::size_t i = 0; i < records.size(); ++i) {
      const ModEdits& edits = records[i];
      // Called before the record is saved, with its index from 0; a dry run makes no such calls.
      if (!options.dry_run && options.progress) {
        options.progress(i, records.size(), edits.entry.name);
      }
      // Loaded again just before its save: an earlier record of the mod may
      // lie in the same file.
      const std::unique_ptr<Record> record = edits.kind->Load(session, edits.entry);
      const std::vector<FieldChange> changes = ApplyEdits(*edits.kind, *record, edits.edits);
      if (!options.dry_run) {
        const ErrorAction saving("saving " + edits.entry.name);
        // Must live until Save() returns, so that the save happens while the record's name is set
        // on the history.
        const SaveHistory::Record names(&history, {edits.entry.name});
        record->Save();
      }
      // Added after the save, so a record whose save failed is not among those written. A dry run
      // collects what it would have written.
      applied.written.insert(applied.written.end(), changes.begin(), changes.end());
    }
  } catch (const ModRefused&) {
    // Passed on unchanged, so that the caller gets its report. The plan is made before the first
    // save, so there is nothing to put back.
    throw;
  } catch (const std::exception& e) {
    // A dry run wrote nothing, so its error goes on as it is. Otherwise the action object is
    // already destroyed here, since leaving the try block ends it, and PutBackPartial can look for
    // its entry.
    if (options.dry_run) throw;
    // The error's own lines (its text, then the file and the action), then
    // what became of what had been written.
    throw Error("The mod could not be applied: " + std::string(e.what()) + "\n" +
                PutBackPartial(history, before, action_name));
  }
  return applied;
}

}  // namespace zkv
