/*
 * Checks the conversions between page text, whole numbers and the 32-bit floats of game files. A
 * typed number goes through StrToInt and StoreSingle into a float, and ShowSingle turns such a
 * float back into text. Both directions multiply by a scale, and showing rounds halves to the even
 * neighbour. The last test ties the two together by checking how far a whole number survives the
 * round trip.
 */
#include "gamefile/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "gamefile/errors.h"

namespace zkv {
namespace {

TEST(NumbersTest, RoundsHalvesToTheEvenNeighbour) {
  const std::pair<long double, std::int64_t> cases[] = {
      {250.5L, 250}, {251.5L, 252}, {1234.5L, 1234}, {1235.5L, 1236}, {0.5L, 0},
      {-0.5L, 0},    {-1.5L, -2},   {2.4999L, 2},    {-7.6L, -8},     {12.5L, 12},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
  EXPECT_THROW(RoundHalfEven(std::numeric_limits<long double>::quiet_NaN()), InvalidFloatError);
  EXPECT_THROW(RoundHalfEven(1e30L), RangeError);
}

TEST(NumbersTest, ScaledValuesUseExtendedPrecision) {
  EXPECT_EQ(ShowSingle(0.25f, 1000), "250");
  EXPECT_EQ(ShowSingle(0.333f, 1000), "333");
  EXPECT_EQ(ShowSingle(0.35f, 100), "35");
  EXPECT_EQ(ShowSingle(1.234f, 100), "123");
  EXPECT_EQ(ShowSingle(0.125f, 100), "12");  // 12.5: to the even neighbour
  // 250 times 0.001 must be stored as exactly 0.25, which is 0x3E800000; the lowest byte comes
  // first in memory on a little-endian machine.
  const float quarter = StoreSingle(250, 0.001L);
  unsigned char bytes[4];
  std::memcpy(bytes, &quarter, 4);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0x00);
  EXPECT_EQ(bytes[2], 0x80);
  EXPECT_EQ(bytes[3], 0x3E);
  EXPECT_EQ(StoreSingle(35, 0.01L), 0.35f);
  EXPECT_EQ(StoreSingle(-7), -7.0f);
}

TEST(NumbersTest, StrToIntAcceptsDecimalIntegersOnly) {
  EXPECT_EQ(StrToInt("0"), 0);
  EXPECT_EQ(StrToInt("-2147483648"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(StrToInt("2147483647"), 2147483647);
  for (const char* bad : {"", "-", "+", "2147483648", "12 ", " 12", "1.5", "0x10", "abc"}) {
    EXPECT_FALSE(TryStrToInt(bad).has_value()) << bad;
  }
  try {
    StrToInt("4x");
    FAIL() << "no error";
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "'4x' is not a valid integer value");
  }
}

TEST(NumbersTest, CheckedProductsAndRanges) {
  EXPECT_EQ(MultiplyChecked(999, 110), 109890);
  // The product 4000000000 is above 2147483647, the largest signed 32-bit value, and must throw
  // instead of wrapping to a negative number.
  EXPECT_THROW(MultiplyChecked(2000000000, 2), OverflowError);
  EXPECT_EQ(CheckRange(255, 0, 255), 255);
  EXPECT_THROW(CheckRange(256, 0, 255), RangeError);
}

TEST(NumbersTest, TextHelpers) {
  EXPECT_EQ(Trim("  \t a b \r\n"), "a b");
  EXPECT_TRUE(EqualsNoCase("Kestrel.IFF", "kestrel.iff"));
  // A plain byte comparison would give the opposite answer, as 'B' (0x42) comes before 'a' (0x61).
  EXPECT_TRUE(LessNoCase("apple", "Banana"));
  EXPECT_FALSE(LessNoCase("banana", "Apple"));
  EXPECT_EQ(LowerAscii("ViPeR.IFF"), "viper.iff");
}

// The largest and smallest whole numbers a single holds and reads back as
// themselves, per page unit; the next one out does not.
TEST(NumbersTest, StoredWholeRangeIsWhatASingleReadsBackAsItself) {
  struct Case {
    long double store, show;
    std::int64_t low, high;
  };
  // Just below 2147483648 neighbouring singles lie 128 apart, so with scale 1 the largest whole
  // number that fits is 2147483648 - 128 = 2147483520.
  const Case cases[] = {
      {1.0L, 1.0L, -2147483648LL, 2147483520LL},
      {0.001L, 1000.0L, -2147483500LL, 2147483500LL},
      {0.01L, 100.0L, -2147483600LL, 2147483600LL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoredWholeMinimum(c.store, c.show), c.low) << c.show;
    EXPECT_EQ(StoredWholeMaximum(c.store, c.show), c.high) << c.show;
    const auto shown = [&](std::int64_t i) {
      return RoundHalfEven(
          static_cast<long double>(StoreSingle(static_cast<std::int32_t>(i), c.store)) * c.show);
    };
    EXPECT_EQ(shown(c.high), c.high);
    EXPECT_NE(shown(c.high + 1), c.high + 1);
  }
  EXPECT_EQ(TryParseWhole("99999999999"), 99999999999LL);
  EXPECT_EQ(TryParseWhole("-12"), -12);
  // Digits beyond 64 bits give the largest 64-bit value, while text that is no whole number gives
  // no value.
  EXPECT_EQ(TryParseWhole("99999999999999999999999"), 9223372036854775807LL);
  EXPECT_EQ(TryParseWhole("1e3"), std::nullopt);
  EXPECT_EQ(TryParseWhole("-"), std::nullopt);
  EXPECT_EQ(TryStrToInt("2147483648"), std::nullopt);
  EXPECT_EQ(TryStrToInt("-2147483648"), -2147483648LL);
}

}  // namespace
}  // namespace zkv
