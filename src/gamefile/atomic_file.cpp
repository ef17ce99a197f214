/*
 * Replaces files so that a reader finds either the old content or the complete new one. AtomicFile
 * writes to a temporary file in the target's folder, and Commit syncs it, has it checked and
 * renames it over the target. If Commit is not reached or fails before the rename, the destructor
 * removes the temporary file and the target stays as it was. A global gate and a global observer
 * are called before each rename. Targets held by a MemoryFolder take the same path without the
 * disk, and RemoveLeftoverReplacementFiles clears temporary files that an interrupted run left
 * behind.
 */
#include "gamefile/atomic_file.h"

#ifdef _WIN32
#include "gamefile/posix_on_windows.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "gamefile/errors.h"
#include "gamefile/fault_injection.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/memory_folder.h"

namespace zkv {

namespace {

// Not owned here. Commit sets it to null while the observer runs, so whoever registers one must
// keep it alive until it is replaced.
ReplacementObserver* g_observer = nullptr;
ReplacementGate g_gate;

// How many written bytes AtomicFile collects before it starts their writeback.
constexpr std::int64_t kWritebackStep = 4 << 20;

// Tests the write bits of owner, group and others: 0444 gives true, 0644 gives false. access()
// alone would not do, since root may write a file of mode 0444.
bool NoOneMayWrite(unsigned mode) { return (mode & 0222) == 0; }
bool IsFolder(unsigned mode) { return S_ISDIR(mode); }

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The file that a replacement must change: a symbolic link is followed, so
// the link stays a link.
std::string ReplacementTarget(const std::string& target_name) {
  std::error_code ec;
  if (std::filesystem::is_symlink(target_name, ec)) {
    const auto real = std::filesystem::canonical(target_name, ec);
    if (!ec) return real.string();
  }
  return target_name;
}

}  // namespace

bool IsReplacementTempName(std::string_view file_name) {
  constexpr std::string_view kMark = ".zkv-";
  constexpr std::size_t kRandom = 6;
  // "." + at least one character of the target's name + ".zkv-" + six random characters.
  if (file_name.size() < 1 + 1 + kMark.size() + kRandom || file_name[0] != '.') return false;
  const std::size_t mark = file_name.size() - kRandom - kMark.size();
  if (file_name.substr(mark, kMark.size()) != kMark) return false;
  const std::string_view random = file_name.substr(file_name.size() - kRandom);
  return std::all_of(random.begin(), random.end(), IsLetterOrDigit);
}

// Deletes temporary files of earlier replacements in one folder and returns how many went. Errors
// are not thrown: a folder that cannot be listed gives 0, and a file that cannot be removed is not
// counted.
int RemoveLeftoverReplacementFiles(const std::string& folder,
                                   std::optional<std::filesystem::file_time_type> written_before) {
  namespace fs = std::filesystem;
  // The names are collected first, so that the folder is not changed while it is being walked.
  std::vector<fs::path> leftovers;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder.empty() ? "." : folder, ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (IsReplacementTempName(it->path().filename().string())) leftovers.push_back(it->path());
  }
  int removed = 0;
  for (const fs::path& path : leftovers) {
    // symlink_status does not follow links, so a link or folder with a matching name is left
    // alone.
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) continue;
    // With a time limit, a file written at or after it is kept, as it may belong to a replacement
    // still under way. A file whose time cannot be read is kept too. The time is read before ec is
    // tested, because a failed read returns the smallest time, which would pass as old.
    if (written_before && !(fs::last_write_time(path, ec) < *written_before && !ec)) continue;
    if (fs::remove(path, ec)) ++removed;
  }
  return removed;
}

// Opens the temporary file and settles the mode the target will have. The temporary file lies in
// the folder of the target because rename cannot cross file systems.
AtomicFile::AtomicFile(std::string target_name) {
  if (testing::MemoryFolder* memory = testing::MemoryFolderHolding(target_name)) {
    target_ = std::move(target_name);
    in_memory_ = true;
    temp_ = FolderPart(target_) + "." + FileNamePart(target_) + ".zkv-memory";
    memory->Put(temp_, {});
    file_ = FileDescriptor(*memory, *memory->Find(temp_), target_);
    return;
  }
  target_ = ReplacementTarget(target_name);
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) {
    // A rename needs permission on the folder, not on the file, so a read-only target would be
    // replaced without complaint. This test makes it fail as a direct write would.
    if (IsFolder(st.st_mode) || NoOneMayWrite(st.st_mode) || ::access(target_.c_str(), W_OK) != 0) {
      throw IoError(kIoAccessDenied, target_);
    }
    // Keeps the permission bits of the existing file, which would otherwise be lost with the old
    // file.
    mode_ = st.st_mode & 07777;
  } else {
    // The umask can be read only by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives a new file the mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0666 & ~mask;
  }
  CheckFolderTakesFiles(target_);
  const std::filesystem::path target_path(target_);
  // A bare name such as "a.dat" has no parent path and gets ".", which makes the pattern
  // "./.a.dat.zkv-XXXXXX".
  const std::string dir = target_path.has_parent_path() ? target_path.parent_path().string() : ".";
  std::string pattern = dir + "/." + target_path.filename().string() + ".zkv-XXXXXX";
  // mkstemp replaces the six X in place, so pattern holds the real name afterwards. It creates the
  // file with mode 0600, which is why fchmod follows.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) ThrowIoFromErrno(errno, target_);
  file_ = FileDescriptor(fd, target_);
  temp_ = pattern;
  ::fchmod(fd, static_cast<mode_t>(mode_));
}

