// What the gun table Game\bullet.iff and the missile table Game\missile.iff
// share: weapon n is the data of the (n+1)-th "DATA" chunk met by a walk over
// the whole file, entering every FORM. A weapon number is one byte wide. The
// tables are never grown or shrunk; only the bytes of known fields change.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/record_fields.h"

namespace zkv {

// A table (kGunTable, kMissileTable) and the fields of its records.
struct WeaponTable {
  const char* file;                // relative to the game folder
  const char* kind;                // "gun" or "missile", for messages
  std::span<const FieldRow> rows;  // the fields of a record
  std::int32_t fields_size;        // data bytes up to and including the last field
};

// A table has no usable record for a weapon number: there are fewer records,
// or the record is too short for the fields.
class WeaponTableError : public Error {
 public:
  using Error::Error;
};

// One record found in a table, with its known fields as they are on disk.
struct TableRecord {
  std::string file_name;          // the table's path on disk
  std::int32_t data_offset = -1;  // file offset of the record's first data byte
  Bytes fields;                   // the first fields_size data bytes

  // Little-endian values at offsets counted from the first data byte.
  std::uint8_t ByteAt(std::int32_t at) const;
  std::uint16_t WordAt(std::int32_t at) const;
  std::int32_t IntegerAt(std::int32_t at) const;
  float SingleAt(std::int32_t at) const;
};

// Raises RangeError unless 0 <= number <= 255.
void CheckWeaponNumber(int number);

// Header offset of the (number+1)-th "DATA" chunk, or -1 when the file has
// fewer. IoError when the file cannot be opened or read.
std::int32_t FindDataChunk(const std::string& file_name, int number);
// How many "DATA" chunks the file holds.
int CountDataChunks(const std::string& file_name);

// Finds record `number` of the table and reads its known fields. Checks, in
// this order and before anything is read: the number fits a byte (RangeError);
// then that the record exists and is long enough (WeaponTableError), and that
// the file holds its fields and may be written (IoError). A save that starts
// with this call therefore writes nothing unless every write can succeed.
TableRecord FindWeaponRecord(const GameDir& game, const WeaponTable& table, int number);
// The same in the table file at `path` (for instance an older copy of it).
TableRecord FindWeaponRecordIn(const std::string& path, const WeaponTable& table, int number);

// The fields of a record as the page shows them, in row order (ReadField's
// errors for a single that cannot be shown).
std::vector<std::int64_t> WeaponValuesOf(const WeaponTable& table, const TableRecord& record);

// Saves the values (one per row of the table) into record `number`: they are
// checked against their rows (FieldError) and the record is found
// (FindWeaponRecord's errors) before anything is written; then the whole
// table is replaced by a copy in which only the bytes of these fields differ.
// Before it lands the copy must nest as the old table did and hold the same
// record at the same place with exactly these field bytes. On any failure
// the table is unchanged.
void SaveWeaponValues(const GameDir& game, const WeaponTable& table, int number,
                      std::span<const std::int64_t> values);

}  // namespace zkv
