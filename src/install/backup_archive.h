// The backup archive (backup.dat, and the installer's packs): the int32 mark
// 17100 and the int32 record count N, then N records of a 64-byte name
// (relative, "\" between folder and name, 0-ended and 0-filled, at most 63
// characters), the int32 data size S and the S bytes of the file. All
// integers little-endian; no index, no checksum: records are read in order.
//
// Both directions stream every byte through one buffer of 4097 bytes, so a
// data.tre of hundreds of megabytes takes no more memory than a small file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "gamefile/errors.h"

namespace zkv {

inline constexpr std::int32_t kBackupMark = 17100;
inline constexpr std::size_t kArchiveNameSize = 64;
inline constexpr std::size_t kRecordHeadSize = 68;
inline constexpr std::size_t kMaxArchiveName = 63;
inline constexpr std::int32_t kMaxArchiveRecords = 65535;

// What the progress window TFormBackup shows during one operation.
class BackupProgress {
 public:
  virtual ~BackupProgress() = default;
  // The operation's caption; `show` makes the window visible.
  virtual void Begin(const std::string& caption, bool show) = 0;
  // The bar's range 0 .. maximum and its position (the 0-based file index).
  virtual void SetMaximum(std::int32_t maximum) = 0;
  virtual void SetPosition(std::int32_t index) = 0;
  // The current file: its name lower-cased, ", ", its size and " bytes".
  // The window repaints at once.
  virtual void ShowFile(const std::string& name_line) = 0;
  // The running byte count after each block; the window repaints at its own
  // pace, not at every block.
  virtual void ShowBytes(std::int64_t count) = 0;
  // The end of the operation, also after a failure: the window closes.
  virtual void Finish() noexcept = 0;
};

// A damaged or hostile archive: a record cut short or a name that would be
// written outside the target folder.
class ArchiveError : public Error {
 public:
  using Error::Error;
};

// The name line of a file: "ships\kestrel.iff, 1234 bytes".
std::string ArchiveNameLine(const std::string& name, std::int64_t size);

// Writes the archive of the files in `names` (relative to source_folder,
// "\" between folder and name). The archive replaces archive_path only when
// it is complete. A name longer than 63 characters cannot be stored: such
// files are named in one message and left out. An empty list raises
// RangeError; a missing or unreadable file stops with its IoError.
void WriteBackupArchive(BackupProgress& progress, const std::vector<std::string>& names,
                        const std::string& archive_path, const std::string& source_folder,
                        bool show, const std::string& caption, Dialogs& dialogs);

enum class RestoreResult {
  kRestored,  // every record was written
  kRejected,  // no archive of this format: "Wrong format or version!", nothing written
};

// Unpacks every record to target_folder + name, creating missing folders.
// Each file is replaced atomically once all its bytes were read. Stops with
// RangeError for more than 65535 records, with ArchiveError for a record cut
// short or a name outside target_folder (nothing of that record is written),
// and with IoError for a failing file.
RestoreResult RestoreBackupArchive(BackupProgress& progress, const std::string& archive_path,
                                   const std::string& target_folder, bool show,
                                   const std::string& caption, Dialogs& dialogs);

}  // namespace zkv
