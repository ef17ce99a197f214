#include "gamefile/text_encoding.h"

#include <gtest/gtest.h>

namespace zkv {
namespace {

TEST(TextEncodingTest, Utf16AndUtf8ConvertBothWaysWithoutLoss) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"", ""},
      {u"Umbrex", "Umbrex"},
      {u"Vor\u00FCne \u20AC", "Vor\xC3\xBCne \xE2\x82\xAC"},
      {u"\U0001F680", "\xF0\x9F\x9A\x80"},                     // a surrogate pair
      {std::u16string(1, u'\xD800') + u"x", "\xED\xA0\x80x"},  // a lone surrogate stays one
      {std::u16string(1, u'\xDC00'), "\xED\xB0\x80"},
  };
  for (const auto& [units, text] : cases) {
    EXPECT_EQ(Utf16ToUtf8(units), text) << text;
    EXPECT_EQ(Utf8ToUtf16(text), units) << text;
  }
  // A byte that is no UTF-8 is read as its Latin-1 character.
  const std::pair<std::string, std::u16string> latin1[] = {
      {"caf\xE9", u"caf\u00E9"},
      {"\xC3", u"\u00C3"},                                // a sequence cut short
      {"\xC0\xAF", u"\u00C0\u00AF"},                      // an overlong form
      {"\xF4\x90\x80\x80", u"\u00F4\u0090\u0080\u0080"},  // beyond U+10FFFF
  };
  for (const auto& [text, units] : latin1) EXPECT_EQ(Utf8ToUtf16(text), units);
}

}  // namespace
}  // namespace zkv
