/*
 * Journals the file replacements and deletions made inside an Action scope and can put the earlier
 * versions back. The history is the replacement observer: BeforeReplace and BeforeDelete lead to
 * Keep, which stores the old bytes and describes the change before the file is touched.
 * AfterReplace confirms the change by clearing pending_; a change still pending at the next Keep
 * or at the end of the action is taken back by DropPending. When the outermost Action ends, its
 * entry is closed and Prune trims the store to its limit. Revert copies kept bytes back inside an
 * Action of its own, so a revert is journalled too.
 */
#include "gamefile/save_history.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"
#include "gamefile/folder_lock.h"

namespace zkv {

namespace {

using Json = nlohmann::json;

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values, which a plain char may hold.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// File names are compared without regard to case, so one file reached under two spellings stays
// one file of an entry.
bool SameName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// The calendar in UTC and in local time, and back from UTC.
std::tm UtcParts(std::time_t when) {
  std::tm parts{};
#ifdef _WIN32
  // Takes its two arguments in the opposite order to gmtime_r.
  gmtime_s(&parts, &when);
#else
  gmtime_r(&when, &parts);
#endif
  return parts;
}

std::string NowUtc() {
  const std::tm utc = UtcParts(std::time(nullptr));
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Entry numbers are written with at least six digits, so that the store
// lists in order.
std::string Padded(std::int64_t id) {
  // 12 becomes "000012"; 1234567 keeps its seven digits, and from there on the names no longer
  // sort by number. Code that needs the order therefore compares the parsed ids.
  std::string digits = std::to_string(id);
  if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
  return digits;
}

std::string EntryName(std::int64_t id) { return Padded(id) + ".json"; }

// The index counts from 1 in the order in which the action first touched its files. A part and its
// kept bytes share the same index.
std::string PartName(std::int64_t id, std::size_t index) {
  return Padded(id) + "-" + std::to_string(index) + ".json";
}

std::string KeptName(std::int64_t id, std::size_t index) {
  return Padded(id) + "-" + std::to_string(index) + ".bin";
}

// What a file of the store is: an entry ("000012.json"), the part of an
// entry about its K-th file ("000012-K.json") or that file's kept bytes
// ("000012-K.bin"). id 0: no file of the store.
struct StoreName {
  enum Kind { kEntry, kPart, kKept };
  std::int64_t id = 0;
  Kind kind = kEntry;
  std::size_t index = 0;
};

// "000012-3.bin" gives id 12, kind kKept and index 3. A name of any other shape gives id 0, which
// the callers take as no file of the store; NextId starts at 1, so 0 is never a real entry.
StoreName ParseStoreName(const std::string& name) {
  std::size_t digits = 0;
  while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
  // Fifteen digits always fit in 64 bits, so std::stoll below cannot throw on a strange file name.
  if (digits == 0 || digits > 15) return {};
  const std::int64_t id = std::stoll(name.substr(0, digits));
  const std::string rest = name.substr(digits);
  if (rest == ".json") return {id, StoreName::kEntry, 0};
  if (rest.size() < 2 || rest[0] != '-') return {};
  std::size_t end = 1;
  while (end < rest.size() && std::isdigit(static_cast<unsigned char>(rest[end]))) ++end;
  // The count includes the leading dash: 1 means no digit followed it, and 10 allows nine digits.
  if (end == 1 || end > 10) return {};
  const auto index = static_cast<std::size_t>(std::stoull(rest.substr(1, end - 1)));
  const std::string suffix = rest.substr(end);
  if (suffix == ".json") return {id, StoreName::kPart, index};
  if (suffix == ".bin") return {id, StoreName::kKept, index};
  return {};
}

// Used for clean-up, also inside catch blocks, where a second exception would replace the one
// being reported.
void DeleteQuietly(const std::string& path) noexcept {
  try {
    DeleteFileIfExists(path);
  } catch (...) {
  }
}

Json ToJson(const FieldChange& c) {
  return {{"kind", c.kind},   {"name", c.name},     {"file", c.file},
          {"field", c.field}, {"old", c.old_value}, {"new", c.new_value}};
}

// FileFromJson reads these same keys, so a key renamed on one side only would silently fall back
// to its default there.
Json ToJson(const HistoryFile& f) {
  Json fields = Json::array();
  for (const FieldChange& c : f.changes.fields) fields.push_back(ToJson(c));
  return {{"file", f.file},         {"records", f.records},
          {"existed", f.existed},   {"exists", f.exists},
          {"kept", f.kept},         {"stored", f.stored},
          {"old_size", f.old_size}, {"new_size", f.new_size},
          {"fields", fields},       {"other_bytes", f.changes.other_bytes}};
}

// The entry's own file holds what the action was; each of its files has a
// part of its own.
Json HeaderJson(const HistoryEntry& e) {
  return {{"id", e.id}, {"time", e.time}, {"action", e.action}, {"reverts", e.reverts}};
}

// Only "file" is required, and its absence throws, which ReadEntry turns into no entry. The other
// keys have defaults, so a part without them still loads.
HistoryFile FileFromJson(const Json& jf) {
  HistoryFile f;
  f.file = jf.at("file").get<std::string>();
  f.records = jf.value("records", std::vector<std::string>{});
  f.existed = jf.value("existed", true);
  f.exists = jf.value("exists", true);
  f.kept = jf.value("kept", true);
  f.stored = jf.value("stored", std::string{});
  f.old_size = jf.value("old_size", std::int64_t{0});
  f.new_size = jf.value("new_size", std::int64_t{0});
  f.changes.other_bytes = jf.value("other_bytes", std::int64_t{0});
  for (const Json& jc : jf.value("fields", Json::array())) {
    f.changes.fields.push_back({jc.value("kind", ""), jc.value("name", ""), jc.value("file", ""),
                                jc.value("field", ""), jc.value("old", ""), jc.value("new", "")});
  }
  return f;
}

// A missing, unreadable or malformed file gives nothing instead of an exception, so one bad file
// does not stop the listing of the others.
std::optional<Json> ReadJson(const std::string& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Json::parse(in);
  } catch (const std::exception&) {
    return std::nullopt;  // not a file this program wrote
  }
}

void WriteJson(const std::string& path, const Json& json) {
  // Names and values from game files need not be UTF-8: such bytes are
  // journalled as U+FFFD rather than refusing the save.
  const std::string text = json.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
  AtomicFile out(path);
  out.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                          text.size()));
  out.Commit(NoContentCheck);
}

