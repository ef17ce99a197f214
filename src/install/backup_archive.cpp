#include "install/backup_archive.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>

#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/numbers.h"
#include "install/safe_path.h"
#include "install/stream_file.h"

namespace zkv {

namespace {

using Block = std::array<std::uint8_t, kCopyBlockSize>;

void PutInt32(std::uint8_t* at, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::int32_t GetInt32(const std::uint8_t* at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

// Closes the progress window on every way out of an operation.
class FinishOnExit {
 public:
  explicit FinishOnExit(BackupProgress& progress) : progress_(progress) {}
  ~FinishOnExit() { progress_.Finish(); }
  FinishOnExit(const FinishOnExit&) = delete;
  FinishOnExit& operator=(const FinishOnExit&) = delete;

 private:
  BackupProgress& progress_;
};

std::vector<std::string> StorableNames(const std::vector<std::string>& names, Dialogs& dialogs) {
  std::vector<std::string> storable;
  std::string too_long;
  for (const std::string& name : names) {
    if (name.size() > kMaxArchiveName) {
      too_long += "\n" + name;
    } else {
      storable.push_back(name);
    }
  }
  if (!too_long.empty()) {
    dialogs.Message(
        "These files were left out of the backup because their names are longer than 63 "
        "characters:" +
        too_long);
  }
  return storable;
}

void WriteRecord(BackupProgress& progress, AtomicFile& archive, const std::string& name,
                 const std::string& source_folder, Block& block, std::int64_t& counter) {
  ReadOnlyFile source(ResolvePath(source_folder, name));
  const std::int64_t size = source.Size();
  if (size > INT32_MAX) throw RangeError();  // the record's size field is 32 bits wide

  std::array<std::uint8_t, kRecordHeadSize> head{};
  std::memcpy(head.data(), name.data(), name.size());
  PutInt32(head.data() + kArchiveNameSize, static_cast<std::int32_t>(size));
  archive.Write(head);
  counter += static_cast<std::int64_t>(kRecordHeadSize);
  progress.ShowFile(ArchiveNameLine(name, size));

  // Exactly the announced size is copied, so that a file that changes while
  // it is read can never give a record whose data disagree with its head.
  std::int64_t left = size;
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
    const std::size_t n = source.Read(std::span<std::uint8_t>(block.data(), want));
    if (n < want) throw IoError(kIoReadBeyondEnd, source.name());
    archive.Write(std::span<const std::uint8_t>(block.data(), n));
    left -= static_cast<std::int64_t>(n);
    counter += static_cast<std::int64_t>(n);
    progress.ShowBytes(counter);
  }
}

struct RecordHead {
  std::string name;
  std::int32_t size = 0;
};

RecordHead ReadRecordHead(ReadOnlyFile& archive, std::int32_t index, std::int32_t count) {
  std::array<std::uint8_t, kRecordHeadSize> head{};
  if (archive.Read(head) < head.size()) {
    throw ArchiveError("The archive " + archive.name() + " ends inside the head of record " +
                       std::to_string(index + 1) + " of " + std::to_string(count) +
                       ". The restore stopped there.");
  }
  RecordHead record;
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(head.data(), 0, kArchiveNameSize));
  const std::size_t length = end ? static_cast<std::size_t>(end - head.data()) : kArchiveNameSize;
  record.name.assign(reinterpret_cast<const char*>(head.data()), length);
  record.size = GetInt32(head.data() + kArchiveNameSize);
  return record;
}

void RestoreRecord(BackupProgress& progress, ReadOnlyFile& archive, std::int64_t& position,
                   const RecordHead& record, const std::string& target_folder, Block& block,
                   std::int64_t& counter) {
  if (record.size < 0) {
    throw ArchiveError("The archive " + archive.name() + " gives the file \"" + record.name +
                       "\" a negative size. The restore stopped there.");
  }
  const std::optional<std::string> path = PathInsideFolder(target_folder, record.name);
  if (!path) {
    throw ArchiveError("The archive " + archive.name() + " holds the file name \"" + record.name +
                       "\", which would lie outside the folder " + target_folder +
                       ". Nothing of it was written and the restore stopped there.");
  }
  const std::int64_t available = archive.Size() - position;
  auto cut_short = [&](std::int64_t there) {
    return ArchiveError("The archive " + archive.name() + " ends inside the file \"" + record.name +
                        "\" (" + std::to_string(record.size) + " bytes announced, " +
                        std::to_string(there) +
                        " there). That file was not written and the restore stopped there.");
  };
  if (available < record.size) throw cut_short(available);

  const std::string folder = FolderPart(*path);
  if (!folder.empty() && !DirectoryExists(folder)) ForceDirectories(folder);
  AtomicFile out(*path);
  progress.ShowFile(ArchiveNameLine(record.name, record.size));

  std::int64_t left = record.size;
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
    const std::size_t n = archive.Read(std::span<std::uint8_t>(block.data(), want));
    if (n < want) throw cut_short(record.size - left + static_cast<std::int64_t>(n));
    out.Write(std::span<const std::uint8_t>(block.data(), n));
    left -= static_cast<std::int64_t>(n);
    position += static_cast<std::int64_t>(n);
    counter += static_cast<std::int64_t>(n);
    progress.ShowBytes(counter);
  }
  out.Commit(NoContentCheck);
}

}  // namespace

