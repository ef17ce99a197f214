/*
 * Checks how a table of field rows moves values between a record's bytes and the whole numbers
 * shown on a page. ReadFields decodes a record through the rows, WriteFields checks values and
 * encodes them back, and ApplyFieldSettings changes values by field name. The record tests share
 * one table, kRows, and the builder Record, whose layout has to match it. A refused write or
 * setting must leave the record or the values as they were.
 */
#include "gamefile/record_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>

#include "testkit/iff_builder.h"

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
  // Text that is no 32-bit integer and a missing choice (-1) end in "Nothing was saved.", while a
  // number outside a byte gets the range text. 2147483648 is one too many for 32 bits and so
  // counts as bad text.
  const Case cases[] = {
      {[] { ParseWholeNumber("Damage", "12a"); },
       "\"Damage\": '12a' is not a valid integer value. Nothing was saved."},
      {[] { ParseWholeNumber("Name", ""); },
       "\"Name\": '' is not a valid integer value. Nothing was saved."},
      {[] { ParseWholeNumber("Range", "2147483648"); },
       "\"Range\": '2147483648' is not a valid integer value. Nothing was saved."},
      {[] { ParseByteValue("Split up into", "300"); },
       "Range check error\nSplit up into: 300 is outside 0 to 255"},
      {[] { ParseByteValue("Split up into", "-1"); },
       "Range check error\nSplit up into: -1 is outside 0 to 255"},
      {[] { CheckBytePosition("Split up into missile", -1); },
       "\"Split up into missile\": no entry is chosen. Nothing was saved."},
      {[] { CheckBytePosition("Split up into missile", 256); },
       "Range check error\nSplit up into missile: 256 is outside 0 to 255"},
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

namespace tk = testkit;

// One row of every type, on a record of 20 bytes.
constexpr std::array<FieldRow, 7> kRows = {{
    {"plain", "Plain", "Edit1", 0, FieldType::kSingle},
    {"time", "Time (ms)", "Edit2", 4, FieldType::kSingle, kMilliseconds, "ms"},
    {"whole", "Whole", "Edit3", 8, FieldType::kInt32},
    {"count", "Count", "Edit4", 12, FieldType::kByte},
    {"yes", "yes", "Box1", 13, FieldType::kBool},
    {"bit_a", "bit a", "Box2", 14, FieldType::kFlag, kPlain, "", 0x800},
    {"bit_b", "bit b", "Box3", 14, FieldType::kFlag, kPlain, "", 0x001},
}};

// The order and widths must match the offsets in kRows: singles at 0 and 4, the integer at 8,
// bytes at 12 and 13, the flag word at 14. The last 4 bytes bring the record to 20.
tk::Bytes Record(float plain, float time, std::int32_t whole, std::uint8_t count, std::uint8_t yes,
                 std::uint16_t flags) {
  tk::Bytes b;
  tk::append_f32(b, plain);
  tk::append_f32(b, time);
  tk::append_i32(b, whole);
  tk::append_u8(b, count);
  tk::append_u8(b, yes);
  tk::append_le16(b, flags);
  tk::append_bytes(b, tk::pattern_bytes(4, 0x70));  // no row: never written
  return b;
}

TEST(RecordFieldsTest, EachTypeIsShownAsThePageShowsIt) {
  // The flag rows start at 14 and take a 2-byte word, so the rows end at 16 although the record
  // has 20 bytes.
  EXPECT_EQ(FieldsEnd(kRows), 16);
  // 0x1801 holds both row bits, 0x800 and 0x001, plus 0x1000, which has no row. The bool byte 2
  // must show as 1.
  const tk::Bytes record = Record(1234.5f, 0.0625f, -7, 200, 2, 0x1801);
  const FieldValues<7> shown = ReadFields(kRows, record);
  // Halves go to the even neighbour, also after the scaling: 62.5 ms shows as 62.
  EXPECT_EQ(shown, (FieldValues<7>{1234, 62, -7, 200, 1, 1, 1}));
  EXPECT_EQ(ReadFields(kRows, Record(1235.5f, 0.25f, 0, 0, 0, 0x1000)),
            (FieldValues<7>{1236, 250, 0, 0, 0, 0, 0}));

  struct Case {
    float plain;
    const char* error;
  };
  // The last value is finite but exceeds 2^63, about 9.22e18, so it cannot be rounded into a
  // 64-bit integer.
  const Case unreadable[] = {
      {std::numeric_limits<float>::infinity(), "Invalid floating point operation"},
      {std::numeric_limits<float>::quiet_NaN(), "Invalid floating point operation"},
      {9.3e18f, "Range check error"},
  };
  for (const Case& c : unreadable) {
    try {
      ReadFields(kRows, Record(c.plain, 0, 0, 0, 0, 0));
      ADD_FAILURE() << c.plain;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.error) << c.plain;
    }
  }
  // A row beyond the record's bytes.
  EXPECT_THROW(ReadField(kRows[6], tk::truncated(record, 15)), RangeError);
}

