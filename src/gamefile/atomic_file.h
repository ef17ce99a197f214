// Whole-file replacement: the one way a file of the game is replaced.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gamefile/file_descriptor.h"

namespace zkv {

// Every whole-file replacement goes through AtomicFile (ReplaceFile is a copy
// into one): the new bytes go to a sibling temporary file that is renamed over
// the target, keeping its permissions, so no failure at any point leaves the
// target truncated or half-written. A read-only target fails with code 5 and
// is left alone. The folder of the target must exist.
//
// Before the rename the new bytes are checked: Commit takes the check for the
// kind of file being written, and the check reads the complete temporary file
// by its path, with the same loader that will read the target later. A check
// that raises refuses the replacement and leaves the target as it was. Then
// the replacement observer (if one is set) sees the target and the new file,
// and may refuse too. Only then is the temporary file renamed.

// Reads the complete new file by its path and raises an Error to refuse it.
using ReplacementCheck = std::function<void(const std::string& new_file)>;

// The check of files that no loader of the program reads back (settings
// files, menu entries, the backup archive's own records are checked where
// they are written). Naming it keeps the choice visible at the call.
void NoContentCheck(const std::string& new_file);

// Sees every replacement after its check passed and before the rename; used
// to keep what a later undo needs. BeforeReplace may raise to refuse the
// replacement; AfterReplace runs once the new file is in place (it must not
// raise). Replacements made by the observer itself are not observed.
class ReplacementObserver {
 public:
  virtual ~ReplacementObserver() = default;
  virtual void BeforeReplace(const std::string& target, const std::string& new_file) = 0;
  virtual void AfterReplace(const std::string& target) = 0;
};

// Sets the observer of every later replacement (nullptr: none). Returns the
// previous one.
ReplacementObserver* SetReplacementObserver(ReplacementObserver* observer);

// Sees every replacement (the observer's own too) after its check and
// before the observer, and every deletion the history is told of
// (PassReplacementGate): the folder transaction takes the folder's lock
// there when it has not taken it yet. It may raise to refuse the change.
using ReplacementGate = std::function<void(const std::string& target)>;
void SetReplacementGate(ReplacementGate gate);
void PassReplacementGate(const std::string& target);

// Replaces target by a copy of source; the source is only read (it may be
// read-only).
void ReplaceFile(const std::string& source_name, const std::string& target_name,
                 const ReplacementCheck& check);

// A file written in one go that replaces its target only on Commit(); until
// then (and if the writer fails or is abandoned) the target keeps its old
// contents.
class AtomicFile {
 public:
  explicit AtomicFile(std::string target_name);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  // The new file's descriptor, for copies the kernel makes straight into it
  // (install/stream_file.h); such bytes follow those written before.
  int descriptor() const { return file_.get(); }
  // Makes the new bytes durable, checks them, lets the observer see them and
  // renames them over the target. On any failure the target is unchanged.
  void Commit(const ReplacementCheck& check);
  const std::string& target() const { return target_; }

 private:
  std::string target_;
  std::string temp_;
  FileDescriptor file_{-1, target_};  // the new file, named by the target
  unsigned mode_ = 0644;
  std::int64_t written_ = 0;
  std::int64_t started_writeback_ = 0;
  bool in_memory_ = false;  // the target lies in a testing::MemoryFolder
};

// Whether a file name (without its folder) is that of the temporary file of a
// replacement: "." + the target's name + ".zkv-" + six letters or digits.
bool IsReplacementTempName(std::string_view file_name);
// Deletes the temporary files of replacements that an earlier run left in
// the folder when it was ended in the middle of one. Only regular files whose
// name matches exactly go, and with `written_before` only those last written
// before then (the others may belong to a writer that is still at work);
// returns how many were deleted.
int RemoveLeftoverReplacementFiles(
    const std::string& folder,
    std::optional<std::filesystem::file_time_type> written_before = std::nullopt);

}  // namespace zkv