// The entry from its own file and its parts (by index); nothing when the
// entry file cannot be read or no part can.
std::optional<HistoryEntry> ReadEntry(const std::string& folder, const std::string& entry_name,
                                      const std::map<std::size_t, std::string>& parts) {
  try {
    const std::optional<Json> header = ReadJson(folder + entry_name);
    if (!header) return std::nullopt;
    HistoryEntry e;
    e.id = header->at("id").get<std::int64_t>();
    e.time = header->at("time").get<std::string>();
    e.action = header->at("action").get<std::string>();
    e.reverts = header->value("reverts", std::int64_t{0});
    for (const auto& [index, name] : parts) {
      // An unreadable part is skipped and the rest of the entry still counts. Positions in files
      // may therefore differ from the part numbers here, while in the open entry they match.
      if (const std::optional<Json> part = ReadJson(folder + name)) {
        e.files.push_back(FileFromJson(*part));
      }
    }
    if (e.files.empty()) return std::nullopt;
    return e;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The store's files, by entry.
struct StoreFiles {
  // Ordered by id, which lets Prune take the oldest entry from the front.
  std::map<std::int64_t, std::string> entries;
  std::map<std::int64_t, std::map<std::size_t, std::string>> parts;
  std::map<std::int64_t, std::vector<std::string>> all;  // every file of an entry
  std::vector<std::string> leftovers;                    // unfinished replacements
};

StoreFiles ListStore(const std::string& folder) {
  StoreFiles store;
  for (const std::string& name : ListFolder(folder, "*")) {
    const StoreName parsed = ParseStoreName(name);
    if (parsed.id == 0) {
      // Other names that do not parse are passed over, so Prune neither counts nor deletes them.
      if (name.starts_with(".") && name.find(".zkv-") != std::string::npos) {
        store.leftovers.push_back(name);
      }
      continue;
    }
    store.all[parsed.id].push_back(name);
    if (parsed.kind == StoreName::kEntry) store.entries[parsed.id] = name;
    if (parsed.kind == StoreName::kPart) store.parts[parsed.id][parsed.index] = name;
  }
  return store;
}

}  // namespace

// An empty path stands for a version that does not exist. Bytes are compared position by position
// and the extra length of the longer file is added: 10 old and 12 new bytes with 3 differences in
// the first ten give 5.
FileChanges DescribeChangedBytes(const std::string&, const std::string& old_file,
                                 const std::string& new_file) {
  std::ifstream old_in, new_in;
  if (!old_file.empty()) {
    old_in.open(old_file, std::ios::binary);
    if (!old_in) throw IoError(kIoFileNotFound, old_file);
  }
  if (!new_file.empty()) {
    new_in.open(new_file, std::ios::binary);
    if (!new_in) throw IoError(kIoFileNotFound, new_file);
  }
  FileChanges changes;
  std::vector<char> a(64 * 1024), b(64 * 1024);
  for (;;) {
    // Both files are read in blocks of the same size, so equal indexes mean equal file positions.
    // A file that has ended yields 0 bytes while the longer one is read on.
    std::size_t na = 0, nb = 0;
    if (old_in.is_open()) {
      old_in.read(a.data(), static_cast<std::streamsize>(a.size()));
      na = static_cast<std::size_t>(old_in.gcount());
    }
    if (new_in.is_open()) {
      new_in.read(b.data(), static_cast<std::streamsize>(b.size()));
      nb = static_cast<std::size_t>(new_in.gcount());
    }
    if (na == 0 && nb == 0) break;
    const std::size_t common = std::min(na, nb);
    for (std::size_t i = 0; i < common; ++i) changes.other_bytes += a[i] != b[i] ? 1 : 0;
    changes.other_bytes += static_cast<std::int64_t>(std::max(na, nb) - common);
  }
  return changes;
}

// --- scopes -------------------------------------------------------------

SaveHistory::Action::Action(SaveHistory* history, std::string what) : history_(history) {
  // A null history turns the scope into one that does nothing, so callers need no check of their
  // own. Record and Pause do the same.
  if (!history_) return;
  // Only the outermost scope names the action. Nested ones just raise the depth, and their changes
  // join the same entry.
  if (history_->depth_++ == 0) {
    history_->action_ = std::move(what);
    history_->reverts_ = 0;
  }
}

SaveHistory::Action::~Action() {
  if (history_ && --history_->depth_ == 0) history_->EndAction();
}

SaveHistory::Record::Record(SaveHistory* history, std::vector<std::string> names)
    : history_(history) {
  // The new names replace the outer ones instead of adding to them. The destructor brings the
  // outer ones back, so Record scopes must end in the reverse order of their start.
  if (history_) previous_ = std::exchange(history_->records_, std::move(names));
}

SaveHistory::Record::~Record() {
  if (history_) history_->records_ = std::move(previous_);
}

SaveHistory::Pause::Pause(SaveHistory* history) : history_(history) {
  // A counter and not a flag, so recording resumes only when the last of several nested pauses has
  // ended.
  if (history_) ++history_->paused_;
}

SaveHistory::Pause::~Pause() {
  if (history_) --history_->paused_;
}

// --- the store ----------------------------------------------------------

namespace {

// The histories alive, newest last: the newest one observes. The observer
// that was set before the first of them comes back after the last one.
std::vector<SaveHistory*>& LiveHistories() {
  static std::vector<SaveHistory*> live;
  return live;
}
ReplacementObserver* g_outside_observer = nullptr;

}  // namespace

SaveHistory::SaveHistory(const GameDir& game, HistoryOptions options)
    : game_(game), options_(std::move(options)) {
  ReplacementObserver* previous = SetReplacementObserver(this);
  // Checked before this history is added. Only the first live history can find an observer from
  // outside; a later one finds another history in its place.
  if (LiveHistories().empty()) g_outside_observer = previous;
  LiveHistories().push_back(this);
}

SaveHistory::~SaveHistory() {
  std::vector<SaveHistory*>& live = LiveHistories();
  std::erase(live, this);
  // Histories may end in any order: when an older one goes, the newest stays the observer.
  SetReplacementObserver(live.empty() ? g_outside_observer : live.back());
}

// Ends in a separator, so callers append a file name directly.
std::string SaveHistory::Folder() const { return game_.Path(std::string(kHistoryFolder) + "\\"); }

// Counts every file in the folder, also those of incomplete entries, which Prune leaves out of its
// total.
std::int64_t SaveHistory::StoreSize() const {
  const std::string folder = Folder();
  if (!StoreExists()) return 0;
  std::int64_t total = 0;
  for (const std::string& name : ListFolder(folder, "*")) total += FileSize(folder + name);
  return total;
}

bool SaveHistory::StoreExists() const {
  // Without its closing separator: Windows finds no folder "name\".
  std::string folder = Folder();
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return DirectoryExists(folder);
}

bool SaveHistory::Recording() const { return depth_ > 0 && paused_ == 0; }

// Gives the path below the game folder with backslashes, or nothing for a file that is not
// journalled.
std::optional<std::string> SaveHistory::Relative(const std::string& path) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string root_text = game_.str();
  while (root_text.size() > 1 && root_text.back() == '/') root_text.pop_back();
  const fs::path root = fs::weakly_canonical(fs::path(root_text), ec);
  if (ec) return std::nullopt;
  // Unlike canonical, this accepts a path whose last parts do not exist yet, as with a file that
  // is about to be created.
  const fs::path full = fs::weakly_canonical(fs::path(path), ec);
  if (ec) return std::nullopt;
  const fs::path relative = full.lexically_relative(root);
  // A leading ".." means that the file lies outside the game folder.
  if (relative.empty() || *relative.begin() == ".." || relative.is_absolute()) {
    return std::nullopt;
  }
  std::string text = relative.generic_string();
  std::replace(text.begin(), text.end(), '/', '\\');
  const std::string first = text.substr(0, text.find('\\'));
  // Keep writes into the history folder while an action is recording. Without this exclusion those
  // writes would be journalled themselves and call Keep again.
  if (SameName(first, kHistoryFolder) || SameName(text, "backup.dat")) return std::nullopt;
  return text;
}

