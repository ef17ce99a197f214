// Conversions between UTF-16 (as Windows tools write text files and as the
// Wine registry escapes names) and the UTF-8 strings the program works with.
// They lose nothing: a UTF-16 unit that is not part of a pair (a lone
// surrogate) becomes a three-byte sequence that converts back to that unit,
// and a byte that is no valid UTF-8 is read as the Latin-1 character of that
// value.
#pragma once

#include <string>
#include <string_view>

namespace zkv {

std::string Utf16ToUtf8(std::u16string_view units);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace zkv
