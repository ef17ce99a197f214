// Reading the whole numbers typed into a weapon page before anything is
// saved. A failure names the field, so the user knows what to correct, and
// says that nothing was written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gamefile/errors.h"

namespace zkv {

class FieldError : public Error {
 public:
  FieldError(std::string_view field, const std::string& problem);
};

// A decimal 32-bit integer; anything else is a FieldError carrying the
// conversion error's text.
std::int32_t ParseWholeNumber(std::string_view field, std::string_view text);
// A decimal integer 0..255; a number outside that range is a FieldError
// carrying the range error's text.
std::uint8_t ParseByteValue(std::string_view field, std::string_view text);
// A position 0..255 of a list (-1 for no selection counts as outside).
std::uint8_t CheckBytePosition(std::string_view field, int position);

}  // namespace zkv