// Looks at parts and kept bytes too, not just at entry files, so a new entry cannot pick up strays
// of an unfinished one. With "000007.json" and "000009-1.bin" in the store the next id is 10.
std::int64_t SaveHistory::NextId() const {
  std::int64_t last = 0;
  if (StoreExists()) {
    for (const std::string& name : ListFolder(Folder(), "*")) {
      last = std::max(last, ParseStoreName(name).id);
    }
  }
  return last + 1;
}

void SaveHistory::BeforeReplace(const std::string& target, const std::string& new_file) {
  if (!Recording()) return;
  const std::optional<std::string> relative = Relative(target);
  if (relative) Keep(*relative, target, new_file);
}

// The replacement has happened, so what Keep wrote for it stays and there is nothing left to take
// back.
void SaveHistory::AfterReplace(const std::string&) { pending_.reset(); }

// Must be called while the file still exists, since its bytes are copied here. The gate is passed
// even when nothing is being recorded.
void SaveHistory::BeforeDelete(const std::string& path) {
  PassReplacementGate(path);
  if (!Recording() || !FileExists(path)) return;
  const std::optional<std::string> relative = Relative(path);
  if (!relative) return;
  // The empty new name tells Keep that this is a deletion.
  Keep(*relative, path, "");
  pending_.reset();  // a deletion has no rename to wait for
}