TEST(RecordFieldsTest, WritingChangesOnlyTheBytesOfTheRows) {
  // 0xF00F has bit 0x001 and several bits without a row but lacks 0x800, so writing 1 and 0 to the
  // two flags has to turn one bit on and clear the rest.
  tk::Bytes record = Record(1, 2, 3, 4, 5, 0xF00F);
  WriteFields(kRows, FieldValues<7>{-640, 333, 2147483647, 255, 1, 1, 0}, record);
  // The flag word is made from its rows alone: the bits without a row go.
  EXPECT_EQ(record, Record(-640, static_cast<float>(333 * 0.001L), 2147483647, 255, 1, 0x800));
  WriteFields(kRows, FieldValues<7>{0, 250, -1, 0, 0, 0, 1}, record);
  EXPECT_EQ(record, Record(0, 0.25f, -1, 0, 0, 0x001));
}

TEST(RecordFieldsTest, AValueOutsideItsRowWritesNothing) {
  struct Case {
    std::size_t row;
    std::int64_t value;
    const char* message;
  };
  const Case cases[] = {
      {0, 2147483648LL,
       "Range check error\nPlain: 2147483648 is outside -2147483648 to 2147483520"},
      {2, -2147483649LL,
       "Range check error\nWhole: -2147483649 is outside -2147483648 to 2147483647"},
      {3, 256, "Range check error\nCount: 256 is outside 0 to 255"},
      {4, 2, "Range check error\nyes: 2 is outside 0 to 1"},
      {6, -1, "Range check error\nbit b: -1 is outside 0 to 1"},
  };
  for (const Case& c : cases) {
    const tk::Bytes before = Record(1, 2, 3, 4, 5, 6);
    tk::Bytes record = before;
    // The other values are valid and differ from the record, so a write that checked row by row
    // would leave a trace, above all when the bad value is in row 6, the last one.
    FieldValues<7> values{9, 9, 9, 9, 1, 1, 1};
    values[c.row] = c.value;
    try {
      WriteFields(kRows, values, record);
      ADD_FAILURE() << c.message;
    } catch (const FieldError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(record, before) << c.message;
  }
}

TEST(RecordFieldsTest, SettingsByNameAreCheckedBeforeAnyIsApplied) {
  FieldValues<7> values{1, 2, 3, 4, 0, 0, 0};
  const std::vector<FieldSetting> good = {{"count", "17"}, {"bit_a", "1"}, {"time", "-5"}};
  ApplyFieldSettings(kRows, values, good, "thing");
  EXPECT_EQ(values, (FieldValues<7>{1, -5, 3, 17, 0, 1, 0}));

  struct Case {
    std::vector<FieldSetting> settings;
    const char* message;
  };
  // Where a valid setting for plain comes first, applying the settings one by one would turn 1
  // into 8 before the bad one is met; the comparison with the earlier values catches that.
  const Case refused[] = {
      {{{"plain", "8"}, {"speed", "640"}},
       "\"speed\": a thing has no such field (its fields: plain, time, whole, count, yes, bit_a, "
       "bit_b). Nothing was saved."},
      {{{"plain", "8"}, {"count", "256"}}, "Range check error\ncount: 256 is outside 0 to 255"},
      {{{"plain", "8"}, {"yes", "2"}}, "Range check error\nyes: 2 is outside 0 to 1"},
      {{{"whole", "12.5"}}, "\"whole\": '12.5' is not a valid integer value. Nothing was saved."},
      {{{"whole", ""}}, "\"whole\": '' is not a valid integer value. Nothing was saved."},
  };
  for (const Case& c : refused) {
    const FieldValues<7> before = values;
    try {
      ApplyFieldSettings(kRows, values, c.settings, "thing");
      ADD_FAILURE() << c.message;
    } catch (const FieldError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(values, before) << c.message;
  }
}

TEST(RecordFieldsTest, PageTextsKeepTheirOwnErrorsWhenAsked) {
  EXPECT_EQ(ParseFieldValue(kRows[0], "-12"), -12);
  // ParseFieldValue lets the conversion or range error through, while ParseFieldText takes the
  // caller's label and throws a FieldError.
  EXPECT_THROW(ParseFieldValue(kRows[0], "x"), ConvertError);
  EXPECT_THROW(ParseFieldValue(kRows[3], "300"), RangeError);
  EXPECT_EQ(ParseFieldText(kRows[4], "1", "needs ammo"), 1);
  EXPECT_THROW(ParseFieldText(kRows[4], "5", "needs ammo"), FieldError);
}

}  // namespace
}  // namespace zkv
