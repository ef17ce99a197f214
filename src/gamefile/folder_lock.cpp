/*
 * Keeps other processes from changing a game folder at the same time, by a system lock on a file
 * in its history folder. That file also holds a text record of the holder, a count of changes and
 * the last changer. A FolderLock waits for the lock and writes itself in as holder, NoteChange
 * marks the hold as a change, and the last FolderLock to go writes the new count and lets go.
 * Locks of one process on one folder share a Held entry and are counted there. Where the lock file
 * cannot be made or opened, work goes on without a lock.
 */
#include "gamefile/folder_lock.h"

#ifdef _WIN32
#include "gamefile/windows_api.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <map>
#include <sstream>
#include <thread>

#include "gamefile/fault_injection.h"
#include "gamefile/file_access.h"
#include "gamefile/save_history.h"

namespace zkv {

namespace {

namespace fs = std::filesystem;

// While this is false, a new FolderLock gets no key, and its methods then do nothing or return
// empty values.
bool g_locking = true;

std::int64_t OwnPid() {
#ifdef _WIN32
  return static_cast<std::int64_t>(::GetCurrentProcessId());
#else
  return static_cast<std::int64_t>(::getpid());
#endif
}

// The open lock file.
class LockFile {
 public:
  LockFile() = default;
  ~LockFile() { Close(); }
  // A copy would close the same handle a second time.
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Opens the file, making it when it is missing; read-only when it cannot
  // be written. False when it can be neither made nor opened.
  bool Open(const std::string& path, bool create) {
#ifdef _WIN32
    // Others may open, read and write the file while it is held; the lock taken in TryLock is what
    // excludes them.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    file_ = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                          create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    writable_ = file_ != INVALID_HANDLE_VALUE;
    if (!writable_) {
      file_ = ::CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    return file_ != INVALID_HANDLE_VALUE;
#else
    // O_NOFOLLOW makes the open fail when a link stands where the lock file should be.
    const int flags = O_CLOEXEC | O_NOFOLLOW;
    fd_ = ::open(path.c_str(), O_RDWR | flags | (create ? O_CREAT : 0), 0666);
    writable_ = fd_ >= 0;
    // The second try never creates the file. A lock file that can only be read can still be
    // locked, but Write then leaves its record alone.
    if (!writable_) fd_ = ::open(path.c_str(), O_RDONLY | flags);
    return fd_ >= 0;
#endif
  }

  // One attempt without waiting; the caller does the waiting. The system drops the lock when its
  // process ends, so a record that still names a dead holder blocks no one.
  bool TryLock() {
#ifdef _WIN32
    OVERLAPPED at{};
    // Windows denies others the reading of bytes under an exclusive lock, and a waiting process
    // must read who the holder is, so the lock is placed by the high half of the offset and not on
    // the record.
    at.OffsetHigh = kLockByteOffsetHigh;
    return ::LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) !=
           0;
#else
    for (;;) {
      // The lock belongs to this opening of the file: a second opening in the same process would
      // be refused as well.
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
      if (errno != EINTR) return false;
    }
#endif
  }

  void Unlock() {
#ifdef _WIN32
    OVERLAPPED at{};
    at.OffsetHigh = kLockByteOffsetHigh;
    ::UnlockFileEx(file_, 0, 1, 0, &at);
#else
    ::flock(fd_, LOCK_UN);
#endif
  }