AtomicFile::~AtomicFile() {
  file_ = FileDescriptor(-1, target_);  // closed first: Windows deletes no open file
  // Commit clears temp_ after the rename, so an empty name means there is nothing to remove.
  if (temp_.empty()) return;
  if (in_memory_) {
    if (testing::MemoryFolder* memory = testing::MemoryFolderHolding(temp_)) memory->Remove(temp_);
  } else {
    ::unlink(temp_.c_str());
  }
}

void AtomicFile::Write(std::span<const std::uint8_t> bytes) {
  InjectedWrite(target_, bytes.size(), [&](std::size_t fits) { file_.Write(bytes.data(), fits); });
  if (in_memory_) return;
  // Large files are handed to the disk while they are written, so that the
  // fdatasync of Commit only waits for the last few megabytes. A hint only:
  // durability still comes from Commit.
  written_ += static_cast<std::int64_t>(bytes.size());
  // Counted from the last start, not per call. ReplaceFile writes blocks of 64 KiB, so a step of 4
  // MiB is reached after 64 full blocks.
  if (written_ - started_writeback_ >= kWritebackStep) {
    ::sync_file_range(file_.get(), started_writeback_, written_ - started_writeback_,
                      SYNC_FILE_RANGE_WRITE);
    started_writeback_ = written_;
  }
}

void NoContentCheck(const std::string&) {}

// Returns the previous observer so that the caller can put it back.
ReplacementObserver* SetReplacementObserver(ReplacementObserver* observer) {
  ReplacementObserver* previous = g_observer;
  g_observer = observer;
  return previous;
}

void SetReplacementGate(ReplacementGate gate) { g_gate = std::move(gate); }

// Without a gate this does nothing. Commit calls it before the rename, so a gate that throws keeps
// the target unchanged.
void PassReplacementGate(const std::string& target) {
  if (g_gate) g_gate(target);
}

// The order is the guarantee: sync, close, check, gate, observer, rename. An exception from any
// step up to the rename leaves the old target in place.
void AtomicFile::Commit(const ReplacementCheck& check) {
  CountCall(CountedCall::kSync, target_);
  if (!in_memory_) {
    // The data must reach the disk before the rename. Otherwise a crash could leave the target's
    // name on a file whose content was never written.
    if (::fdatasync(file_.get()) != 0) ThrowIoFromErrno(errno, target_);
  }
  file_.Close();
  // The check gets the name of the temporary file, so it sees exactly the bytes that are about to
  // become the target.
  check(temp_);
  PassReplacementGate(target_);
  // The observer's own replacements (its store) are not observed again.
  ReplacementObserver* const observer = g_observer;
  if (observer != nullptr) {
    g_observer = nullptr;
    try {
      // The observer sees the old target and the new content side by side. It can stop the
      // replacement by throwing, and is registered again before the exception goes on.
      observer->BeforeReplace(target_, temp_);
    } catch (...) {
      g_observer = observer;
      throw;
    }
    g_observer = observer;
  }
  CountCall(CountedCall::kRename, target_);
  if (in_memory_) {
    testing::MemoryFolder* memory = testing::MemoryFolderHolding(temp_);
    std::vector<std::uint8_t>* file = memory ? memory->Find(temp_) : nullptr;
    if (!file) throw IoError(kIoFileNotFound, temp_);
    // The content is put under the target's name before the temporary entry is removed, so it
    // exists under one of the two names throughout.
    memory->Put(target_, *file);
    memory->Remove(temp_);
  } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    ThrowIoFromErrno(errno, target_);
  }
  // From here on the destructor has nothing to delete, whatever AfterReplace does.
  temp_.clear();
  if (observer != nullptr) {
    g_observer = nullptr;
    observer->AfterReplace(target_);
    g_observer = observer;
  }
}

// Copies source over target through an AtomicFile, so a read or write that fails half way leaves
// the target as it was.
void ReplaceFile(const std::string& source_name, const std::string& target_name,
                 const ReplacementCheck& check) {
  // Only the target is written, so the source may be read-only.
  const FileDescriptor source = OpenForReading(source_name);
  // Created after the source is open, so a missing source fails before any temporary file exists.
  AtomicFile target(target_name);
  std::vector<std::uint8_t> block(64 * 1024);
  std::int64_t pos = 0;
  for (;;) {
    // A read may return less than a full block; the position moves by what was read, and 0 marks
    // the end. An empty source gives an empty target.
    const std::size_t n = source.ReadAt(pos, block.data(), block.size());
    if (n == 0) break;
    target.Write(std::span<const std::uint8_t>(block.data(), n));
    pos += static_cast<std::int64_t>(n);
  }
  target.Commit(check);
}

}  // namespace zkv
