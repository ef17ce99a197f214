// The backup archive (backup.dat, and the installer's packs): the int32 mark
// 17100 and the int32 record count N, then N records of a 64-byte name
// (relative, "\" between folder and name, 0-ended and 0-filled, at most 63
// characters), the int32 data size S and the S bytes of the file. All
// integers little-endian; no index, no checksum: records are read in order.
//
// Files are copied into and out of the archive by the kernel where it can, or
// in blocks of a megabyte (install/stream_file.h): a data.tre of hundreds of
// megabytes takes no more memory than a small file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"
#include "install/stream_file.h"
#include "session/dialogs.h"

namespace zkv {

inline constexpr std::int32_t kBackupMark = 17100;
inline constexpr std::size_t kArchiveHeadSize = 8;
inline constexpr std::size_t kArchiveNameSize = 64;
inline constexpr std::size_t kRecordHeadSize = 68;
inline constexpr std::size_t kMaxArchiveName = 63;
inline constexpr std::int32_t kMaxArchiveRecords = 65535;

// What the progress window TFormBackup shows during one operation. The bar
// follows the bytes, not the files.
class BackupProgress {
 public:
  virtual ~BackupProgress() = default;
  // The operation's caption; `show` makes the window visible.
  virtual void Begin(const std::string& caption, bool show) = 0;
  // The number of bytes the operation will count in all (the bar's length).
  virtual void SetTotal(std::int64_t bytes) = 0;
  // The current file: its name lower-cased, ", ", its size and " bytes"
  // (ArchiveNameLine).
  virtual void ShowFile(const std::string& name_line) = 0;
  // The running byte count, after each step of a copy.
  virtual void ShowBytes(std::int64_t count) = 0;
  // The end of the operation, also after a failure: the window closes.
  virtual void Finish() noexcept = 0;
};

// A backup or restore that shows nothing of its progress.
class SilentBackupProgress : public BackupProgress {
 public:
  void Begin(const std::string&, bool) override {}
  void SetTotal(std::int64_t) override {}
  void ShowFile(const std::string&) override {}
  void ShowBytes(std::int64_t) override {}
  void Finish() noexcept override {}
};

// A damaged or hostile archive: a record cut short or a name that would be
// written outside the target folder.
class ArchiveError : public Error {
 public:
  using Error::Error;
};

// A backup that stopped at a file; what() says which file failed and what
// became of backup.dat (the previous archive kept, or the records before the
// failure kept as a partial archive).
class BackupIncomplete : public Error {
 public:
  using Error::Error;
};

// The name line of a file as the progress window shows it: the name with the
// system's folder separator and the size in groups of three digits,
// "ships/kestrel.iff, 1,234 bytes" ("ships\kestrel.iff, ..." on Windows).
std::string ArchiveNameLine(const std::string& name, std::int64_t size);
// A byte count in groups of three digits: "1,234,567".
std::string GroupedCount(std::int64_t count);

// One record as its head describes it.
struct ArchiveRecord {
  std::int32_t index = 0;    // 0-based position in the archive
  std::string name;          // as stored: up to the first 0 byte of the 64
  std::int32_t size = 0;     // S
  std::int64_t data_at = 0;  // where its S bytes begin in the archive
};

// Reads an archive record by record and writes nothing: the restore and the
// tools that only look into an archive read the format here.
class ArchiveReader {
 public:
  // Opens the archive; IoError when it cannot be read.
  explicit ArchiveReader(const std::string& archive_path);

  // False when the archive is shorter than its head or has another mark.
  bool HasArchiveMark() const { return marked_; }
  // N as the head gives it (0 without the mark).
  std::int32_t RecordCount() const { return count_; }
  // The bytes of all records' data, as far as the archive's size tells.
  std::int64_t DataBytes() const;

  // The next record, nothing after the last one. A record whose head or data
  // the archive does not hold in full, or with a negative size, raises
  // ArchiveError: nothing after the last whole record is ever returned.
  std::optional<ArchiveRecord> Next();

  // Up to buffer.size() bytes of a record's data from `offset` within it.
  std::size_t ReadData(const ArchiveRecord& record, std::int64_t offset,
                       std::span<std::uint8_t> buffer) const;
  // Appends a record's data to `to`; `copied` as for CopyInto.
  void CopyData(const ArchiveRecord& record, AtomicFile& to,
                const std::function<void(std::int64_t)>& copied) const;
  // Writes a record's data as the whole of `file`, a scratch copy for
  // reading it as a file (never a game file: no check, no replacement).
  void ExtractData(const ArchiveRecord& record, const std::string& file) const;

  const std::string& name() const { return file_.name(); }

 private:
  ReadOnlyFile file_;
  std::int64_t size_ = 0;
  bool marked_ = false;
  std::int32_t count_ = 0;
  std::int32_t next_index_ = 0;
  std::int64_t next_at_ = static_cast<std::int64_t>(kArchiveHeadSize);
};

// True when archive_path is an archive whose N records are all there, with
// nothing after them.
bool ArchiveIsComplete(const std::string& archive_path);

// Writes the archive of the files in `names` (relative to source_folder,
// "\" between folder and name). A complete archive replaces archive_path. A
// name longer than 63 characters cannot be stored: such files are named in
// one message and left out. An empty list raises RangeError and writes
// nothing.
//
// A file that cannot be read or written into the archive stops the backup
// with BackupIncomplete. A previous complete archive at archive_path is then
// kept as it was; otherwise the records before the failure become
// archive_path, a partial archive that a restore reads up to its end.
void WriteBackupArchive(BackupProgress& progress, const std::vector<std::string>& names,
                        const std::string& archive_path, const std::string& source_folder,
                        bool show, const std::string& caption, Dialogs& dialogs);

enum class RestoreResult {
  kRestored,  // every record was written
  kRejected,  // no archive of this format: "Wrong format or version!", nothing written
};

// Unpacks every record to target_folder + name, creating missing folders.
// Each file is replaced atomically once all its bytes were read; `restored`
// (when given) hears of each one. Stops with RangeError for more than 65535
// records, with ArchiveError for a record cut short or a name outside
// target_folder (nothing of that record is written, the files before it stay
// restored), and with IoError for a failing file.
RestoreResult RestoreBackupArchive(
    BackupProgress& progress, const std::string& archive_path, const std::string& target_folder,
    bool show, const std::string& caption, Dialogs& dialogs,
    const std::function<void(const std::string& name)>& restored = nullptr);

}  // namespace zkv
