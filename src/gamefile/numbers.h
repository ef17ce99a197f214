// Number conversions shared by every page: how a stored single is shown as a
// whole number, how a typed whole number becomes a single again, and the
// integer rules of the settings files. None of them depends on the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zkv {

// Rounds to the nearest integer, halves to the even neighbour. A value that is
// no finite number raises InvalidFloatError; one beyond 64 bits a RangeError.
std::int64_t RoundHalfEven(long double value);

// The page text of a stored single: Round(value * factor), the product formed
// in extended precision (factor 1 for plain values, 1000 for times in ms,
// 100 for fractions in percent).
std::string ShowSingle(float value, long double factor = 1.0L);

// The single stored for a typed whole number: float(i * factor), the product
// formed in extended precision (factor 1, 0.001 or 0.01).
float StoreSingle(std::int32_t value, long double factor = 1.0L);

// Parses a decimal 32-bit signed integer: an optional sign and digits, nothing
// else. Anything else raises ConvertError with the text.
std::int32_t StrToInt(std::string_view text);
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// A decimal whole number of any size: an optional sign and digits. One
// beyond 64 bits gives the nearest 64-bit value (it is outside every field's
// range all the same); anything else is nothing.
std::optional<std::int64_t> TryParseWhole(std::string_view text);

// The range of whole numbers that a single stores and reads back as
// themselves: the smallest and the largest i of the 32-bit range with
// Round(float(i * store) * show) == i (2147483520 for plain values).
std::int64_t StoredWholeMinimum(long double store = 1.0L, long double show = 1.0L);
std::int64_t StoredWholeMaximum(long double store = 1.0L, long double show = 1.0L);

// The settings-file rule: decimal, or hexadecimal when the text is longer than
// two characters and starts with "0x" or "0X"; anything else gives `fallback`.
std::int32_t IniInteger(std::string_view text, std::int32_t fallback);

// Checks that a value fits a field of the given range, else RangeError.
std::int64_t CheckRange(std::int64_t value, std::int64_t low, std::int64_t high);

// Multiplies two 32-bit values; a product outside the range raises OverflowError.
std::int32_t MultiplyChecked(std::int32_t a, std::int32_t b);

std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Case-insensitive ordering used by the sorted lists.
bool LessNoCase(std::string_view a, std::string_view b);
// Removes leading and trailing blanks and control characters.
std::string Trim(std::string_view text);

}  // namespace zkv
