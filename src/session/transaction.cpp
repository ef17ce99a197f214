/*
 * Serialises changes to a game folder between processes and groups those made inside this one. A
 * Transaction finds or creates the shared Folder record for its root, and nested ones only raise
 * its depth. Replacements reach Gate, which matches the path to an open folder, takes the lock if
 * it is not held yet, refuses stale work and notes the change. When the depth falls back to zero,
 * the replaced files are stamped, the lock is released and the record is removed. The process-wide
 * lists have no mutex, so transactions must not run on several threads at once.
 */
#include "session/transaction.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "gamefile/atomic_file.h"
#include "session/running_game.h"

namespace zkv {

namespace fs = std::filesystem;

// The state of a folder's outermost transaction, shared by those inside it.
struct Transaction::Folder {
  GameSession* session = nullptr;
  SaveHistory* history = nullptr;
  TransactionOptions options;
  std::string what;
  std::string root;   // the folder as the disk names it, ending with a separator
  std::string store;  // its history folder, the same way
  bool when_writing = false;
  int depth = 0;
  std::uint64_t changes_seen = 0;  // the folder's change count when it began
  std::unique_ptr<FolderLock> lock;
  bool stale = false;  // another process changed the folder before the lock came
  LockHolder changer;
  bool taking = false;  // waiting for the lock
  bool wrote = false;   // a replacement passed the gate
  bool game_looked = false;
  bool game_refused = false;
  std::set<std::string> replaced;  // the game files replaced, as the disk names them
};

namespace {

// weakly_canonical resolves links in the part that exists and accepts a missing rest, so a file
// that is yet to be created can still be matched to its folder.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(fs::path(path), ec);
  return ec ? path : canonical.string();
}

// The closing separator makes the prefix tests in Gate exact: "/games/UX/" is no prefix of
// "/games/UX2/a.dat", while "/games/UX" would be.
std::string AsFolder(std::string path) {
  if (path.empty() || path.back() != fs::path::preferred_separator) {
    path += fs::path::preferred_separator;
  }
  return path;
}

// Holding the records by unique_ptr keeps their addresses fixed while the vector grows or shrinks;
// folder_ and the hook given to the history point at them.
std::vector<std::unique_ptr<Transaction::Folder>>& OpenFolders() {
  static std::vector<std::unique_ptr<Transaction::Folder>> open;
  return open;
}

// What a file was when this process last left it.
struct Stamp {
  // Two stamps of a missing file are equal, so a file that a transaction deleted counts as this
  // process's own work for as long as it stays missing.
  std::int64_t size = -1;  // -1: missing
  fs::file_time_type written;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& path) {
  std::error_code ec;
  Stamp stamp;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return stamp;
  stamp.size = static_cast<std::int64_t>(size);
  stamp.written = fs::last_write_time(path, ec);
  return stamp;
}

std::map<std::string, Stamp>& OwnVersions() {
  static std::map<std::string, Stamp> versions;
  return versions;
}

void TakeLock(Transaction::Folder& folder) {
  if (folder.lock) return;
  // Work that the wait itself lets run (a window's timer) waits its turn.
  if (folder.taking) throw Error("The game folder is busy; try again.");
  const TransactionOptions& o = folder.options;
  folder.taking = true;
  // The flag must fall on both ways out. If it stayed set after a failed wait, later attempts on
  // this record would be turned away as busy.
  try {
    folder.lock = std::make_unique<FolderLock>(
        folder.session->game,
        LockRequest{o.program, o.command.empty() ? "\"" + folder.what + "\"" : o.command, o.wait,
                    o.waiting, o.idle});
  } catch (...) {
    folder.taking = false;
    throw;
  }
  folder.taking = false;
  // Only a kWhenWriting transaction starts reading before it has the lock, so only it compares
  // counts. If it saw 7 at the start and the lock reports 9, others wrote in between and the
  // record stays stale until it is removed.
  if (folder.when_writing && folder.lock->ChangesBefore() != folder.changes_seen) {
    folder.stale = true;
    folder.changer = folder.lock->LastChanger();
  }
}

// Every replacement and deletion of the process passes here.
void Gate(const std::string& target) {
  const std::string path = Canonical(target);
  // A path under no open folder falls through the loop and passes without a lock or a note.
  for (const std::unique_ptr<Transaction::Folder>& folder : OpenFolders()) {
    if (!path.starts_with(folder->root)) continue;
    TakeLock(*folder);
    if (folder->stale) throw FolderChanged(folder->changer);
    // This comes after the stale check, so a refused replacement is neither counted as a change
    // nor marked as written.
    folder->lock->NoteChange();
    folder->wrote = true;
    // Files of the history store are left out, so that the stamps taken at the end cover game
    // files only.
    if (!path.starts_with(folder->store)) folder->replaced.insert(path);
    return;
  }
}

void LookForGame(Transaction::Folder& folder) {
  if (folder.options.force || folder.game_looked) return;
  // A refusal holds for the rest of the transaction: further changes are cancelled without asking
  // the user again.
  if (folder.game_refused) throw Cancelled();
  const GameDir& game = folder.session->game;
  const std::vector<std::string> executables = GameExecutables(game, folder.session->info);
  const std::vector<std::string> names = ExecutableNames(executables);
  const std::optional<RunningProcess> running = FindRunningGame(
      game, executables,
      folder.options.processes ? folder.options.processes(names) : ListProcesses(names));
  if (!running) {
    folder.game_looked = true;
    return;
  }
  if (!folder.options.game_running) throw GameRunning(*running);
  if (!folder.options.game_running(*running)) {
    folder.game_refused = true;
    throw Cancelled();
  }
  folder.game_looked = true;
}

}  // namespace

