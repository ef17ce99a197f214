/*
 * Turns typed text and list positions into checked numbers, reporting failures as a FieldError
 * that names the field. ParseByteValue builds on ParseWholeNumber, so text that is no number fails
 * before the range test.
 */
#include "weapons/field_input.h"

#include "gamefile/numbers.h"

namespace zkv {

namespace {

std::string RangeProblem(std::int64_t value) {
  return RangeError().what() + std::string(": ") + std::to_string(value) + " is outside 0 to 255";
}

}  // namespace

// The fixed ending holds only if callers finish parsing before they write. For 300 in a byte
// field, the problem part ends in "300 is outside 0 to 255".
FieldError::FieldError(std::string_view field, const std::string& problem)
    : Error("\"" + std::string(field) + "\": " + problem + ". Nothing was saved.") {}

std::int32_t ParseWholeNumber(std::string_view field, std::string_view text) {
  try {
    return StrToInt(text);
  } catch (const ConvertError& e) {
    throw FieldError(field, e.what());
  }
}

std::uint8_t ParseByteValue(std::string_view field, std::string_view text) {
  const std::int32_t value = ParseWholeNumber(field, text);
  if (value < 0 || value > 255) throw FieldError(field, RangeProblem(value));
  return static_cast<std::uint8_t>(value);
}

std::uint8_t CheckBytePosition(std::string_view field, int position) {
  if (position < 0) {
    throw FieldError(field, RangeError().what() + std::string(": no entry is chosen"));
  }
  if (position > 255) throw FieldError(field, RangeProblem(position));
  return static_cast<std::uint8_t>(position);
}

}  // namespace zkv