void SaveHistory::Keep(const std::string& relative, const std::string& target,
                       const std::string& new_file) {
  // Anything still pending belongs to a replacement that was never confirmed, so it is taken back
  // before a new change is noted.
  DropPending();
  const std::string folder = Folder();
  const bool new_entry = !open_;
  // Works on a copy, so open_ is unchanged if anything below throws.
  HistoryEntry entry = open_ ? *open_ : HistoryEntry{NextId(), NowUtc(), action_, reverts_, {}};
  const auto same = std::find_if(entry.files.begin(), entry.files.end(),
                                 [&](const HistoryFile& f) { return SameName(f.file, relative); });
  // Part numbers start at 1. A file new to an entry that has two gets 3, and a known file gets its
  // old number again.
  const std::size_t index = static_cast<std::size_t>(same - entry.files.begin()) + 1;
  const bool first = same == entry.files.end();

  HistoryFile file;
  std::string old_file;  // the version before the action, for the description
  // Only the first change of a file within an action keeps its bytes. Later ones update the same
  // part, so a revert goes back to the state before the whole action.
  if (first) {
    file.file = relative;
    file.records = records_;
    file.existed = FileExists(target);
    if (file.existed) {
      file.old_size = FileSize(target);
      // One file may take at most a quarter of the limit: with a limit of 100 MB, a file of 25 MB
      // is kept and a larger one is only noted. Its stored name then stays empty.
      file.kept = file.old_size <= options_.limit / 4;
      if (file.kept) file.stored = KeptName(entry.id, index);
      old_file = target;  // not replaced yet
    }
  } else {
    file = *same;
    for (const std::string& name : records_) {
      if (std::find(file.records.begin(), file.records.end(), name) == file.records.end()) {
        file.records.push_back(name);
      }
    }
    // The target already holds the result of an earlier step of this action, so the comparison
    // uses the kept copy.
    if (file.existed) old_file = folder + file.stored;
  }
  file.exists = !new_file.empty();
  file.new_size = new_file.empty() ? 0 : FileSize(new_file);
  if (file.existed && !file.kept) {
    file.changes = {};  // too large to keep, and so not compared either
  } else {
    try {
      file.changes = options_.describe(relative, old_file, new_file);
    } catch (const std::exception&) {
      // If the describing function fails, the change is still journalled, with just a count of
      // differing bytes.
      file.changes = DescribeChangedBytes(relative, old_file, new_file);
    }
  }
  if (first && file.existed && file.exists && file.old_size == file.new_size &&
      file.changes == FileChanges{}) {
    return;  // a save that changed nothing is no entry
  }
  // Runs when an entry is about to be opened, before its first file is written, so an exception
  // from it leaves the store untouched.
  if (new_entry && before_first_change_) before_first_change_();

  // The entry's file first, then the kept bytes, then the part that names
  // them: whatever a crash leaves, no entry names bytes that are not there.
  Pending pending;
  pending.index = index;
  // The earlier state of the part. Its presence tells DropPending to restore the part instead of
  // deleting it.
  if (!first) pending.previous = *same;
  try {
    ForceDirectories(folder);
    if (new_entry) {
      WriteJson(folder + EntryName(entry.id), HeaderJson(entry));
      pending.created_entry = true;
    }
    if (first && file.existed && file.kept) {
      // The target is still the old version at this point, which is why Keep has to run before the
      // replacement.
      ReplaceFile(target, folder + file.stored, NoContentCheck);
      pending.created_kept = folder + file.stored;
    }
    WriteJson(folder + PartName(entry.id, index), ToJson(file));
  } catch (...) {
    // Undone in the reverse order of writing. On a repeated change the part is not deleted,
    // because it still describes the earlier, completed step.
    if (first) DeleteQuietly(folder + PartName(entry.id, index));
    if (!pending.created_kept.empty()) DeleteQuietly(pending.created_kept);
    if (pending.created_entry) DeleteQuietly(folder + EntryName(entry.id));
    throw;
  }
  if (first) {
    entry.files.push_back(std::move(file));
  } else {
    *same = std::move(file);
  }
  // Set only after the store files are written. The store's own writes are replacements too, and
  // an AfterReplace for one of them would clear a pending_ set any earlier.
  open_ = std::move(entry);
  pending_ = std::move(pending);
}