  // Returns what lies in the first kRecordLimit bytes, or nothing when the read fails; Parse turns
  // empty text into a record with pid 0 and 0 changes.
  std::string Read() const {
    std::string text(kRecordLimit, '\0');
#ifdef _WIN32
    LARGE_INTEGER start{};
    DWORD got = 0;
    if (!::SetFilePointerEx(file_, start, nullptr, FILE_BEGIN) ||
        !::ReadFile(file_, text.data(), static_cast<DWORD>(text.size()), &got, nullptr)) {
      return {};
    }
    text.resize(got);
#else
    const ssize_t got = ::pread(fd_, text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
#endif
    return text;
  }

  // The record, whole: a reader sees it from its first byte on.
  void Write(const std::string& text) {
    if (!writable_) return;
#ifdef _WIN32
    LARGE_INTEGER start{};
    DWORD written = 0;
    if (::SetFilePointerEx(file_, start, nullptr, FILE_BEGIN) &&
        ::WriteFile(file_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
      ::SetEndOfFile(file_);
    }
#else
    // The new text goes over the old before the file is cut to length, so that a reader does not
    // find it empty. Until the cut, the tail of a longer old record may still follow the new one.
    if (::pwrite(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())) {
      [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(text.size()));
    }
#endif
  }

  void Close() {
#ifdef _WIN32
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
#else
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
#endif
  }

 private:
  static constexpr std::size_t kRecordLimit = 4096;
#ifdef _WIN32
  HANDLE file_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
  bool writable_ = false;
};

// What the lock file says: the change count first, then the holder (pid 0
// when free) and the holder that changed the folder last.
struct Record {
  std::uint64_t changes = 0;
  LockHolder holder;
  LockHolder changed_by;
};

// The record has one value per line; a line break inside a command would start a line that Parse
// takes for another key.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// Writes one "key value" pair per line, as in "changes 7" and "pid 42"; the last changer uses the
// same keys with "changed-by-" in front. Parse must know the same keys.
std::string Format(const Record& record) {
  std::ostringstream out;
  out << "changes " << record.changes << "\n";
  const auto holder = [&](const char* prefix, const LockHolder& h) {
    out << prefix << "pid " << h.pid << "\n"
        << prefix << "program " << OneLine(h.program) << "\n"
        << prefix << "command " << OneLine(h.command) << "\n";
  };
  holder("", record.holder);
  holder("changed-by-", record.changed_by);
  return out.str();
}

// Accepts any text: lines without a space are skipped, and a missing key gives 0 or an empty
// string.
Record Parse(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    // The key ends at the first space, so a value may contain spaces. The first line with a key
    // wins, so leftovers of an older record behind the new one do not replace its values.
    values.try_emplace(line.substr(0, space), line.substr(space + 1));
  }
  const auto number = [&](const std::string& key) -> std::int64_t {
    const auto it = values.find(key);
    if (it == values.end()) return 0;
    try {
      // Throws for text that does not start with a number and for one out of range; both count as
      // 0.
      return std::stoll(it->second);
    } catch (const std::exception&) {
      return 0;
    }
  };
  const auto text_of = [&](const std::string& key) {
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
  };
  Record record;
  // A negative number is raised to 0 before the cast, which would turn -1 into the greatest count
  // there is.
  record.changes = static_cast<std::uint64_t>(std::max<std::int64_t>(0, number("changes")));
  record.holder = {number("pid"), text_of("program"), text_of("command")};
  record.changed_by = {number("changed-by-pid"), text_of("changed-by-program"),
                       text_of("changed-by-command")};
  return record;
}

// A folder this process holds the lock of.
struct Held {
  LockFile file;
  // The number of FolderLock objects now alive for this folder; the last one to go gives up the
  // lock.
  int count = 0;
  bool locked = false;  // false: the folder could not be locked, and is not
  bool changed = false;
  Record before;  // what the lock file said when the lock was taken
  LockHolder self;
  fs::file_time_type taken_at;
};

std::map<std::string, Held>& HeldFolders() {
  // References to entries of a std::map stay valid while others are added or erased, which the
  // constructor relies on during its wait.
  static std::map<std::string, Held> held;
  return held;
}

std::string KeyOf(const GameDir& game) {
  std::error_code ec;
  // Gives different spellings of one folder the same key, so that they share a lock. The weak form
  // also works while the lock file does not exist yet.
  const fs::path path = fs::weakly_canonical(fs::path(FolderLockPath(game)), ec);
  return ec ? FolderLockPath(game) : path.string();
}

// The history folder as a plain folder of the game folder, made when it is
// missing; false when it is something else or cannot be made.
bool PlainHistoryFolder(const GameDir& game) {
  const std::string folder = game.Path(kHistoryFolder);
  std::error_code ec;
  // The link itself is examined, so a link to a folder counts as something else and gives false.
  const fs::file_status status = fs::symlink_status(folder, ec);
  if (fs::is_directory(status)) return true;
  if (fs::exists(status)) return false;
  try {
    ForceDirectories(folder);
  } catch (const Error&) {
    return false;
  }
  return true;
}

}  // namespace

std::string FolderLockPath(const GameDir& game) {
  return game.Path(std::string(kHistoryFolder) + "\\" + kFolderLockName);
}

// Program "tool" with command "set" and pid 42 gives "tool set (pid 42)"; without a program the
// text starts with "another program".
std::string LockHolder::Text() const {
  std::string text = program.empty() ? std::string("another program") : program;
  if (!command.empty()) text += " " + command;
  return text + " (pid " + std::to_string(pid) + ")";
}

FolderBusy::FolderBusy(const LockHolder& holder)
    : Error("The game folder is busy: " + holder.Text() +
            " is changing it. Nothing was written; try again when it is done."),
      holder_(holder) {}

FolderLock::FolderLock(const GameDir& game, const LockRequest& request) {
  if (!g_locking) return;
  const std::string key = KeyOf(game);
  std::map<std::string, Held>& folders = HeldFolders();
  Held& held = folders[key];
  // This process already has the lock, and trying for it again through a second opening would wait
  // for itself. The inner request is not used: the record goes on naming the outer one.
  if (held.count > 0) {
    ++held.count;
    key_ = key;
    return;
  }
  const std::string path = FolderLockPath(game);
  // The hold is counted but locked stays false, so the destructor writes no record, and
  // ChangesBefore gives 0.
  if (!PlainHistoryFolder(game) || !held.file.Open(path, true)) {
    held.count = 1;
    held.taken_at = fs::file_time_type::clock::now();
    key_ = key;
    return;
  }
  // The first attempt comes before any look at the clock, so a wait of zero still takes a free
  // lock and otherwise fails at once.
  const auto deadline = std::chrono::steady_clock::now() + request.wait;
  auto pause = std::chrono::milliseconds(1);
  LockHolder told;
  while (!held.file.TryLock()) {
    const LockHolder holder = Parse(held.file.Read()).holder;
    // Reports a holder once and not on each attempt. Pid 0 means that the record names no holder,
    // as when one has the lock but has not written itself in yet.
    if (holder.pid != 0 && holder != told) {
      told = holder;
      if (request.waiting) request.waiting(holder);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      // The entry was made before the lock was taken; left behind, it would let FolderLockTakenAt
      // report a hold that does not exist. The reference held is not used after this.
      folders.erase(key);
      throw FolderBusy(holder.pid != 0 ? holder : told);
    }
    if (request.idle) request.idle();
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    // The pauses run 1, 2, 4, 8, 16 and then 25 milliseconds, each cut to the time left before the
    // deadline.
    pause = std::min(pause * 2, std::chrono::milliseconds(25));
  }
  // An empty holder tells the caller that the wait is over, but only if a holder was reported
  // before.
  if (told.pid != 0 && request.waiting) request.waiting({});
  // Read again now that the lock is held, since the previous holder writes its new count just
  // before letting go.
  held.before = Parse(held.file.Read());
  held.self = {OwnPid(), request.program, request.command};
  // The count and the last changer are carried over unchanged; only the holder is new.
  held.file.Write(Format({held.before.changes, held.self, held.before.changed_by}));
  held.locked = true;
  held.count = 1;
  // The file system's own clock (which may run coarser than the system's):
  // whatever is written after this has a time at least as late.
  std::error_code ec;
  held.taken_at = fs::last_write_time(path, ec);
  if (ec) held.taken_at = fs::file_time_type::clock::now();
  key_ = key;
  ReachWriterPoint(testing::WriterPoint::kLocked, path);
}

FolderLock::~FolderLock() {
  if (key_.empty()) return;
  std::map<std::string, Held>& folders = HeldFolders();
  const auto it = folders.find(key_);
  // An inner lock stops here after lowering the count, and the outer one keeps the folder.
  if (it == folders.end() || --it->second.count > 0) return;
  Held& held = it->second;
  if (held.locked) {
    Record after = held.before;
    after.holder = {};
    if (held.changed) {
      // Goes up by one for the whole hold, however often NoteChange was called: 7 becomes 8.
      ++after.changes;
      after.changed_by = held.self;
    }
    // Written before the unlock, so that the next holder reads the new count and cannot have its
    // own record overwritten by this one.
    held.file.Write(Format(after));
    held.file.Unlock();
  }
  folders.erase(it);
}

// The mark is on the shared entry, so a change noted by an inner lock is counted when the
// outermost one ends.
void FolderLock::NoteChange() {
  if (key_.empty()) return;
  HeldFolders()[key_].changed = true;
}

// The count found when the outermost lock was taken; it stays the same during the hold, even after
// NoteChange.
std::uint64_t FolderLock::ChangesBefore() const {
  if (key_.empty()) return 0;
  return HeldFolders()[key_].before.changes;
}

LockHolder FolderLock::LastChanger() const {
  if (key_.empty()) return {};
  return HeldFolders()[key_].before.changed_by;
}

// Asks without taking the lock and without creating the file; a folder that has no lock file has 0
// changes.
std::uint64_t FolderChangeCount(const GameDir& game) {
  LockFile file;
  if (!file.Open(FolderLockPath(game), false)) return 0;
  // The holder may be writing the record: two reads that agree.
  std::string text = file.Read();
  // After three more reads that still differ, the latest one is used as it is.
  for (int tries = 0; tries < 3; ++tries) {
    std::string again = file.Read();
    if (again == text) break;
    text = std::move(again);
  }
  return Parse(text).changes;
}

// Knows only the holds of this process; a folder locked by another one gives no time.
std::optional<fs::file_time_type> FolderLockTakenAt(const GameDir& game) {
  if (!g_locking) return std::nullopt;
  const std::map<std::string, Held>& folders = HeldFolders();
  const auto it = folders.find(KeyOf(game));
  if (it == folders.end()) return std::nullopt;
  return it->second.taken_at;
}

namespace testing {
// A lock taken before the switch is turned off is still released, because the destructor goes by
// its key and not by this flag.
void SetFolderLocking(bool enabled) { g_locking = enabled; }
}  // namespace testing

}  // namespace zkv
