#include "models/gl_colour.h"

#include <gtest/gtest.h>

#include <vector>

namespace zkv {
namespace {

TEST(ColorToGl, SplitsTheWindowsColourWithTruncatingDivision) {
  struct Case {
    std::int32_t colour;
    std::array<float, 4> gl;
  };
  // For -131077, which is -2 * 65536 - 5, red is -5, green is -512 % 256 = 0 and blue is -2.
  // Shifts and masks would give other numbers.
  const Case cases[] = {
      {0x00FF8000, {0, 128 / 255.0f, 1, 1}},  // red 0, green 128, blue 255
      {0x00030201, {1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 1}},
      {0x00FFFFFF, {1, 1, 1, 1}},
      {0, {0, 0, 0, 1}},
      // A point outside a bitmap: remainders keep the sign.
      {-1, {-1 / 255.0f, 0, 0, 1}},
      {-131077, {-5 / 255.0f, 0, -2 / 255.0f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    const std::array<float, 4> gl = ColorToGl(c.colour);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(gl[i], c.gl[i]) << i;
  }
}

TEST(FillTexels, ASmallBitmapFillsItsCornerTransposedAndTheRestIsOutside) {
  // 42 is no valid colour part here, so a texel left unwritten would stand out.
  std::vector<float> texels(kTexelFloats, 42.0f);
  int calls = 0, max_x = -1, max_y = -1;
  // Each pixel's colour says where it is: red = column, green = row.
  FillTexels(std::span<float, kTexelFloats>(texels.data(), kTexelFloats), 128, 100,
             [&](int x, int y) {
               ++calls;
               max_x = std::max(max_x, x);
               max_y = std::max(max_y, y);
               return x | (y << 8) | (0x7F << 16);
             });
  EXPECT_EQ(calls, 128 * 100);
  EXPECT_EQ(max_x, 127);
  EXPECT_EQ(max_y, 99);
  const auto texel = [&](int row, int column) {
    // Four floats per texel, row after row.
    const float* t = &texels[(static_cast<std::size_t>(row) * kTextureSize + column) * 4];
    return std::array<float, 4>{t[0], t[1], t[2], t[3]};
  };
  // Row x, texel y holds the pixel at column x, row y.
  EXPECT_EQ(texel(3, 7), ColorToGl(3 | (7 << 8) | (0x7F << 16)));
  EXPECT_EQ(texel(127, 99), ColorToGl(127 | (99 << 8) | (0x7F << 16)));
  // Texels beyond the bitmap get the colour -1, and the call count shows that the callback is not
  // asked for them.
  EXPECT_EQ(texel(128, 0), ColorToGl(-1));
  EXPECT_EQ(texel(0, 100), ColorToGl(-1));
  EXPECT_EQ(texel(255, 255), ColorToGl(-1));
}

TEST(FillTexels, ALargerBitmapGivesOnlyItsTopLeft256Pixels) {
  std::vector<float> texels(kTexelFloats);
  int calls = 0;
  FillTexels(std::span<float, kTexelFloats>(texels.data(), kTexelFloats), 300, 400,
             [&](int x, int y) {
               ++calls;
               return (x + y) % 256;
             });
  EXPECT_EQ(calls, 256 * 256);
  // The last texel is pixel (255, 255): 510 % 256 = 254 in red.
  EXPECT_FLOAT_EQ(texels[(255 * 256 + 255) * 4], (510 % 256) / 255.0f);
}

// One image filled again and again writes only where its last bitmap lay:
// whatever the order of the sizes, every texel is the new bitmap's or outside.
TEST(FillTexels, AnImageFilledAgainHoldsOnlyTheNewBitmap) {
  std::vector<float> texels(kTexelFloats, 42.0f);
  const std::span<float, kTexelFloats> image(texels.data(), kTexelFloats);
  TexelExtent drawn;
  const std::pair<int, int> sizes[] = {{300, 7}, {5, 260}, {0, 0}, {16, 8}, {3, 2}, {256, 256}};
  int fill = 0;
  for (const auto& [width, height] : sizes) {
    ++fill;
    FillTexels(
        image, width, height, [&](int x, int y) { return fill | (x << 8) | (y << 16); }, &drawn);
    const int rows = std::min(width, kTextureSize), columns = std::min(height, kTextureSize);
    EXPECT_EQ(drawn.rows, rows);
    EXPECT_EQ(drawn.columns, columns);
    for (int x = 0; x < kTextureSize; ++x) {
      for (int y = 0; y < kTextureSize; ++y) {
        const float* t = &texels[(static_cast<std::size_t>(x) * kTextureSize + y) * 4];
        const std::array<float, 4> want =
            x < rows && y < columns ? ColorToGl(fill | (x << 8) | (y << 16)) : ColorToGl(-1);
        ASSERT_EQ((std::array<float, 4>{t[0], t[1], t[2], t[3]}), want)
            << width << "x" << height << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace zkv