// Takes back what the last Keep wrote when its replacement was not confirmed. Without a pending
// change it does nothing, so it can be called at any time.
void SaveHistory::DropPending() {
  if (!pending_ || !open_) {
    pending_.reset();
    return;
  }
  // Moved out and cleared first, since writing the part below may itself lead to AfterReplace,
  // which resets pending_.
  const Pending pending = std::move(*pending_);
  pending_.reset();
  const std::string folder = Folder();
  HistoryEntry& entry = *open_;
  try {
    if (pending.previous) {
      WriteJson(folder + PartName(entry.id, pending.index), ToJson(*pending.previous));
      entry.files[pending.index - 1] = *pending.previous;
    } else {
      DeleteFileIfExists(folder + PartName(entry.id, pending.index));
      // The file is the last of the list: Keep appended it, and no other Keep has run since
      // without coming through here first.
      entry.files.pop_back();
    }
  } catch (...) {
    // The part stays; it names bytes that the file still has.
  }
  if (!pending.created_kept.empty()) DeleteQuietly(pending.created_kept);
  // The change had opened this entry, so no file is left in it. With open_ cleared, the next
  // change of the same action opens a new entry.
  if (pending.created_entry) {
    DeleteQuietly(folder + EntryName(entry.id));
    open_.reset();
  }
}

