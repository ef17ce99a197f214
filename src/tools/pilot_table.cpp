/*
 * Finds pilot records by stepping through the table's items, and reads or replaces the values at a
 * record's offset. One walk reads the file for a single pilot, the other goes through bytes in
 * memory for all of them; both must step alike, or the offsets shown and those checked on saving
 * would differ. Captions come from misb.ini and are matched by position alone.
 */
#include "tools/pilot_table.h"

#include "gamefile/byte_order.h"
#include "gamefile/checked_save.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/iff_reader.h"
#include "gamefile/settings_keys.h"

namespace zkv {

namespace {

// The table's layout: the file's FORM header, then the items one after the
// other from kFirstItem on, each stepped over by its 8-byte header and the low
// 16 bits of its big-endian length. The first record lies at kFirstRecord.
constexpr std::int64_t kFirstItem = 16;
// Just past the 8-byte header of the first item (16 + 8). Pilot 0 has this fixed place; the walk
// is only needed from pilot 1 on.
constexpr std::int32_t kFirstRecord = 24;
// The largest offset a 32-bit record offset can hold. The walks add in 64 bits and compare with it
// before narrowing.
constexpr std::int64_t kLargestOffset = 0x7FFFFFFF;

// The record must lie wholly inside the table, since subspan does not check; SavePilotValues tests
// that first.
std::span<const std::uint8_t> RecordBytes(std::span<const std::uint8_t> table,
                                          std::int32_t record) {
  return table.subspan(static_cast<std::size_t>(record), kPilotRecordSize);
}

}  // namespace

std::string PilotTablePath(const GameDir& game) { return game.Path(kPilotTableFile); }

std::string MisbPath(const GameDir& game) { return game.Path("misb.ini"); }

// Takes pilot + 1 steps. With item lengths 100 and 60, pilot 1 goes from 16 to 124 (16 + 8 + 100)
// and on to 192 (124 + 8 + 60). A length of 65540 counts as 4, its low 16 bits.
std::int32_t PilotRecordOffset(const std::string& table, std::int32_t pilot) {
  if (pilot <= 0) return kFirstRecord;
  std::int64_t at = kFirstItem;
  // The counter has 64 bits so that the loop also ends for the largest pilot number.
  for (std::int64_t step = 0; step <= pilot; ++step) {
    if (at > kLargestOffset - kIffChunkHeader) throw RangeError();
    const std::int32_t item = static_cast<std::int32_t>(at);
    at += kIffChunkHeader + IffLengthLowWordAt(table, item);
  }
  // The check in the loop covers only the start of a step; the last one can still end beyond the
  // limit.
  if (at > kLargestOffset) throw RangeError();
  return static_cast<std::int32_t>(at);
}

// Stops quietly where PilotRecordOffset would raise, so a short table gives a short list, or an
// empty one if not even pilot 0 fits.
std::vector<std::int32_t> PilotRecordOffsets(std::span<const std::uint8_t> table) {
  const auto size = static_cast<std::int64_t>(table.size());
  const auto fits = [size](std::int64_t record) { return record + kPilotRecordSize <= size; };
  std::vector<std::int32_t> records;
  if (!fits(kFirstRecord)) return records;
  records.push_back(kFirstRecord);
  // Pilot N >= 1 lies where the (N+1)-th step ends: the first step only leads
  // to the second.
  std::int64_t at = kFirstItem;
  for (int step = 1;; ++step) {
    // The whole item header must be there before its length is read. Each step advances by at
    // least the header, so the loop comes to an end.
    if (at + kIffChunkHeader > size || at > kLargestOffset) break;
    const auto item = static_cast<std::size_t>(at);
    at += kIffChunkHeader + LoadBe16(&table[item + kIffLengthLowWord]);
    if (step < 2) continue;
    if (!fits(at) || at > kLargestOffset) break;
    records.push_back(static_cast<std::int32_t>(at));
  }
  return records;
}

std::vector<PilotEntry> ListPilots(const GameDir& game) {
  const std::vector<std::int32_t> records = PilotRecordOffsets(ReadWholeFile(PilotTablePath(game)));
  std::vector<std::pair<std::string, std::string>> captions;
  if (FileExists(MisbPath(game)))
    captions = IniFile(MisbPath(game)).ReadSectionValues(settings::kPilotCaptions);
  std::vector<PilotEntry> pilots;
  for (std::size_t n = 0; n < records.size(); ++n) {
    PilotEntry entry;
    entry.number = static_cast<std::int32_t>(n);
    entry.record = records[n];
    // Pilot 1 takes the first caption and pilot 0 none. Pilots beyond the last caption keep an
    // empty one.
    if (n >= 1 && n <= captions.size()) {
      entry.caption = captions[n - 1].first + "=" + captions[n - 1].second;
    }
    pilots.push_back(std::move(entry));
  }
  return pilots;
}

PilotValues ReadPilotValues(const std::string& table, std::int32_t record) {
  Bytes bytes(kPilotRecordSize);
  if (record < 0) throw IoError(kIoNegativeSeek, table);
  // A record cut off by the end of the file is an error, so no partly filled values are returned.
  if (ReadBytesAt(table, record, bytes, kPilotRecordSize) < kPilotRecordSize) {
    throw IoError(kIoReadBeyondEnd, table);
  }
  return ReadFields(kPilotFields, bytes);
}

void SavePilotValues(const std::string& table, std::int32_t record, const PilotValues& values) {
  const Bytes old_bytes = ReadWholeFile(table);
  // Added in 64 bits, as a record offset near the 32-bit limit would overflow the sum.
  if (record < 0 || std::int64_t{record} + kPilotRecordSize > std::ssize(old_bytes)) {
    RefuseSave(table, "the pilot record at offset " + std::to_string(record) +
                          " does not lie inside the file, which is " +
                          std::to_string(old_bytes.size()) + " bytes long (a record needs " +
                          std::to_string(kPilotRecordSize) + " bytes)");
  }
  Bytes new_bytes = old_bytes;
  WriteFields(kPilotFields, values,
              std::span<std::uint8_t>(new_bytes).subspan(static_cast<std::size_t>(record),
                                                         kPilotRecordSize));
  // The values may overlap the header of a following item when items are short, and a changed
  // length there would shift later records. The offsets found before the save are the measure for
  // the new file.
  const std::vector<std::int32_t> records = PilotRecordOffsets(old_bytes);
  SaveWholeFile(table, old_bytes, new_bytes, [&](const std::string& new_file) {
    const Bytes saved = ReadWholeFile(new_file);
    if (PilotRecordOffsets(saved) != records) {
      RefuseSave(table, "the values at offset " + std::to_string(record) +
                            " would move the pilot records, as they change the items the "
                            "records are found by");
    }
    if (ReadFields(kPilotFields, RecordBytes(saved, record)) != values) {
      RefuseSave(table, "the values would not read back as saved");
    }
  });
}

std::string PilotCaption(const IniFile& misb, std::int32_t pilot) {
  const auto entries = misb.ReadSectionValues(settings::kPilotCaptions);
  // Subtracted in 64 bits so that the smallest pilot number cannot overflow. Pilot 3 reads entry
  // 2; pilot 0 gives -1 and so ListError.
  const std::int64_t index = static_cast<std::int64_t>(pilot) - 1;
  if (index < 0 || index >= static_cast<std::int64_t>(entries.size())) throw ListError();
  const auto& [key, value] = entries[static_cast<std::size_t>(index)];
  return key + "=" + value;
}

}  // namespace zkv
