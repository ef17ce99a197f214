#include "gamefile/record_fields.h"

#include <gtest/gtest.h>

#include <functional>

namespace zkv {
namespace {

TEST(FieldInputTest, WholeNumbersAndBytesParseOrNameTheField) {
  EXPECT_EQ(ParseWholeNumber("Speed", "-2147483648"), -2147483648LL);
  EXPECT_EQ(ParseWholeNumber("Speed", "2147483647"), 2147483647);
  EXPECT_EQ(ParseByteValue("Split up into", "255"), 255);
  EXPECT_EQ(CheckBytePosition("Split up into missile", 0), 0);

  struct Case {
    std::function<void()> parse;
    const char* message;
  };
  const Case cases[] = {
      {[] { ParseWholeNumber("Damage", "12a"); },
       "\"Damage\": '12a' is not a valid integer value. Nothing was saved."},
      {[] { ParseWholeNumber("Name", ""); },
       "\"Name\": '' is not a valid integer value. Nothing was saved."},
      {[] { ParseWholeNumber("Range", "2147483648"); },
       "\"Range\": '2147483648' is not a valid integer value. Nothing was saved."},
      {[] { ParseByteValue("Split up into", "300"); },
       "\"Split up into\": Range check error: 300 is outside 0 to 255. Nothing was saved."},
      {[] { ParseByteValue("Split up into", "-1"); },
       "\"Split up into\": Range check error: -1 is outside 0 to 255. Nothing was saved."},
      {[] { CheckBytePosition("Split up into missile", -1); },
       "\"Split up into missile\": Range check error: no entry is chosen. Nothing was saved."},
      {[] { CheckBytePosition("Split up into missile", 256); },
       "\"Split up into missile\": Range check error: 256 is outside 0 to 255. Nothing was "
       "saved."},
  };
  for (const Case& c : cases) {
    try {
      c.parse();
      ADD_FAILURE() << "no error for: " << c.message;
    } catch (const FieldError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace zkv
