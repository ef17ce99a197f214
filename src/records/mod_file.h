// Mods: a modder's field changes as a file (.zkm, JSON) that another game
// folder checks, applies as one entry of its history and undoes in one step.
// A change names a record as its page's list shows it (hardpoints and flames
// as "SHIP/ENTRY"), a field by its command-line name, and the value the
// modder's game had (`from`) and has now (`to`), as the page shows them.
//
// A mod is made from the field diff (the changes since the backup, or those
// of history entries); bytes that no field covers are never part of it. A
// change applies when the record's value is `from`, is already applied when
// it is `to`, and conflicts otherwise (or when the record is missing).
// Applying is all or nothing: everything is checked first, and what was
// written before a failure part way is put back.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gamefile/errors.h"
#include "gamefile/field_change.h"
#include "records/record_access.h"

namespace zkv {

class SaveHistory;

inline constexpr const char* kModFormat = "zkvedit-mod";
inline constexpr int kModVersion = 1;
inline constexpr const char* kModSuffix = "zkm";

struct ModChange {
  std::string kind;  // a RecordKind's singular ("ship")
  std::string name;  // the record as its list shows it
  std::string field;
  std::string from;  // as the page shows it
  std::string to;
  bool operator==(const ModChange&) const = default;
};

struct Mod {
  std::string title;  // optional, like author and description
  std::string author;
  std::string description;
  std::string game;  // "Vorune" or "Umbrex"
  std::vector<ModChange> changes;
  bool operator==(const Mod&) const = default;
};

// "Vorune" for a game folder whose settings file is zkvinfo.dat, else "Umbrex".
std::string GameOf(const GameSession& session);

// A shown value as JSON: a number when it is a whole number written as a
// number is ("007" is not), else a text; null for a value that is not there
// (an empty text).
nlohmann::ordered_json ShownValueJson(const std::string& text);

// The mod as the text of a .zkm file.
std::string ModText(const Mod& mod);
// Reads a .zkm file's text; `where` names it in messages. Raises Error for
// text that is no JSON (with its line and column), for another format or a
// later version, and for a change that is not one (a missing or unknown
// member, a kind that is no kind of record, a value that is neither a whole
// number nor a text, the same field twice), naming the change by its number
// (from 1) and record.
Mod ParseMod(std::string_view text, const std::string& where);
// The same for a file, which must be an ordinary file of at most
// kInputFileLimit bytes (else Error, before anything is read).
Mod ReadModFile(const std::string& path);
// Writes the mod as one whole-file replacement, read back before the rename.
void WriteModFile(const std::string& path, const Mod& mod);

// A file of the game folder whose change is not (wholly) in a mod, and why.
struct LeftOut {
  std::string file;
  std::string reason;
};

struct ModExport {
  Mod mod;
  std::vector<LeftOut> left_out;
};

// A changed game file as the field diff describes it.
struct ChangedFile {
  std::string file;
  FileChanges changes;
};

// The mod of `files`, changes in order, the records named after the lists
// of `session` (a hardpoint or flame, which the diff names within its file,
// after the first ship of the Mesh page whose file it is). A field changed
// in several files' descriptions goes from its first value to its last.
// Left out: bytes outside every field, records added or removed, and
// records no list names. The work file of structural edits is passed over.
ModExport MakeMod(GameSession& session, const std::vector<ChangedFile>& files);
// What was left out, in a sentence ("" when nothing was).
std::string LeftOutText(const std::vector<LeftOut>& left_out);

// The mod of the changes since the game folder's backup.dat, the files
// compared by `describe`. Raises Error when there is no backup, and when the
// backup ends part way (a mod of the files before the cut would silently miss
// the changes of those after it).
ModExport ModSinceBackup(GameSession& session, const DescribeFileChanges& describe);
// Refuses (Error) a mod of no change, naming what was left out.
void RefuseEmptyMod(const ModExport& made);
// Writes the mod made: refuses (Error, nothing written) a mod of no change,
// naming what was left out. Returns what it did, a sentence each: what was
// left out, then "Wrote 3 changes of 2 records to FILE."
std::vector<std::string> WriteMadeMod(const std::string& path, const ModExport& made);
// The file name a mod of that title is proposed under ("Faster Kestrel.zkm"):
// the title without the characters a file name cannot hold; "mod.zkm" for
// a title with nothing left.
std::string ModFileName(const std::string& title);

enum class ModState {
  kApplies,       // the record has `from`
  kApplied,       // the record has `to` already
  kConflict,      // the record is missing, or has another value
  kUnknownField,  // the kind has no such field
  kRefused,       // the page refuses `to` (out of range, no number)
};

// The state's word as check lists it ("applies", "already applied", ...).
const char* ModStateText(ModState state);

struct ModCheck {
  ModChange change;
  ModState state = ModState::kApplies;
  std::string found;               // the record's value now ("" when it is missing)
  std::string reason;              // why it conflicts or is refused ("" otherwise)
  bool missing = false;            // a conflict of a record (or field) that is not there
  std::vector<std::string> files;  // what a save of its record writes (none when missing)
};

struct ModReport {
  std::vector<ModCheck> checks;  // one per change, in the mod's order
  std::string game;              // the game folder's game
  bool other_game = false;       // the mod was made for the other game

