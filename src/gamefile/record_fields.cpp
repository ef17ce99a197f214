/*
 * Converts between the bytes of a record and the whole numbers shown for it, guided by a table of
 * rows. RowStart checks that a row lies inside the record, and FieldMinimum and FieldMaximum give
 * the one range that saving, typed texts and settings are held to. WriteFields and
 * ApplyFieldSettings check everything before they change anything, so an error leaves the caller's
 * data as it was.
 */
#include "gamefile/record_fields.h"

#include <bit>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "gamefile/byte_order.h"
#include "gamefile/file_access.h"
#include "gamefile/numbers.h"

namespace zkv {

namespace {

// The bytes of a row inside the record; RangeError when they are not all there.
std::size_t RowStart(const FieldRow& row, std::size_t record_size) {
  // Summed in 64 bits, so that an offset near the 32-bit maximum cannot overflow before the
  // comparison. A 4-byte row at offset 6 of an 8-byte record ends at 10 and is refused.
  const std::int64_t end = std::int64_t{row.offset} + FieldWidth(row);
  if (row.offset < 0 || end > static_cast<std::int64_t>(record_size)) throw RangeError();
  return static_cast<std::size_t>(row.offset);
}

std::uint32_t StoredBits(const FieldRow& row, std::int64_t value) {
  // The caller has checked the value against the row's range, so the narrowing loses nothing. With
  // a store factor of 0.001 the value 250 becomes the single 0.25.
  const auto whole = static_cast<std::int32_t>(value);
  if (row.type == FieldType::kInt32) return static_cast<std::uint32_t>(whole);
  return std::bit_cast<std::uint32_t>(StoreSingle(whole, row.scale.store));
}

struct WholeRange {
  long double store, show;
  std::int64_t low, high;
};

// The range of a single with that scale, found once per scale.
const WholeRange& SingleRange(const Scale& scale) {
  static std::vector<WholeRange> ranges;
  for (const WholeRange& range : ranges) {
    // Both factors must match. Percent and hundredths have the same two factors and so share one
    // range.
    if (range.store == scale.store && range.show == scale.show) return range;
  }
  ranges.push_back({scale.store, scale.show, StoredWholeMinimum(scale.store, scale.show),
                    StoredWholeMaximum(scale.store, scale.show)});
  // The reference points into the vector and holds only until another scale is added. The callers
  // copy low or high out of it at once.
  return ranges.back();
}

}  // namespace

std::int64_t FieldMinimum(const FieldRow& row) {
  switch (row.type) {
    case FieldType::kSingle:
      return SingleRange(row.scale).low;
    case FieldType::kInt32:
      return std::numeric_limits<std::int32_t>::min();
    case FieldType::kByte:
    case FieldType::kBool:
    case FieldType::kFlag:
      return 0;
  }
  // Reached only by a type outside the enumeration. FieldMaximum gives 0 as well, so such a row
  // takes no value but 0.
  return 0;
}

std::int64_t FieldMaximum(const FieldRow& row) {
  switch (row.type) {
    case FieldType::kSingle:
      return SingleRange(row.scale).high;
    case FieldType::kInt32:
      return std::numeric_limits<std::int32_t>::max();
    case FieldType::kByte:
      return 255;
    case FieldType::kBool:
    case FieldType::kFlag:
      return 1;
  }
  return 0;
}

// The first row of that name wins. The pointer leads into the caller's own rows, which lets
// ApplyFieldSettings work out the row's index from it.
const FieldRow* FindField(std::span<const FieldRow> rows, std::string_view name) {
  for (const FieldRow& row : rows) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

std::string FieldText(std::int64_t value) { return std::to_string(value); }

std::int64_t ReadField(const FieldRow& row, std::span<const std::uint8_t> record) {
  const std::size_t at = RowStart(row, record.size());
  switch (row.type) {
    case FieldType::kSingle: {
      const float value = LoadLeSingle(&record[at]);
      // A stored 0.25 with a show factor of 1000 reads as 250. Halves go to the even neighbour: a
      // plain 0.5 shows as 0 and 1.5 as 2.
      return RoundHalfEven(static_cast<long double>(value) * row.scale.show);
    }
    case FieldType::kInt32:
      // The cast to a signed type comes before the widening to 64 bits, so FF FF FF FF reads as -1
      // and not as 4294967295.
      return static_cast<std::int32_t>(LoadLe32(&record[at]));
    case FieldType::kByte:
      return record[at];
    case FieldType::kBool:
      return record[at] != 0 ? 1 : 0;
    case FieldType::kFlag:
      return (LoadLe16(&record[at]) & row.mask) != 0 ? 1 : 0;
  }
  return 0;
}

void ReadFields(std::span<const FieldRow> rows, std::span<const std::uint8_t> record,
                std::span<std::int64_t> values) {
  if (values.size() != rows.size()) throw RangeError();
  for (std::size_t i = 0; i < rows.size(); ++i) values[i] = ReadField(rows[i], record);
}

void WriteFields(std::span<const FieldRow> rows, std::span<const std::int64_t> values,
                 std::span<std::uint8_t> record) {
  if (values.size() != rows.size()) throw RangeError();
  // Everything is checked before the first byte changes.
  std::map<std::size_t, std::uint16_t> flag_words;  // offset -> the word of its flag rows
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FieldRow& row = rows[i];
    const std::int64_t low = FieldMinimum(row), high = FieldMaximum(row);
    if (values[i] < low || values[i] > high) {
      throw FieldError(row.label, values[i], low, high);
    }
    const std::size_t at = RowStart(row, record.size());
    if (row.type == FieldType::kFlag) {
      // The lookup creates a zero word even when the flag is off, so that clearing the last flag
      // is still written. Rows with masks 1 and 4 at one offset give 5 when both are on and 0 when
      // both are off.
      std::uint16_t& word = flag_words[at];
      if (values[i] != 0) word = static_cast<std::uint16_t>(word | row.mask);
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FieldRow& row = rows[i];
    // The first loop has put this offset through RowStart, so it needs no second check.
    const auto at = static_cast<std::size_t>(row.offset);
    switch (row.type) {
      case FieldType::kSingle:
      case FieldType::kInt32:
        StoreLe32(&record[at], StoredBits(row, values[i]));
        break;
      case FieldType::kByte:
        record[at] = static_cast<std::uint8_t>(values[i]);
        break;
      case FieldType::kBool:
        record[at] = values[i] != 0 ? 1 : 0;
        break;
      case FieldType::kFlag:
        break;
    }
  }
  for (const auto& [at, word] : flag_words) {
    StoreLe16(&record[at], word);
  }
}

// Saves into a zeroed buffer that just reaches the end of the row and reads it back, so rounding
// and range errors are those of a real save.
std::int64_t ShownAfterSave(const FieldRow& row, std::int64_t value) {
  std::vector<std::uint8_t> scratch(static_cast<std::size_t>(row.offset + FieldWidth(row)));
  WriteFields(std::span(&row, 1), std::span(&value, 1), scratch);
  return ReadField(row, scratch);
}

FieldError::FieldError(std::string_view field, const std::string& problem)
    : Error("\"" + std::string(field) + "\": " + problem + ". Nothing was saved."),
      brief_("\"" + std::string(field) + "\": " + problem) {}

FieldError::FieldError(std::string_view field, std::int64_t value, std::int64_t low,
                       std::int64_t high)
    : Error(RangeText(field, value, low, high)), brief_(RangeLine(field, value, low, high)) {}

std::int32_t ParseWholeNumber(std::string_view field, std::string_view text) {
  try {
    return StrToInt(text);
  } catch (const ConvertError& e) {
    throw FieldError(field, e.what());
  }
}

std::int64_t ParseWholeInRange(std::string_view field, std::string_view text, std::int64_t low,
                               std::int64_t high) {
  const std::optional<std::int64_t> value = TryParseWhole(text);
  // The ConvertError is built only for its text and is never thrown itself.
  if (!value) throw FieldError(field, ConvertError(std::string(text)).what());
  if (*value < low || *value > high) throw FieldError(field, *value, low, high);
  return *value;
}

std::uint8_t ParseByteValue(std::string_view field, std::string_view text) {
  const std::int32_t value = ParseWholeNumber(field, text);
  // The text is parsed as a 32-bit number first, so 300 is refused with the range and not as a
  // text that is no number.
  if (value < 0 || value > 255) throw FieldError(field, value, 0, 255);
  return static_cast<std::uint8_t>(value);
}

std::uint8_t CheckBytePosition(std::string_view field, int position) {
  if (position < 0) {
    throw FieldError(field, "no entry is chosen");
  }
  if (position > 255) throw FieldError(field, position, 0, 255);
  return static_cast<std::uint8_t>(position);
}

std::int64_t ParseFieldText(const FieldRow& row, std::string_view text, std::string_view field) {
  return ParseWholeInRange(field, text, FieldMinimum(row), FieldMaximum(row));
}

std::int64_t ParseFieldValue(const FieldRow& row, std::string_view text) {
  const std::optional<std::int64_t> value = TryParseWhole(text);
  if (!value) throw ConvertError(std::string(text));
  const std::int64_t low = FieldMinimum(row), high = FieldMaximum(row);
  if (*value < low || *value > high) throw RangeError(row.label, *value, low, high);
  return *value;
}

void ApplyFieldSettings(std::span<const FieldRow> rows, std::span<std::int64_t> values,
                        std::span<const FieldSetting> settings, std::string_view kind) {
  if (values.size() != rows.size()) throw RangeError();
  // Row index and new value, held back until every setting has been accepted.
  std::vector<std::pair<std::size_t, std::int64_t>> parsed;
  for (const FieldSetting& setting : settings) {
    const FieldRow* row = FindField(rows, setting.field);
    if (!row) {
      std::string known;
      for (const FieldRow& r : rows) known += (known.empty() ? "" : ", ") + std::string(r.name);
      throw FieldError(setting.field,
                       "a " + std::string(kind) + " has no such field (its fields: " + known + ")");
    }
    parsed.emplace_back(static_cast<std::size_t>(row - rows.data()),
                        ParseFieldText(*row, setting.text, row->name));
  }
  // Values go in by setting order, so when a field is named twice the last one stands.
  for (const auto& [index, value] : parsed) values[index] = value;
}

}  // namespace zkv
