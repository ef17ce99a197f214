// The batch scaling rule: a share of the old value in percent, truncated
// toward zero, with a checked 32-bit product.
#include "tools/batch.h"

#include <gtest/gtest.h>

#include <limits>

#include "gamefile/errors.h"

namespace zkv {
namespace {

// The product is formed before the division: 999 x 110 = 109890, and a hundredth of that,
// truncated, is 1098. Dividing first would drop the remainder of 999 / 100 and give 9 x 110 = 990.
TEST(BatchTest, NewValueIsTheTruncatedShareOfTheOld) {
  struct Case {
    std::int32_t value, percent, expected;
  };
  const Case cases[] = {
      {1000, 110, 1100},
      {999, 110, 1098},  // 1098.9
      {-7, 50, -3},      // -3.5 toward zero
      {7, -50, -3},
      {-7, -50, 3},
      {1234, 100, 1234},
      {1234, 0, 0},
      {333, 150, 499},            // 499.5
      {21474836, 100, 21474836},  // the product is exactly the largest value
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleByPercent(c.value, c.percent), c.expected) << c.value << " x " << c.percent;
  }
}

TEST(BatchTest, ProductBeyondThirtyTwoBitsIsAnOverflowEvenWhenTheQuotientWouldFit) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // Each product leaves the 32-bit range although its hundredth would fit: 30000000 x 100 =
  // 3000000000, while the quotient is just 30000000 again. The last pair misses the range by one,
  // as -2147483648 x -1 = 2147483648.
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {30000000, 100}, {kMax, 2}, {-2600, 1000000}, {std::numeric_limits<std::int32_t>::min(), -1}};
  for (const auto& [value, percent] : cases) {
    EXPECT_THROW(ScaleByPercent(value, percent), OverflowError) << value << " x " << percent;
  }
}

TEST(BatchTest, TextsMustBeWholeNumbersTheFieldFirst) {
  EXPECT_EQ(ScaleTextByPercent("-7", "50"), -3);
  struct Case {
    const char* value;
    const char* percent;
    const char* error;
  };
  // In the second row both texts are bad and the error must name 12a, which shows that the value
  // is parsed before the percent.
  const Case bad[] = {
      {"1000", "", "'' is not a valid integer value"},
      {"12a", "", "'12a' is not a valid integer value"},
      {"1000", "11 0", "'11 0' is not a valid integer value"},
      {"1000", "1.5", "'1.5' is not a valid integer value"},
  };
  for (const Case& c : bad) {
    try {
      ScaleTextByPercent(c.value, c.percent);
      // Without this line a call that returns normally would skip the catch block and the case
      // would pass unnoticed.
      ADD_FAILURE() << "no error for " << c.value << " x " << c.percent;
    } catch (const ConvertError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

TEST(BatchTest, KindsInChooserOrderWithTheirPagesAndFieldCounts) {
  struct Case {
    BatchKind kind;
    const char* caption;
    const char* chooser;
    const char* save_button;
    std::size_t fields;
  };
  const Case cases[] = {{BatchKind::kShips, "Ships", "ComboBox1", "Button2", 27},
                        {BatchKind::kGuns, "Guns", "ComboBox4", "Button7", 5},
                        {BatchKind::kMissiles, "Missiles", "ComboBox5", "Button8", 11}};
  // An ASSERT, because the loop below indexes entries 0 to 2 and must not run on a shorter list.
  ASSERT_EQ(BatchKinds().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const BatchKindInfo& k = BatchKinds()[i];
    EXPECT_EQ(k.kind, cases[i].kind);
    // Addresses are compared, so BatchKindOf has to return the very entry of BatchKinds(); a copy
    // with equal contents would fail.
    EXPECT_EQ(&BatchKindOf(cases[i].kind), &k);
    EXPECT_STREQ(k.caption, cases[i].caption);
    EXPECT_STREQ(k.chooser, cases[i].chooser);
    EXPECT_STREQ(k.save_button, cases[i].save_button);
    EXPECT_EQ(k.fields.size(), cases[i].fields);
  }
}

}  // namespace
}  // namespace zkv