  std::size_t Count(ModState state) const;
  // Every change applies or is applied already, in the game it was made for.
  bool Clean() const;
  // What --force cannot override: unknown fields, refused values, missing records.
  bool Blocked() const;
  // The game files an apply would write (with force, those of the conflicts too).
  std::vector<std::string> Files(bool force) const;
};

// Reads every record the mod names and compares; nothing is written.
ModReport CheckMod(GameSession& session, const Mod& mod);
// 'ship "Kestrel" speed_max: 520 -> 640', with what was found for a conflict
// (", found 600" or ", the record is missing") and why a change is refused.
std::string ModCheckLine(const ModCheck& check);

struct ModApplyOptions {
  bool force = false;    // conflicts are set to `to` (and the game's difference passed over)
  bool dry_run = false;  // check and compute, write nothing
  // Hears of each record before it is saved (its position, the count, its name).
  std::function<void(std::size_t, std::size_t, const std::string&)> progress = {};
};

struct ModApplied {
  ModReport report;                  // the check it was based on
  std::vector<FieldChange> written;  // what was (or, in a dry run, would be) written
  std::vector<ModCheck> overridden;  // conflicts set to `to` under force
  std::size_t already = 0;           // changes passed over, applied already
  std::size_t records = 0;           // records saved
};

// "Of 4 changes, 2 apply, 1 is already applied and 1 conflicts." (counts of
// the states there are).
std::string ModSummary(const ModReport& report);

// A mod that does not fit the game folder, with its check.
class ModRefused : public Error {
 public:
  ModRefused(const std::string& text, ModReport report) : Error(text), report_(std::move(report)) {}
  const ModReport& report() const { return report_; }

 private:
  ModReport report_;
};

// The history entry's action of an applied mod: "mod: " + its title (the
// file's name when it has none).
std::string ModAction(const Mod& mod, const std::string& file);

// What an apply did (or, in a dry run, would do), a sentence each: the
// conflicts it overrode, the changes passed over, and 'Applied "mod: T": 3
// fields of 2 records, as one history entry.'
std::vector<std::string> ModAppliedText(const ModApplied& applied, const std::string& action,
                                        bool dry_run);

// Checks the mod, then saves every record it changes (the page's save, as
// zkv set does) inside one action of `history` named ModAction. Refuses
// (ModRefused, nothing written) when a change is refused or names an unknown
// field or a missing record, and, without force, when one conflicts or the
// mod was made for the other game; the message names each. Refuses too
// when a file it would write cannot be written (UnwritablePlace). On a failure
// part way the files already written are put back from the history and the
// error says so.
ModApplied ApplyMod(GameSession& session, SaveHistory& history, const Mod& mod,
                    const std::string& file, const ModApplyOptions& options);

// The refusal's text for a report that cannot be applied (`force`: only
// what force cannot override counts).
std::string ModRefusal(const ModReport& report, bool force);

}  // namespace zkv
