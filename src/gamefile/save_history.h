// The save history. Before a game file is replaced on the user's behalf its
// previous bytes are kept in the folder "ZKVEdit History" of the game folder
// (a folder the game never reads), together with a journal entry: when, by
// which action, the records saved, the fields that changed and a count of the
// other bytes. Every entry can be reverted, and a revert is an entry of its
// own, so it can be reverted too.
//
// What is recorded: replacements that change a file, made inside an Action
// (a user's action that names what is being done). Replacements outside one
// (start-up bookkeeping, the window placement written at exit), inside a
// Pause (loads that write bookkeeping files), of backup.dat, of files outside
// the game folder and of the store itself are not.
//
// The store: per action an entry file NNNNNN.json (when, what), and for its
// K-th file a part NNNNNN-K.json (the file, its records and changes) with the
// previous bytes NNNNNN-K.bin, so that a long action writes each file's part
// once. Every store file is written by whole-file replacement, the entry file
// first and a part last, after the bytes it names: a crash at any moment
// leaves every part complete with its bytes, and what belongs to no complete
// entry is removed by the next prune. A failure while the history keeps a
// file refuses that replacement: the game file and the journal stay as they
// were.
//
// The store is bounded: after each action the oldest entries are removed
// until the folder holds at most `limit` bytes (the newest entry always
// stays). A previous version larger than a quarter of the limit is not kept;
// its entry says so, and that file cannot be put back.
//
// One writer at a time: an action is run inside the game folder's
// transaction (session/transaction.h), which holds the folder's lock
// (gamefile/folder_lock.h) from before the action begins until after it
// ends. So entry numbers are taken and entry files written under the lock,
// and whatever the outermost action does when it ends (the prune) runs under
// it. The prune removes files of no complete entry (and the temporary files
// of replacements) only while this process holds the lock, and only those
// written before it took the lock: they belong to no live writer. The lock's
// own file (kFolderLockName) lies in the store's folder and is no file of
// the store.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gamefile/atomic_file.h"
#include "gamefile/field_change.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"

namespace zkv {

inline constexpr const char* kHistoryFolder = "ZKVEdit History";
inline constexpr std::int64_t kDefaultHistoryLimit = 256LL * 1024 * 1024;

// The describer used until field tables describe a file: no fields, every
// differing byte counted (a longer file counts every byte beyond the shorter).
FileChanges DescribeChangedBytes(const std::string& relative, const std::string& old_file,
                                 const std::string& new_file);

struct HistoryFile {
  std::string file;                  // relative game path ("Ships\\kestrel.iff")
  std::vector<std::string> records;  // the records the action saved into it
  bool existed = true;               // false: the action created the file
  bool exists = true;                // false: the action deleted it
  bool kept = true;                  // the previous bytes are in the store
  std::string stored;                // their name in the store ("" when none)
  std::int64_t old_size = 0;
  std::int64_t new_size = 0;
  FileChanges changes;

  bool operator==(const HistoryFile&) const = default;
};

struct HistoryEntry {
  std::int64_t id = 0;
  std::string time;          // UTC, "2026-12-22T08:38:41Z"
  std::string action;        // "Ships: Save Modifications"
  std::int64_t reverts = 0;  // the entry this one put back (0: none)
  std::vector<HistoryFile> files;

  bool operator==(const HistoryEntry&) const = default;
};

struct HistoryOptions {
  std::int64_t limit = kDefaultHistoryLimit;
  DescribeFileChanges describe = DescribeChangedBytes;
};

// What a revert did.
struct RevertResult {
  std::int64_t entry = 0;                 // the new entry (0 when nothing changed)
  std::vector<std::string> not_put_back;  // files whose earlier bytes were not kept
};

// The history of one game folder. It is the replacement observer from its
// construction on; of several alive at once the newest observes, and when
// the last one goes the observer set before the first comes back.
class SaveHistory : public ReplacementObserver {
 public:
  explicit SaveHistory(const GameDir& game, HistoryOptions options = {});
  ~SaveHistory() override;
  SaveHistory(const SaveHistory&) = delete;
  SaveHistory& operator=(const SaveHistory&) = delete;

  // A user's action: what is replaced inside it becomes one entry, `what`
  // naming it. Nested actions join the outermost one. A null history makes
  // these scopes do nothing.
  class Action {
   public:
    Action(SaveHistory* history, std::string what);
    ~Action();
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

   private:
    SaveHistory* history_;
  };
  // Names the records that the replacements inside are saves of.
  class Record {
   public:
    Record(SaveHistory* history, std::vector<std::string> names);
    ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

   private:
    SaveHistory* history_;
    std::vector<std::string> previous_;
  };
  // Replacements inside are not recorded, even inside an action.
  class Pause {
   public:
    explicit Pause(SaveHistory* history);
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

   private:
    SaveHistory* history_;
  };

  void BeforeReplace(const std::string& target, const std::string& new_file) override;
  void AfterReplace(const std::string& target) override;
  // Names the records the next replacements of the open action save, until
  // the next call (for loops that save one record after the other).
  void NameRecords(std::vector<std::string> names) { records_ = std::move(names); }
  // Keeps a file that the open action is about to delete (like a replacement
  // by nothing). Raises when it cannot be kept.
  void BeforeDelete(const std::string& path);
  // Runs before the open action records its first change (a file it
  // replaces or deletes, differing from before); raising refuses that change.
  // The folder's transaction looks for the running game there.
  void SetBeforeFirstChange(std::function<void()> check) {
    before_first_change_ = std::move(check);
  }

  // The entries, newest first. Entry files that cannot be read are left out.
  std::vector<HistoryEntry> Entries() const;
  std::optional<HistoryEntry> Find(std::int64_t id) const;
  // The newest entry that saved `record` and is neither a revert nor reverted
  // since, with only the files it saved the record into.
  std::optional<HistoryEntry> LastSaveOf(const std::string& record) const;
  // The newest entry that is neither a revert nor reverted since, with only
  // the files not put back since (what "undo" reverts).
  std::optional<HistoryEntry> LastChange() const;
  // Entries after `entry` that changed one of its files, oldest first; a
  // later entry that a later revert undid is left out with that revert.
  std::vector<HistoryEntry> LaterChanges(const HistoryEntry& entry) const;

  // Puts the files of the entry (those listed in `entry`, which may be a
  // part of the stored one) back byte for byte as they were before it. The
  // revert is an entry of its own, named "Revert: " + the entry's action.
  RevertResult Revert(const HistoryEntry& entry);

  // The store folder; its total size in bytes.
  std::string Folder() const;
  std::int64_t StoreSize() const;
  std::int64_t limit() const { return options_.limit; }

 private:
  std::optional<std::string> Relative(const std::string& path) const;
  bool Recording() const;
  bool StoreExists() const;
  void Keep(const std::string& relative, const std::string& target, const std::string& new_file);
  void DropPending();
  void EndAction();
  void Prune();
  std::int64_t NextId() const;

  GameDir game_;
  HistoryOptions options_;
  int depth_ = 0;
  int paused_ = 0;
  std::string action_;
  std::vector<std::string> records_;
  std::int64_t reverts_ = 0;
  // The entry of the open action once it has recorded a file.
  std::optional<HistoryEntry> open_;
  std::function<void()> before_first_change_;
  // A replacement seen before its rename, undone when the rename never came:
  // the part it wrote (with the part it replaced) and the files it created.
  struct Pending {
    std::size_t index = 0;
    std::optional<HistoryFile> previous;
    bool created_entry = false;
    std::string created_kept;
  };
  std::optional<Pending> pending_;
};

}  // namespace zkv