void SaveHistory::EndAction() {
  DropPending();
  // Read after DropPending, which may have removed the entry altogether. An action that recorded
  // nothing skips the pruning.
  const bool recorded = open_.has_value();
  open_.reset();
  action_.clear();
  records_.clear();
  reverts_ = 0;
  if (recorded) Prune();
}

void SaveHistory::Prune() {
  // This runs from the destructor of Action, where an escaping exception would end the program.
  try {
    if (!StoreExists()) return;
    const std::string folder = Folder();
    const StoreFiles store = ListStore(folder);
    // What belongs to no complete entry goes once no live writer can own it.
    const std::optional<std::filesystem::file_time_type> locked = FolderLockTakenAt(game_);
    const auto ownerless = [&](const std::string& name) {
      std::error_code ec;
      const auto written = std::filesystem::last_write_time(folder + name, ec);
      // A file last written before the present lock was taken comes from an earlier holder.
      // Without a lock, or without a readable time, the file is left alone.
      return locked && !ec && written < *locked;
    };
    for (const std::string& name : store.leftovers) {
      if (ownerless(name)) DeleteQuietly(folder + name);
    }
    std::int64_t total = 0;
    std::set<std::int64_t> entries;
    for (const auto& [id, names] : store.all) {
      // Files of an entry whose own file or parts never came are no entry.
      if (store.entries.count(id) == 0 || store.parts.count(id) == 0) {
        for (const std::string& name : names) {
          if (ownerless(name)) DeleteQuietly(folder + name);
        }
        continue;
      }
      entries.insert(id);
      for (const std::string& name : names) total += FileSize(folder + name);
    }
    // The newest entry stays even when it alone exceeds the limit. With a limit of 100 and entries
    // of 60, 50 and 30 from old to new, the total of 140 falls to 80 once the oldest is gone, and
    // the loop stops.
    while (total > options_.limit && entries.size() > 1) {
      const std::int64_t oldest = *entries.begin();
      entries.erase(entries.begin());
      // The entry's own file goes first, so that a crash here leaves only files of no entry.
      const std::string entry_name = store.entries.at(oldest);
      // The size is subtracted before the deletion, while the file can still be measured.
      total -= FileSize(folder + entry_name);
      // This deletion may throw, unlike those of the parts below. If the entry's own file cannot
      // go, pruning stops with its parts still in place.
      DeleteFileIfExists(folder + entry_name);
      for (const std::string& name : store.all.at(oldest)) {
        if (name == entry_name) continue;
        total -= FileSize(folder + name);
        DeleteQuietly(folder + name);
      }
    }
  } catch (...) {
    // Pruning is tried again after the next action.
  }
}

// --- reading and reverting ----------------------------------------------

std::vector<HistoryEntry> SaveHistory::Entries() const {
  std::vector<HistoryEntry> entries;
  if (!StoreExists()) return entries;
  const std::string folder = Folder();
  const StoreFiles store = ListStore(folder);
  for (const auto& [id, name] : store.entries) {
    const auto parts = store.parts.find(id);
    if (parts == store.parts.end()) continue;
    if (std::optional<HistoryEntry> entry = ReadEntry(folder, name, parts->second)) {
      entries.push_back(std::move(*entry));
    }
  }
  // Newest first; NewestNotReverted relies on this order to return the latest match.
  std::sort(entries.begin(), entries.end(),
            [](const HistoryEntry& a, const HistoryEntry& b) { return a.id > b.id; });
  return entries;
}

std::optional<HistoryEntry> SaveHistory::Find(std::int64_t id) const {
  if (!StoreExists() || !FileExists(Folder() + EntryName(id))) return std::nullopt;
  const StoreFiles store = ListStore(Folder());
  const auto parts = store.parts.find(id);
  if (parts == store.parts.end()) return std::nullopt;
  return ReadEntry(Folder(), EntryName(id), parts->second);
}

