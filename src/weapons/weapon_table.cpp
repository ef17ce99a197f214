/*
 * Finds one numbered record in a weapon table, decodes its known fields and puts changed ones
 * back. A walk over the DATA chunks turns the number into a file offset; the record's length is
 * checked and its field bytes are copied into a TableRecord, which the typed readers and
 * WeaponValuesOf decode. A save uses the same search, patches a copy of the whole file, and
 * searches the written copy again before it is accepted. No state is kept between calls, so each
 * search walks the file from its start.
 */
#include "weapons/weapon_table.h"

#include <stdexcept>

#include "gamefile/byte_order.h"
#include "gamefile/checked_save.h"
#include "gamefile/iff_reader.h"
#include "gamefile/numbers.h"

namespace zkv {

namespace {

std::string NumberText(const WeaponTable& table, int number) {
  return std::string(table.kind) + " number " + std::to_string(number);
}

// The count bytes of a record at `at`; std::out_of_range when they are not all there.
const std::uint8_t* BytesAt(const Bytes& fields, std::int32_t at, std::size_t count) {
  // The sign is tested first because the cast would turn a negative offset into a huge one. With
  // 10 field bytes, a 2-byte read at 8 passes (8 + 2 = 10) and one at 9 throws.
  if (at < 0 || static_cast<std::size_t>(at) + count > fields.size()) {
    throw std::out_of_range("TableRecord");
  }
  return fields.data() + at;
}

}  // namespace

std::uint8_t TableRecord::ByteAt(std::int32_t at) const {
  return fields.at(static_cast<std::size_t>(at));
}

std::uint16_t TableRecord::WordAt(std::int32_t at) const {
  return LoadLe16(BytesAt(fields, at, 2));
}

std::int32_t TableRecord::IntegerAt(std::int32_t at) const {
  return static_cast<std::int32_t>(LoadLe32(BytesAt(fields, at, 4)));
}

float TableRecord::SingleAt(std::int32_t at) const { return LoadLeSingle(BytesAt(fields, at, 4)); }

void CheckWeaponNumber(int number) { CheckRange(number, 0, 255); }

std::int32_t FindDataChunk(const std::string& file_name, int number) {
  IffHandle handle(file_name);
  IffItem item;
  // Each search goes on from the item found before it, so number + 1 rounds end on the wanted
  // chunk: number 2 stops at the third.
  for (int i = 0; i <= number; ++i) {
    if (!IffFindItem(handle, item, "DATA", kIffChunkHeader)) return -1;
  }
  return item.Offset;
}

int CountDataChunks(const std::string& file_name) {
  IffHandle handle(file_name);
  IffItem item;
  int count = 0;
  while (IffFindItem(handle, item, "DATA", kIffChunkHeader)) ++count;
  return count;
}

TableRecord FindWeaponRecord(const GameDir& game, const WeaponTable& table, int number) {
  CheckWeaponNumber(number);
  return FindWeaponRecordIn(game.Path(table.file), table, number);
}

TableRecord FindWeaponRecordIn(const std::string& path, const WeaponTable& table, int number) {
  CheckWeaponNumber(number);
  TableRecord record;
  record.file_name = path;
  const std::int32_t header = FindDataChunk(record.file_name, number);
  if (header < 0) {
    // A second walk, made just for the message: the failed search does not tell how many records
    // there are.
    const int count = CountDataChunks(record.file_name);
    throw WeaponTableError(std::string(table.file) + " has no record for " +
                           NumberText(table, number) + ": it holds only " + std::to_string(count) +
                           " " + table.kind +
                           " records. Nothing is shown or saved for this entry.");
  }
  // The chunk's length is that of its data, so a short record would have its
  // last fields in the next item's bytes.
  std::uint8_t be[4] = {};
  // The chunk length is big-endian, unlike the little-endian fields in the data.
  ReadBytesAt(record.file_name, header + kIffLengthField, be, 4);
  const std::uint32_t length = LoadBe32(be);
  // A longer record passes; its bytes past fields_size are not read here and a save leaves them as
  // they are.
  if (length < static_cast<std::uint32_t>(table.fields_size)) {
    throw WeaponTableError("The record of " + NumberText(table, number) + " in " + table.file +
                           " is only " + std::to_string(length) + " bytes long; a " + table.kind +
                           " record needs at least " + std::to_string(table.fields_size) +
                           " bytes. Nothing is shown or saved for this entry.");
  }
  record.data_offset = header + kIffChunkHeader;
  record.fields.resize(static_cast<std::size_t>(table.fields_size));
  const std::int32_t got =
      ReadBytesAt(record.file_name, record.data_offset, record.fields, table.fields_size);
  if (got < table.fields_size) throw IoError(kIoReadBeyondEnd, record.file_name);
  return record;
}

std::vector<std::int64_t> WeaponValuesOf(const WeaponTable& table, const TableRecord& record) {
  std::vector<std::int64_t> values(table.rows.size());
  ReadFields(table.rows, record.fields, values);
  return values;
}

void SaveWeaponValues(const GameDir& game, const WeaponTable& table, int number,
                      std::span<const std::int64_t> values) {
  const TableRecord record = FindWeaponRecord(game, table, number);
  const Bytes old_bytes = ReadWholeFile(record.file_name);
  const auto at = static_cast<std::size_t>(record.data_offset);
  const auto size = static_cast<std::size_t>(table.fields_size);
  // The file was read anew after the record was found, so the range is checked against these bytes
  // before a span is laid over them.
  if (at + size > old_bytes.size()) throw IoError(kIoReadBeyondEnd, record.file_name);
  Bytes new_bytes = old_bytes;
  // A view into new_bytes: WriteFields patches the copy in place, while old_bytes keeps the table
  // as it was read.
  const std::span<std::uint8_t> fields(new_bytes.data() + at, size);
  WriteFields(table.rows, values, fields);
  const Bytes saved(fields.begin(), fields.end());
  SaveWholeFile(record.file_name, old_bytes, new_bytes, [&](const std::string& new_file) {
    const TableRecord again = FindWeaponRecordIn(new_file, table, number);
    // No byte is inserted or removed, so the record must turn up at its old offset with exactly
    // the bytes written.
    if (again.data_offset != record.data_offset || again.fields != saved) {
      RefuseSave(record.file_name, NumberText(table, number) + " would not read back as saved");
    }
    // Called for its errors alone; the values are dropped.
    WeaponValuesOf(table, again);
  });
}

}  // namespace zkv