std::string ArchiveNameLine(const std::string& name, std::int64_t size) {
  return LowerAscii(name) + ", " + std::to_string(size) + " bytes";
}

void WriteBackupArchive(BackupProgress& progress, const std::vector<std::string>& names,
                        const std::string& archive_path, const std::string& source_folder,
                        bool show, const std::string& caption, Dialogs& dialogs) {
  FinishOnExit finish(progress);
  progress.Begin(caption, show);
  const std::vector<std::string> storable = StorableNames(names, dialogs);
  const auto count = static_cast<std::int64_t>(storable.size());
  CheckRange(count - 1, 0, kMaxArchiveRecords - 1);
  progress.SetMaximum(static_cast<std::int32_t>(count - 1));
  progress.SetPosition(0);

  AtomicFile archive(archive_path);
  std::array<std::uint8_t, 8> start{};
  PutInt32(start.data(), kBackupMark);
  PutInt32(start.data() + 4, static_cast<std::int32_t>(count));
  archive.Write(start);
  std::int64_t counter = 8;

  Block block;
  for (std::int32_t i = 0; i < count; ++i) {
    progress.SetPosition(i);
    WriteRecord(progress, archive, storable[static_cast<std::size_t>(i)], source_folder, block,
                counter);
  }
  archive.Commit(NoContentCheck);
}

RestoreResult RestoreBackupArchive(BackupProgress& progress, const std::string& archive_path,
                                   const std::string& target_folder, bool show,
                                   const std::string& caption, Dialogs& dialogs) {
  FinishOnExit finish(progress);
  progress.Begin(caption, show);
  ReadOnlyFile archive(archive_path);
  std::array<std::uint8_t, 8> start{};
  if (archive.Read(start) < start.size() || GetInt32(start.data()) != kBackupMark) {
    dialogs.Message("Wrong format or version!");
    return RestoreResult::kRejected;
  }
  const std::int32_t count = GetInt32(start.data() + 4);
  CheckRange(count, 0, kMaxArchiveRecords);
  progress.SetMaximum(count);
  progress.SetPosition(0);

  std::int64_t position = 8;
  std::int64_t counter = 0;
  Block block;
  for (std::int32_t i = 0; i < count; ++i) {
    progress.SetPosition(i);
    const RecordHead record = ReadRecordHead(archive, i, count);
    position += static_cast<std::int64_t>(kRecordHeadSize);
    RestoreRecord(progress, archive, position, record, target_folder, block, counter);
  }
  return RestoreResult::kRestored;
}

}  // namespace zkv