GameRunning::GameRunning(const RunningProcess& game)
    : Error("The game is running (pid " + std::to_string(game.pid) + ": " + game.CommandText() +
            ") and may overwrite or ignore this change. Nothing was written."),
      game_(game) {}

FolderChanged::FolderChanged(const LockHolder& changer)
    : Error("While this ran, " +
            (changer.pid != 0 ? changer.Text() : std::string("another program")) +
            " changed the game folder, so what was read may be out of date. Nothing was "
            "written; try again.") {}

Transaction::Transaction(GameSession& session, SaveHistory* history, std::string what,
                         const TransactionOptions& options, TransactionKind kind) {
  // The static initialiser installs the gate once, when the first transaction of the process is
  // built.
  static const bool gate_set = [] {
    SetReplacementGate(Gate);
    return true;
  }();
  (void)gate_set;
  const std::string root = AsFolder(Canonical(session.game.str()));
  std::vector<std::unique_ptr<Folder>>& open = OpenFolders();
  // Folders are compared by canonical root, so two spellings of one folder join the same record.
  // The session, history and options of the outermost transaction then stay in force, and those
  // passed by the inner one do not replace them.
  const auto same = std::find_if(open.begin(), open.end(),
                                 [&](const std::unique_ptr<Folder>& f) { return f->root == root; });
  if (same != open.end()) {
    folder_ = same->get();
  } else {
    auto folder = std::make_unique<Folder>();
    folder->session = &session;
    folder->history = history;
    folder->options = options;
    folder->what = what;
    folder->root = root;
    folder->store = AsFolder(Canonical(session.game.Path(kHistoryFolder)));
    folder->when_writing = kind == TransactionKind::kWhenWriting;
    // The count is taken before the caller can read any game file, so that a foreign change during
    // its reading shows up when the lock comes.
    if (folder->when_writing) folder->changes_seen = FolderChangeCount(session.game);
    folder_ = folder.get();
    outermost_ = true;
    // The record is listed before the lock is requested, so work that runs during the wait sees it
    // through TransactionWaiting and joins it instead of opening a second one.
    open.push_back(std::move(folder));
  }
  ++folder_->depth;
  try {
    // An inner transaction of another kind inside a kWhenWriting one takes the lock here, and so
    // meets the stale check before it does any work.
    if (kind != TransactionKind::kWhenWriting) {
      TakeLock(*folder_);
      if (folder_->stale) throw FolderChanged(folder_->changer);
    }
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the depth and the list entry
    // are undone by hand.
    if (--folder_->depth == 0)
      std::erase_if(open, [&](const auto& f) { return f.get() == folder_; });
    throw;
  }
  if (outermost_ && history) {
    // The hook captures the record, not this object; the destructor clears the hook before the
    // record goes.
    Folder* const folder = folder_;
    history->SetBeforeFirstChange([folder] { LookForGame(*folder); });
  }
  if (kind != TransactionKind::kBookkeeping) action_.emplace(history, std::move(what));
}

Transaction::~Transaction() {
  action_.reset();  // the history entry ends (and the store is pruned) under the lock
  if (--folder_->depth > 0) return;
  if (folder_->history) folder_->history->SetBeforeFirstChange(nullptr);
  // The stamps are taken while the lock is still held, otherwise another writer's version could be
  // recorded as ours.
  for (const std::string& path : folder_->replaced) OwnVersions()[path] = StampOf(path);
  folder_->lock.reset();
  std::erase_if(OpenFolders(), [&](const auto& f) { return f.get() == folder_; });
}

bool Transaction::Locked() const { return folder_->lock != nullptr; }

bool Transaction::LetGoWhile(GameSession& session, const std::function<void()>& ask) {
  const std::string root = AsFolder(Canonical(session.game.str()));
  const std::vector<std::unique_ptr<Folder>>& open = OpenFolders();
  const auto held = std::find_if(open.begin(), open.end(),
                                 [&](const std::unique_ptr<Folder>& f) { return f->root == root; });
  Folder* const folder = held == open.end() ? nullptr : held->get();
  // With a nested transaction, a replacement already made or no lock held, the question runs as
  // things stand and the result is false.
  if (!folder || folder->depth != 1 || folder->wrote || !folder->lock) {
    ask();
    return false;
  }
  folder->lock.reset();
  try {
    ask();
  } catch (...) {
    // The lock is taken back before the exception travels on, since the code around this call
    // expects still to hold it.
    TakeLock(*folder);
    throw;
  }
  TakeLock(*folder);
  return true;
}

bool TransactionOpen() { return !OpenFolders().empty(); }

bool TransactionWaiting() {
  return std::any_of(OpenFolders().begin(), OpenFolders().end(),
                     [](const std::unique_ptr<Transaction::Folder>& f) { return f->taking; });
}

bool WrittenByThisProcess(const std::string& path) {
  const std::map<std::string, Stamp>& versions = OwnVersions();
  const auto it = versions.find(Canonical(path));
  return it != versions.end() && it->second == StampOf(path);
}

}  // namespace zkv
