// What the gun table Game\bullet.iff and the missile table Game\missile.iff
// share: weapon n is the data of the (n+1)-th "DATA" chunk met by a walk over
// the whole file, entering every FORM. A weapon number is one byte wide. The
// tables are never grown or shrunk; only the bytes of known fields change.
#pragma once

#include <cstdint>
#include <string>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"

namespace zkv {

struct WeaponTable {
  const char* file;          // relative to the game folder
  const char* kind;          // "gun" or "missile", for messages
  std::int32_t fields_size;  // data bytes up to and including the last known field
};

inline constexpr WeaponTable kGunTable{"Game\\bullet.iff", "gun", 37};
inline constexpr WeaponTable kMissileTable{"Game\\missile.iff", "missile", 93};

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

}  // namespace zkv