namespace {

// The newest entry, neither a revert nor wholly reverted since, with the
// files of it that `wanted` chooses and no revert has put back.
std::optional<HistoryEntry> NewestNotReverted(
    const std::vector<HistoryEntry>& entries,
    const std::function<bool(const HistoryFile&)>& wanted) {
  std::set<std::pair<std::int64_t, std::string>> put_back;  // (entry, file) reverted since
  for (const HistoryEntry& e : entries) {
    // An entry with a non-zero reverts is itself a revert and names the entry it put back.
    if (e.reverts == 0) continue;
    for (const HistoryFile& f : e.files) put_back.insert({e.reverts, Lower(f.file)});
  }
  for (const HistoryEntry& e : entries) {
    if (e.reverts != 0) continue;
    // The copy carries only the files still to be put back. If entry 5 changed files A and B and
    // entry 6 reverted only A, the result is entry 5 with B alone, and passing it to Revert leaves
    // A untouched.
    HistoryEntry part = e;
    part.files.clear();
    for (const HistoryFile& f : e.files) {
      if (wanted(f) && put_back.count({e.id, Lower(f.file)}) == 0) part.files.push_back(f);
    }
    if (!part.files.empty()) return part;
  }
  return std::nullopt;
}

}  // namespace

std::optional<HistoryEntry> SaveHistory::LastSaveOf(const std::string& record) const {
  return NewestNotReverted(Entries(), [&](const HistoryFile& f) {
    return std::find(f.records.begin(), f.records.end(), record) != f.records.end();
  });
}

std::optional<HistoryEntry> SaveHistory::LastChange() const {
  return NewestNotReverted(Entries(), [](const HistoryFile&) { return true; });
}

// Lists changes made after the entry to any of its files, oldest first, so that a caller can tell
// what a revert would also overwrite.
std::vector<HistoryEntry> SaveHistory::LaterChanges(const HistoryEntry& entry) const {
  std::vector<HistoryEntry> later;
  for (const HistoryEntry& e : Entries()) {
    if (e.id <= entry.id) continue;
    const bool touches = std::any_of(e.files.begin(), e.files.end(), [&](const HistoryFile& f) {
      return std::any_of(entry.files.begin(), entry.files.end(),
                         [&](const HistoryFile& mine) { return SameName(f.file, mine.file); });
    });
    if (touches) later.push_back(e);
  }
  // A later change that a later revert undid again is no change any more.
  std::set<std::int64_t> cancelled;
  // If entry 6 changed the file and entry 7 reverted 6, both drop out. A revert of the given entry
  // itself stays, because that entry is not in the list. The ids are gathered first, as erasing
  // here would disturb the loops over the list.
  for (const HistoryEntry& e : later) {
    const bool undoes_later = std::any_of(later.begin(), later.end(),
                                          [&](const HistoryEntry& t) { return t.id == e.reverts; });
    if (undoes_later) {
      cancelled.insert(e.id);
      cancelled.insert(e.reverts);
    }
  }
  std::erase_if(later, [&](const HistoryEntry& e) { return cancelled.count(e.id) != 0; });
  std::reverse(later.begin(), later.end());
  return later;
}

RevertResult SaveHistory::Revert(const HistoryEntry& entry) {
  RevertResult result;
  // The scope makes the revert an entry of its own, which can be reverted in turn. An error
  // part-way leaves the files already put back as they are, and that entry lists them.
  const Action action(this, "Revert: " + entry.action);
  // Set after the scope has opened, because opening the outermost one resets it to 0. Inside an
  // enclosing action the entry belongs to that action and is not marked as a revert.
  if (depth_ == 1) reverts_ = entry.id;
  const std::string folder = Folder();
  for (auto f = entry.files.rbegin(); f != entry.files.rend(); ++f) {
    // The old bytes were never stored, so the file is left as it is and reported to the caller.
    if (f->existed && !f->kept) {
      result.not_put_back.push_back(f->file);
      continue;
    }
    const std::string target = game_.Path(f->file);
    // An entry that named no records (journalled before they were named)
    // still lists those its changes name.
    const Record record(this, f->records.empty() ? ChangedRecords(f->changes) : f->records);
    // The action had created this file, so undoing it means deleting it. BeforeDelete comes first,
    // to keep the present bytes.
    if (!f->existed) {
      if (FileExists(target)) {
        BeforeDelete(target);
        DeleteFileIfExists(target);
      }
      continue;
    }
    const std::string target_folder = FolderPart(target);
    // The folder may have gone since the file was deleted.
    if (!target_folder.empty()) ForceDirectories(target_folder);
    ReplaceFile(folder + f->stored, target, NoContentCheck);
  }
  // Read while the scope is still open, since its end clears open_. Nothing is set when no file
  // changed or recording is paused.
  if (open_) result.entry = open_->id;
  return result;
}

}  // namespace zkv
