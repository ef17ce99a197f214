/*
 * Packs a list of files into one archive and unpacks it again, each in a single forward pass. A
 * backup filters the names, writes the head, then appends records to an AtomicFile that becomes
 * the archive at Commit; when a file fails, control leaves through KeepWhatIsWhole. A restore lets
 * ArchiveReader::Next check one record after another and passes each to RestoreRecord, which
 * commits its file before the next head is read. The reader keeps its place in next_at_ and
 * next_index_, and both directions move a running byte counter for the progress bar.
 */
#include "install/backup_archive.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "gamefile/atomic_file.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/numbers.h"
#include "install/safe_path.h"

namespace zkv {

namespace {

// Lowest byte first, whatever the machine's own byte order: 17100 (0x42CC) becomes CC 42 00 00.
void PutInt32(std::uint8_t* at, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Inverse of PutInt32. FF FF FF FF comes back as -1, so callers must expect negative counts and
// sizes from a damaged archive.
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
  // A copy would call Finish a second time on the same window.
  FinishOnExit(const FinishOnExit&) = delete;
  FinishOnExit& operator=(const FinishOnExit&) = delete;

 private:
  BackupProgress& progress_;
};

std::vector<std::string> StorableNames(const std::vector<std::string>& names, Dialogs& dialogs) {
  std::vector<std::string> storable;
  std::string too_long;
  for (const std::string& name : names) {
    // A name of 64 characters would fill the field and leave no room for the ending 0 byte.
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

// What the byte count of a backup reaches: the archive's size, as far as the
// files' sizes are known before they are read.
std::int64_t ArchiveSizeOf(const std::vector<std::string>& names,
                           const std::string& source_folder) {
  std::int64_t total = static_cast<std::int64_t>(kArchiveHeadSize);
  for (const std::string& name : names) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(ResolvePath(source_folder, name), ec);
    // A file whose size cannot be read counts as 0 data bytes and raises nothing here; WriteRecord
    // meets the trouble when it opens the file.
    total +=
        static_cast<std::int64_t>(kRecordHeadSize) + (ec ? 0 : static_cast<std::int64_t>(size));
  }
  return total;
}

// Appends one record; `counter` is the archive's length and follows every step.
void WriteRecord(BackupProgress& progress, AtomicFile& archive, const std::string& name,
                 const std::string& source_folder, std::int64_t& counter) {
  const ReadOnlyFile source(ResolvePath(source_folder, name));
  const std::int64_t size = source.Size();
  if (size > INT32_MAX) throw RangeError();  // the record's size field is 32 bits wide

  std::array<std::uint8_t, kRecordHeadSize> head{};
  // The zero-filled head supplies the ending 0 and the padding. The copy relies on StorableNames
  // having dropped names over 63 bytes.
  std::memcpy(head.data(), name.data(), name.size());
  PutInt32(head.data() + kArchiveNameSize, static_cast<std::int32_t>(size));
  archive.Write(head);
  counter += static_cast<std::int64_t>(kRecordHeadSize);
  progress.ShowFile(ArchiveNameLine(name, size));

  // Exactly the announced size is copied, so that a file that changes while
  // it is read can never give a record whose data disagree with its head.
  const std::int64_t start = counter;
  CopyInto(archive, source, 0, size, [&](std::int64_t copied) {
    counter = start + copied;
    progress.ShowBytes(counter);
  });
}

// A backup stopped at storable[failed]. Keeps a previous complete archive, or
// else makes the records before the failure (the first `whole` bytes of the
// new archive) the archive; raises BackupIncomplete with what became of it.
[[noreturn]] void KeepWhatIsWhole(AtomicFile& archive, const std::string& archive_path,
                                  std::int64_t whole, std::int32_t failed, std::int32_t count,
                                  const std::string& name, const Error& error) {
  const std::string archive_name = FileNamePart(archive_path);
  const std::string what =
      "The backup is incomplete: " + name + " could not be backed up (" + FirstLine(error) + "). ";
  // Without Commit the earlier archive is still in place, so it can be examined here, and throwing
  // leaves it there.
  if (ArchiveIsComplete(archive_path)) {
    throw BackupIncomplete(what + "The previous complete " + archive_name + " was kept.");
  }
  // The 0-based index of the failing file is also the number of whole records before it.
  if (failed == 0) throw BackupIncomplete(what + "No " + archive_name + " was written.");
  try {
    // Cuts off the half-written record. The head still announces the full count, so Next raises
    // ArchiveError after the last whole record and ArchiveIsComplete returns false, which lets a
    // later backup replace this archive.
    CutBack(archive, whole);
    archive.Commit(NoContentCheck);
  } catch (const Error& e) {
    throw BackupIncomplete(what + "No " + archive_name + " could be written (" + FirstLine(e) +
                           ").");
  }
  throw BackupIncomplete(what + archive_name + " holds only the files before it (" +
                         std::to_string(failed) + " of " + std::to_string(count) +
                         "); a restore puts back only those.");
}

void RestoreRecord(BackupProgress& progress, const ArchiveReader& reader,
                   const ArchiveRecord& record, const std::string& target_folder,
                   std::int64_t& counter) {
  // The name comes from the archive and could lead out of the folder, so it is checked before any
  // folder or file is created.
  const std::optional<std::string> path = PathInsideFolder(target_folder, record.name);
  if (!path) {
    throw ArchiveError("The archive " + reader.name() + " holds the file name \"" + record.name +
                       "\", which would lie outside the folder " + target_folder +
                       ". Nothing of it was written and the restore stopped there.");
  }
  const std::string folder = FolderPart(*path);
  if (!folder.empty() && !DirectoryExists(folder)) ForceDirectories(folder);
  AtomicFile out(*path);
  progress.ShowFile(ArchiveNameLine(record.name, record.size));
  const std::int64_t start = counter;
  reader.CopyData(record, out, [&](std::int64_t copied) {
    counter = start + copied;
    progress.ShowBytes(counter);
  });
  // An exception from CopyData skips this line, so a file cut short does not replace the existing
  // one.
  out.Commit(NoContentCheck);
}

}  // namespace

std::string GroupedCount(std::int64_t count) {
  const std::string digits = std::to_string(count < 0 ? -count : count);
  std::string grouped = count < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: "1234567" gets one at i = 1 (6
    // left) and i = 4 (3 left). Without i > 0, "123" would begin with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string ArchiveNameLine(const std::string& name, std::int64_t size) {
  // The name as this system writes paths; the record keeps its "\".
  std::string shown = LowerAscii(name);
  constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
  std::replace(shown.begin(), shown.end(), '\\', kSeparator);
  return shown + ", " + GroupedCount(size) + " bytes";
}

ArchiveReader::ArchiveReader(const std::string& archive_path) : file_(archive_path) {
  size_ = file_.Size();
  std::array<std::uint8_t, kArchiveHeadSize> start{};
  // Fewer than 8 bytes fail the length test before the mark is looked at; count_ then stays 0.
  marked_ = file_.ReadAt(0, start) == start.size() && GetInt32(start.data()) == kBackupMark;
  if (marked_) count_ = GetInt32(start.data() + 4);
}

std::int64_t ArchiveReader::DataBytes() const {
  // An archive of 1000 bytes with N = 3 gives 1000 - 8 - 3 * 68 = 788. A damaged N may be negative
  // or announce more heads than fit, hence both limits at 0.
  const std::int64_t heads =
      static_cast<std::int64_t>(kArchiveHeadSize) +
      static_cast<std::int64_t>(kRecordHeadSize) * std::max<std::int64_t>(count_, 0);
  return std::max<std::int64_t>(size_ - heads, 0);
}

// Checks the head at next_at_ against the archive's size and moves on only after that, so a call
// that throws leaves the position where it was. The data are not read here; the record just tells
// where they lie.
std::optional<ArchiveRecord> ArchiveReader::Next() {
  if (!marked_ || next_index_ >= count_) return std::nullopt;
  std::array<std::uint8_t, kRecordHeadSize> head{};
  const std::size_t got = file_.ReadAt(next_at_, head);
  // No byte at all means the archive ends exactly between two records, as KeepWhatIsWhole leaves
  // it; a few bytes mean a cut within the head.
  if (got == 0) {
    throw ArchiveError("The archive " + name() + " holds only " + std::to_string(next_index_) +
                       " of its " + std::to_string(count_) +
                       " files (a backup that stopped early leaves such an archive).");
  }
  if (got < head.size()) {
    throw ArchiveError("The archive " + name() + " ends inside the head of record " +
                       std::to_string(next_index_ + 1) + " of " + std::to_string(count_) + ".");
  }
  ArchiveRecord record;
  record.index = next_index_;
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(head.data(), 0, kArchiveNameSize));
  // Without a 0 byte the name is the whole field of 64 characters and does not run on into the
  // size.
  const std::size_t length = end ? static_cast<std::size_t>(end - head.data()) : kArchiveNameSize;
  record.name.assign(reinterpret_cast<const char*>(head.data()), length);
  record.size = GetInt32(head.data() + kArchiveNameSize);
  record.data_at = next_at_ + static_cast<std::int64_t>(kRecordHeadSize);
  if (record.size < 0) {
    throw ArchiveError("The archive " + name() + " gives the file \"" + record.name +
                       "\" a negative size.");
  }
  const std::int64_t there = size_ - record.data_at;
  if (there < record.size) {
    throw ArchiveError("The archive " + name() + " ends inside the file \"" + record.name + "\" (" +
                       std::to_string(record.size) + " bytes announced, " + std::to_string(there) +
                       " there).");
  }
  // A first record of 100 bytes has its head at 8 and its data at 76, so the next head is at 176.
  next_at_ = record.data_at + record.size;
  ++next_index_;
  return record;
}

std::size_t ArchiveReader::ReadData(const ArchiveRecord& record, std::int64_t offset,
                                    std::span<std::uint8_t> buffer) const {
  // An offset equal to the size is allowed and leaves nothing to read. Cutting the buffer to what
  // is left keeps a large one from taking in the next record's head.
  if (offset < 0 || offset > record.size) throw RangeError();
  const auto left = static_cast<std::size_t>(record.size - offset);
  return file_.ReadAt(record.data_at + offset, buffer.first(std::min(buffer.size(), left)));
}

void ArchiveReader::CopyData(const ArchiveRecord& record, AtomicFile& to,
                             const std::function<void(std::int64_t)>& copied) const {
  CopyInto(to, file_, record.data_at, record.size, copied);
}

bool ArchiveIsComplete(const std::string& archive_path) {
  if (!FileExists(archive_path)) return false;
  try {
    ArchiveReader reader(archive_path);
    if (!reader.HasArchiveMark() || reader.RecordCount() < 1 ||
        reader.RecordCount() > kMaxArchiveRecords) {
      return false;
    }
    std::int64_t end = static_cast<std::int64_t>(kArchiveHeadSize);
    while (const std::optional<ArchiveRecord> record = reader.Next()) {
      end = record->data_at + record->size;
    }
    // A record cut short has already ended in the catch below; this finds the opposite, bytes
    // after the last record.
    return end == FileSize(archive_path);
  } catch (const Error&) {
    return false;
  }
}

void WriteBackupArchive(BackupProgress& progress, const std::vector<std::string>& names,
                        const std::string& archive_path, const std::string& source_folder,
                        bool show, const std::string& caption, Dialogs& dialogs) {
  // Stands before Begin so that the window also closes when the range check or the opening of the
  // archive throws.
  FinishOnExit finish(progress);
  progress.Begin(caption, show);
  const std::vector<std::string> storable = StorableNames(names, dialogs);
  // Checked before the AtomicFile exists: a list that is empty, or became so when the long names
  // went, raises RangeError with nothing written.
  const auto count = static_cast<std::int32_t>(
      CheckRange(static_cast<std::int64_t>(storable.size()), 1, kMaxArchiveRecords));
  progress.SetTotal(ArchiveSizeOf(storable, source_folder));

  AtomicFile archive(archive_path);
  std::array<std::uint8_t, kArchiveHeadSize> start{};
  PutInt32(start.data(), kBackupMark);
  PutInt32(start.data() + 4, count);
  archive.Write(start);
  std::int64_t counter = static_cast<std::int64_t>(kArchiveHeadSize);

  for (std::int32_t i = 0; i < count; ++i) {
    const std::string& name = storable[static_cast<std::size_t>(i)];
    // WriteRecord moves counter while it writes, so the end of the last whole record is noted
    // first.
    const std::int64_t whole = counter;
    try {
      WriteRecord(progress, archive, name, source_folder, counter);
    } catch (const Error& e) {
      KeepWhatIsWhole(archive, archive_path, whole, i, count, name, e);
    }
  }
  archive.Commit(NoContentCheck);
}

RestoreResult RestoreBackupArchive(BackupProgress& progress, const std::string& archive_path,
                                   const std::string& target_folder, bool show,
                                   const std::string& caption, Dialogs& dialogs,
                                   const std::function<void(const std::string& name)>& restored) {
  FinishOnExit finish(progress);
  progress.Begin(caption, show);
  ArchiveReader reader(archive_path);
  if (!reader.HasArchiveMark()) {
    dialogs.Message("Wrong format or version!");
    return RestoreResult::kRejected;
  }
  // A negative N must be caught here, because Next would return nothing for it and the restore
  // would pass as done.
  CheckRange(reader.RecordCount(), 0, kMaxArchiveRecords);
  progress.SetTotal(reader.DataBytes());

  // Counts data bytes without the heads, to match DataBytes; the counter of a backup includes
  // them.
  std::int64_t counter = 0;
  for (;;) {
    std::optional<ArchiveRecord> record;
    try {
      // Only this call is wrapped: an ArchiveError from RestoreRecord already says where the
      // restore stopped.
      record = reader.Next();
    } catch (const ArchiveError& e) {
      throw ArchiveError(std::string(e.what()) +
                         " The restore stopped there; the files before it were restored.");
    }
    if (!record) break;
    RestoreRecord(progress, reader, *record, target_folder, counter);
    if (restored) restored(record->name);
  }
  return RestoreResult::kRestored;
}

void ArchiveReader::ExtractData(const ArchiveRecord& record, const std::string& file) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::vector<std::uint8_t> block(1 << 20);
  for (std::int64_t at = 0; at < record.size;) {
    const std::size_t got = ReadData(record, at, block);
    // If the archive shrank after Next checked it, `at` would stop advancing and the loop would
    // not end.
    if (got == 0) throw IoError(kIoReadBeyondEnd, name());
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(got));
    at += static_cast<std::int64_t>(got);
  }
  out.close();
  // Buffered bytes may fail only on close, and the stream keeps earlier errors, so one test here
  // covers the writes too.
  if (!out) throw IoError(kIoDiskFull, file);
}

}  // namespace zkv
