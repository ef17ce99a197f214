// Field tables: one row per value that a page shows of a record, saying where
// the value lies, how it is stored and shown, what the page calls it, which
// control shows it and its command-line name. The pages' show, parse and
// clear loops, the batch field lists and the command line all take their
// fields from these rows, so a new field is one row.
//
// A record is a run of bytes (a table record's data, a chunk) and its values
// are the numbers the page shows, one per row, as 64-bit integers (a stored
// single may round to more than 32 bits; saving takes the row's range).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamefile/errors.h"

namespace zkv {

enum class FieldType : std::uint8_t {
  kSingle,  // 4-byte IEEE single: shown Round(value * scale.show), halves to even;
            // saved float(i * scale.store), the product formed in extended precision
  kInt32,   // 32-bit signed integer
  kByte,    // unsigned byte, 0..255
  kBool,    // byte: non-zero shows as 1 (a checked box), saved as 1 or 0
  kFlag,    // one bit (mask) of a 16-bit word; the word is saved from its flag
            // rows alone, so bits without a row are written as 0
};

// A page unit: the factor from the file to the page and back.
struct Scale {
  long double show;
  long double store;
};

inline constexpr Scale kPlain{1.0L, 1.0L};
inline constexpr Scale kMilliseconds{1000.0L, 0.001L};  // seconds in the file
inline constexpr Scale kPercent{100.0L, 0.01L};         // fractions in the file
inline constexpr Scale kHundredths{100.0L, 0.01L};      // model units in the file

struct FieldRow {
  const char* name;     // command-line name, snake_case ("refire_delay")
  const char* label;    // what the page calls it; messages name the field by it
  const char* control;  // object name of the control that shows it ("Edit34")
  std::int32_t offset;  // from the first byte of the record
  FieldType type;
  Scale scale = kPlain;    // of singles
  const char* unit = "";   // of the shown number: "ms", "%", "1/100", or "" for plain numbers
  std::uint16_t mask = 0;  // the bit of a kFlag row
};

template <std::size_t N>
using FieldValues = std::array<std::int64_t, N>;

// The shown values a row accepts on saving: what the stored type holds and
// reads back as the same shown value. For singles the whole numbers of the
// 32-bit range that survive the row's scale (-2147483648..2147483520 for
// plain values), the 32-bit range for integers, 0..255 for bytes, 0..1 for
// yes/no fields and flags.
std::int64_t FieldMinimum(const FieldRow& row);
std::int64_t FieldMaximum(const FieldRow& row);
// Bytes the row occupies from its offset.
constexpr std::int32_t FieldWidth(const FieldRow& row) {
  switch (row.type) {
    case FieldType::kSingle:
    case FieldType::kInt32:
      return 4;
    case FieldType::kByte:
    case FieldType::kBool:
      return 1;
    case FieldType::kFlag:
      return 2;
  }
  return 0;
}
// The bytes a record needs for all rows: the end of the last one.
constexpr std::int32_t FieldsEnd(std::span<const FieldRow> rows) {
  std::int32_t end = 0;
  for (const FieldRow& row : rows) end = std::max(end, row.offset + FieldWidth(row));
  return end;
}

// The row named `name`, or nullptr.
const FieldRow* FindField(std::span<const FieldRow> rows, std::string_view name);

// The value as shown: the decimal number (1 or 0 for yes/no fields).
std::string FieldText(std::int64_t value);

// Reads the row's value from a record. A single that is no finite number
// raises InvalidFloatError, one whose shown value needs more than 64 bits a
// RangeError; so does a row beyond the record's bytes.
std::int64_t ReadField(const FieldRow& row, std::span<const std::uint8_t> record);
// Every row of a table, in row order.
void ReadFields(std::span<const FieldRow> rows, std::span<const std::uint8_t> record,
                std::span<std::int64_t> values);
template <std::size_t N>
FieldValues<N> ReadFields(const std::array<FieldRow, N>& rows,
                          std::span<const std::uint8_t> record) {
  FieldValues<N> values{};
  ReadFields(rows, record, values);
  return values;
}

// Writes every row's value into the record. Every value is checked against
// its row's range first (a FieldError naming the row's label), so on failure
// no byte has changed; every row must lie inside the record (RangeError).
// Only the bytes of the rows change.
void WriteFields(std::span<const FieldRow> rows, std::span<const std::int64_t> values,
                 std::span<std::uint8_t> record);

// The value a row shows once `value` is saved into it and read again (a
// single rounds on the way; a byte or a flag shows what it holds).
std::int64_t ShownAfterSave(const FieldRow& row, std::int64_t value);

// --- page texts -------------------------------------------------------------

// A text typed for a field was refused: the message names the field and says
// that nothing was written; a value outside the field's range has the range
// error's text (RangeText).
class FieldError : public Error {
 public:
  FieldError(std::string_view field, const std::string& problem);
  FieldError(std::string_view field, std::int64_t value, std::int64_t low, std::int64_t high);
  // The refusal in a line, for a listing: '"field": problem' or the range's
  // "field: value is outside low to high".
  const std::string& brief() const { return brief_; }

 private:
  std::string brief_;
};

// A decimal 32-bit integer; anything else is a FieldError carrying the
// conversion error's text.
std::int32_t ParseWholeNumber(std::string_view field, std::string_view text);
// A decimal whole number within low..high: a FieldError carrying the
// conversion error's text for anything else, the range error's for a number
// outside (however large).
std::int64_t ParseWholeInRange(std::string_view field, std::string_view text, std::int64_t low,
                               std::int64_t high);
// A decimal integer 0..255; a number outside that range is a FieldError
// that gives the range and the number.
std::uint8_t ParseByteValue(std::string_view field, std::string_view text);
// A position 0..255 of a list (-1 for no selection counts as outside).
std::uint8_t CheckBytePosition(std::string_view field, int position);

// The value of a text typed for the row: a decimal whole number within the
// row's range. A FieldError naming `field` (the page passes its control's
// accessible name) otherwise.
std::int64_t ParseFieldText(const FieldRow& row, std::string_view text, std::string_view field);
// The same with the plain errors of the integer parser (ConvertError) and the
// range check (RangeError), for the pages whose messages are those.
std::int64_t ParseFieldValue(const FieldRow& row, std::string_view text);

// One "field=text" change, the field named by its command-line name.
struct FieldSetting {
  std::string field;
  std::string text;
};

// Applies the settings to the values as the page's save would take them:
// every text is parsed (ParseFieldText, the message naming the field by its
// command-line name) and every name looked up before the first value
// changes, so on any error `values` is as it was. An unknown name is a
// FieldError that lists the known ones; `kind` ("gun") words it.
void ApplyFieldSettings(std::span<const FieldRow> rows, std::span<std::int64_t> values,
                        std::span<const FieldSetting> settings, std::string_view kind);

}  // namespace zkv
