// The one door of every change to a game folder. A transaction holds the
// folder's lock (gamefile/folder_lock.h) while it reads what it needs,
// checks, replaces files and records its history entry; a second writer
// waits (and is told for whom) or fails, it never interleaves. Before its
// first change the transaction looks for the running game of the folder.
//
//   Transaction transaction(session, history, "mod: Faster ships", options);
//   ... read, check, replace ...
//
// Transactions nest: an inner one joins the outermost of its folder (one
// lock, one history entry, named by the outermost). Every page save of the
// window, every writing zkv command, restore, patch, revert and the start-up
// writes run inside one.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "gamefile/errors.h"
#include "gamefile/folder_lock.h"
#include "gamefile/save_history.h"
#include "platform/process_list.h"
#include "session/session.h"

namespace zkv {

// How a program's transactions wait and ask.
struct TransactionOptions {
  // Who holds the lock, as a waiting writer is told: the program, and what
  // it does (empty: the transaction's name, in quotes).
  std::string program = "ZKVEdit";
  std::string command;
  std::chrono::milliseconds wait = kDefaultLockWait;
  // Told while another writer holds the folder (and told nobody, pid 0, once
  // the wait is over), and called every few milliseconds while waiting.
  std::function<void(const LockHolder& holder)> waiting;
  std::function<void()> idle;
  // Writes while the game runs, without asking (zkv --force).
  bool force = false;
  // Asked before the first change while the game runs; true goes on, false
  // ends the transaction's work with Cancelled. Unset: GameRunning refuses.
  std::function<bool(const RunningProcess& game)> game_running;
  // Where the processes are looked at; unset: the system's list.
  ProcessSource processes;
};

enum class TransactionKind {
  // The lock now; the files replaced are one history entry named `what`.
  kAction,
  // The lock now; no history entry of its own: bookkeeping that the history
  // leaves out (start-up steps, loads), or a revert, which names its entry.
  kBookkeeping,
  // Work that seldom writes (a change of a control, a list selection): the
  // lock is taken at the first replacement, if one comes. The files replaced
  // are one history entry named `what`. When another process changed the
  // folder since the transaction began, what it read may be stale: every
  // replacement is refused with FolderChanged.
  kWhenWriting,
};

// The game runs (zkv refuses to write then, unless told to).
class GameRunning : public Error {
 public:
  explicit GameRunning(const RunningProcess& game);
  const RunningProcess& game() const { return game_; }

 private:
  RunningProcess game_;
};

// Another process changed the folder while a kWhenWriting transaction ran.
class FolderChanged : public Error {
 public:
  explicit FolderChanged(const LockHolder& changer);
};

class Transaction {
 public:
  // `history` may be null (nothing is recorded then). Raises FolderBusy
  // when another process still holds the folder after options.wait.
  Transaction(GameSession& session, SaveHistory* history, std::string what,
              const TransactionOptions& options, TransactionKind kind = TransactionKind::kAction);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Whether the folder's lock is held (a kWhenWriting transaction before
  // its first replacement does not hold it).
  bool Locked() const;

  // Runs `ask` (a question to the user, who may take his time) with the
  // folder free for other writers, when the session's folder is held by one
  // transaction that has replaced nothing yet; the lock is taken again after
  // it (raising FolderBusy as at the start). True when the folder was let
  // go: what was read before may have changed since.
  static bool LetGoWhile(GameSession& session, const std::function<void()>& ask);

  struct Folder;

 private:
  Folder* folder_ = nullptr;
  bool outermost_ = false;
  std::optional<SaveHistory::Action> action_;
};

// The window's question before the first change while the game runs.
inline constexpr const char* kGameRunningQuestion =
    "The game is running and may overwrite or ignore this change. Save anyway?";

// Whether a transaction is open in this process (of any folder), and whether
// one waits for another writer (what runs meanwhile is the event loop's).
bool TransactionOpen();
bool TransactionWaiting();

// Whether the file is as this process left it when a transaction that
// replaced it ended (its size and time unchanged since): a change of it came
// from inside the program.
bool WrittenByThisProcess(const std::string& path);

}  // namespace zkv
