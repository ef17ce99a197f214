/*
 * Converts between page numbers and the low-byte-first bytes of a table record, and collects the
 * writes of a save. Single passes its bit pattern to Integer; Integer, Byte and Word end in Add,
 * which checks the position. Write then turns the positions into file offsets and hands them to
 * PatchFile in one call.
 */
#include "weapons/stored_values.h"

#include <cstring>
#include <limits>

#include "gamefile/numbers.h"
#include "gamefile/patch_file.h"

namespace zkv {

std::int64_t ShownValue(float value, Scale scale) {
  return RoundHalfEven(static_cast<long double>(value) * scale.show);
}

void StoredFields::Single(std::int32_t at, std::int64_t value, Scale scale) {
  // Checked while still 64 bits wide, since the cast alone would silently drop the upper bits.
  const auto whole = static_cast<std::int32_t>(CheckRange(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  const float single = StoreSingle(whole, scale.store);
  std::uint32_t bits;
  // Copies the bit pattern without converting the number: 1.0 becomes 0x3F800000 and is stored as
  // 00 00 80 3F.
  std::memcpy(&bits, &single, sizeof bits);
  Integer(at, static_cast<std::int32_t>(bits));
}

void StoredFields::Integer(std::int32_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  Add(at, {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
           static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)});
}

void StoredFields::Byte(std::int32_t at, std::uint8_t value) { Add(at, {value}); }

void StoredFields::Word(std::int32_t at, std::uint16_t value) {
  Add(at, {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
}

// The whole value has to fit: in a record of 100 bytes, a 4-byte integer may start at 96 at the
// latest.
void StoredFields::Add(std::int32_t at, Bytes bytes) {
  // Only the known fields of the record may be written.
  CheckRange(at, 0, static_cast<std::int64_t>(record_.fields.size() - bytes.size()));
  fields_.push_back({at, std::move(bytes)});
}

void StoredFields::Write() const {
  std::vector<BytePatch> patches;
  for (const Field& field : fields_) {
    patches.push_back({static_cast<std::int64_t>(record_.data_offset) + field.at, field.bytes});
  }
  PatchFile(record_.file_name, patches, NoContentCheck);
}

}  // namespace zkv
