/*
 * Converts text both ways between UTF-16 and UTF-8 without refusing any input. Each direction goes
 * through a single code point: Utf16ToUtf8 joins surrogate pairs and hands the result to
 * AppendPoint, while Utf8ToUtf16 takes points from DecodeAt and splits the large ones again. Lone
 * surrogates survive because neither helper rejects the range D800 to DFFF.
 */
#include "gamefile/text_encoding.h"

namespace zkv {

namespace {

void AppendPoint(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsHigh(char32_t u) { return u >= 0xD800 && u < 0xDC00; }
bool IsLow(char32_t u) { return u >= 0xDC00 && u < 0xE000; }

// The code point of the sequence at text[pos], or nothing when it is no
// valid sequence (overlong forms and points above U+10FFFF are not).
bool DecodeAt(std::string_view text, std::size_t pos, char32_t& point, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = byte(0);
  char32_t min = 0;
  if (lead < 0x80) {
    point = lead;
    length = 1;
    return true;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    point = lead & 0x1F;
    length = 2;
    min = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    point = lead & 0x0F;
    length = 3;
    min = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    point = lead & 0x07;
    length = 4;
    min = 0x10000;
  } else {
    return false;
  }
  if (pos + length > text.size()) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return false;
    point = (point << 6) | (byte(i) & 0x3F);
  }
  // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80 gives
  // 0x110000 and fails the upper bound.
  return point >= min && point <= 0x10FFFF;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (IsHigh(u) && i + 1 < units.size() && IsLow(units[i + 1])) {
      // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600. The ++i consumes the low half,
      // so the loop does not see it again.
      AppendPoint(0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00), out);
    } else {
      AppendPoint(u, out);  // a lone surrogate too: it converts back to itself
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t point = 0;
    std::size_t length = 0;
    if (!DecodeAt(text, pos, point, length)) {
      // Only one byte is consumed, so decoding starts afresh at the next one. The cast keeps 0xE9
      // from being sign-extended to 0xFFE9.
      out.push_back(static_cast<unsigned char>(text[pos++]));
      continue;
    }
    pos += length;
    if (point >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(point));
    }
  }
  return out;
}

}  // namespace zkv
