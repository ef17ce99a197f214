/*
 * Checks loading, storing and appending of 16-bit and 32-bit numbers and of single floats against
 * bytes written out by hand, so the expected results do not depend on the byte order of the
 * machine.
 */
#include "gamefile/byte_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zkv {
namespace {

TEST(ByteOrderTest, NumbersReadAndWriteInTheirOrder) {
  const std::uint8_t bytes[4] = {0x12, 0x34, 0xAB, 0xCD};
  EXPECT_EQ(LoadLe16(bytes), 0x3412);
  EXPECT_EQ(LoadBe16(bytes), 0x1234);
  EXPECT_EQ(LoadLe32(bytes), 0xCDAB3412u);
  EXPECT_EQ(LoadBe32(bytes), 0x1234ABCDu);
  EXPECT_EQ(SwapBytes16(0x1234), 0x3412);

  std::uint8_t out[4] = {};
  // Compares only as many bytes as are wanted: after the 16-bit stores the last two bytes of out
  // still hold the 32-bit value stored before.
  const auto same = [&out](std::vector<std::uint8_t> want) {
    return std::vector<std::uint8_t>(out, out + want.size()) == want;
  };
  StoreLe32(out, 0xCDAB3412u);
  EXPECT_TRUE(same({0x12, 0x34, 0xAB, 0xCD}));
  StoreBe32(out, 0xCDAB3412u);
  EXPECT_TRUE(same({0xCD, 0xAB, 0x34, 0x12}));
  StoreLe16(out, 0xBEEF);
  EXPECT_TRUE(same({0xEF, 0xBE}));
  StoreBe16(out, 0xBEEF);
  EXPECT_TRUE(same({0xBE, 0xEF}));

  std::vector<std::uint8_t> appended;
  AppendBe32(appended, 20);
  AppendLe32(appended, 0x01020304);
  EXPECT_EQ(appended, (std::vector<std::uint8_t>{0, 0, 0, 20, 4, 3, 2, 1}));
}

TEST(ByteOrderTest, SinglesAreLittleEndianBitPatterns) {
  struct Case {
    float value;
    std::uint8_t bytes[4];
  };
  // For example -3.5 is -1.75 times 2, which gives the bit pattern 0xC0600000, stored from its
  // lowest byte up.
  const Case cases[] = {
      {1.0f, {0x00, 0x00, 0x80, 0x3F}},
      {-3.5f, {0x00, 0x00, 0x60, 0xC0}},
      {0.0f, {0x00, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadLeSingle(c.bytes), c.value);
    // Filled with 0xFF so that the 0.0 case cannot pass unless the store really writes.
    std::uint8_t out[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    StoreLeSingle(out, c.value);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4),
              std::vector<std::uint8_t>(c.bytes, c.bytes + 4))
        << c.value;
    std::vector<std::uint8_t> appended;
    AppendLeSingle(appended, c.value);
    EXPECT_EQ(appended, std::vector<std::uint8_t>(c.bytes, c.bytes + 4)) << c.value;
  }
}

}  // namespace
}  // namespace zkv
