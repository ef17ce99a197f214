/*
 * Converts between numbers and text, and compares, folds and trims ASCII text. StoreSingle and
 * RoundHalfEven form the round trip of a whole number through a single, and the StoredWhole
 * functions search with both for the outermost values that survive it. Decimal reading rests on
 * TryParseWhole: TryStrToInt narrows its result to 32 bits, StrToInt turns a failure into an
 * exception, and IniInteger turns it into the fallback.
 */
#include "gamefile/numbers.h"

#include <cmath>
#include <limits>

#include "gamefile/errors.h"

namespace zkv {

std::int64_t RoundHalfEven(long double value) {
  if (!std::isfinite(value)) throw InvalidFloatError();
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  constexpr long double kLimit = 9223372036854775808.0L;
  const long double rounded = std::nearbyint(value);  // the default mode rounds halves to even
  // The bounds are uneven because -2^63 fits in 64 bits and 2^63 does not. The cast below is
  // undefined for a value outside them, so the test must come first.
  if (rounded >= kLimit || rounded < -kLimit) throw RangeError();
  return static_cast<std::int64_t>(rounded);
}

std::string ShowSingle(float value, long double factor) {
  return std::to_string(RoundHalfEven(static_cast<long double>(value) * factor));
}

float StoreSingle(std::int32_t value, long double factor) {
  return static_cast<float>(static_cast<long double>(value) * factor);
}

std::optional<std::int64_t> TryParseWhole(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // An empty text or a lone sign ends here, as neither has a digit.
  if (i == text.size()) return std::nullopt;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Tested before multiplying, so the product cannot overflow. Once at kMax the magnitude stays
    // there, but the loop goes on, so a later character that is no digit still rejects the text.
    magnitude = magnitude > (kMax - digit) / 10 ? kMax : magnitude * 10 + digit;
  }
  // Negating kMax cannot overflow; the lowest result is therefore -kMax, one above the 64-bit
  // minimum.
  return negative ? -magnitude : magnitude;
}

namespace {

bool ReadsBackAsItself(std::int64_t value, long double store, long double show) {
  const float stored = StoreSingle(static_cast<std::int32_t>(value), store);
  return RoundHalfEven(static_cast<long double>(stored) * show) == value;
}

// Walks from `from` towards zero to the first value that reads back as itself.
std::int64_t StoredWholeFrom(std::int64_t from, long double store, long double show) {
  // Steps towards zero from either side; the walk stops at 0 at the latest, whatever the factors
  // are.
  const std::int64_t step = from < 0 ? 1 : -1;
  std::int64_t value = from;
  while (value != 0 && !ReadsBackAsItself(value, store, show)) value += step;
  return value;
}

}  // namespace

// The lowest 32-bit value is a power of two, which a single holds exactly, so with both factors 1
// the walk ends at once.
std::int64_t StoredWholeMinimum(long double store, long double show) {
  return StoredWholeFrom(std::numeric_limits<std::int32_t>::min(), store, show);
}

// Singles just below 2^31 lie 128 apart. With both factors 1, 2147483647 is stored as 2147483648,
// and the walk goes down 127 steps to 2147483520. The result is only an outer bound: 2147483519
// lies within it and still reads back as 2147483520.
std::int64_t StoredWholeMaximum(long double store, long double show) {
  return StoredWholeFrom(std::numeric_limits<std::int32_t>::max(), store, show);
}

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
  const std::optional<std::int64_t> value = TryParseWhole(text);
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*value);
}

std::int32_t StrToInt(std::string_view text) {
  const auto value = TryStrToInt(text);
  if (!value) throw ConvertError(std::string(text));
  return *value;
}

std::int32_t IniInteger(std::string_view text, std::int32_t fallback) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    std::uint64_t value = 0;
    const std::string_view digits = text.substr(2);
    // Leading zeros count as digits, so "0x000000001" gives the fallback although its value is 1.
    // The limit also keeps the value within 32 bits.
    if (digits.size() > 8) return fallback;
    for (const char c : digits) {
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return fallback;
      value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    // Eight hex digits wrap into the negative half, as a 32-bit register does.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  return TryStrToInt(text).value_or(fallback);
}

std::int64_t CheckRange(std::int64_t value, std::int64_t low, std::int64_t high) {
  if (value < low || value > high) throw RangeError();
  return value;
}

std::int32_t MultiplyChecked(std::int32_t a, std::int32_t b) {
  // Widening one factor first makes the multiplication 64 bits wide, where the product of two
  // 32-bit values fits. 65536 * 32768 gives 2147483648, one too many, and raises the error.
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  if (product > std::numeric_limits<std::int32_t>::max() ||
      product < std::numeric_limits<std::int32_t>::min()) {
    throw OverflowError();
  }
  return static_cast<std::int32_t>(product);
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only the 26 ASCII letters change, so the bytes of a multi-byte UTF-8 character stay as they
    // are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool LessNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned, bytes from 0x80 on sort after the ASCII characters; where char is
    // signed they would come first.
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y;
  }
  // When the shared length matches, the shorter text comes first: "ab" before "ABC".
  return a.size() < b.size();
}

std::string Trim(std::string_view text) {
  // In a text of blanks only, begin reaches end and the result is empty. The casts in the loops
  // keep bytes from 0x80 on, which as negative chars would count as control characters.
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return std::string(text.substr(begin, end - begin));
}

}  // namespace zkv
