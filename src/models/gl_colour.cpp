/*
 * Turns bitmap pixels into the float texels that OpenGL takes. FillTexels asks its callback for
 * each pixel inside the image, converts it with ColorToGl, and uses the caller's extent to clear
 * only what an earlier, larger bitmap left behind.
 */
#include "models/gl_colour.h"

#include <algorithm>

namespace zkv {

std::array<float, 4> ColorToGl(std::int32_t colour) {
  // C++ division truncates towards zero, as the conversion requires.
  return {static_cast<float>(colour % 256) / 255.0f,
          static_cast<float>((colour % 65536) / 256) / 255.0f,
          static_cast<float>(colour / 65536) / 255.0f, 1.0f};
}

void FillTexels(std::span<float, kTexelFloats> texels, int width, int height,
                const std::function<std::int32_t(int x, int y)>& colour_at, TexelExtent* drawn) {
  const int inside_x = std::clamp(width, 0, kTextureSize);
  const int inside_y = std::clamp(height, 0, kTextureSize);
  const TexelExtent before = drawn ? *drawn : TexelExtent{};
  const std::array<float, 4> outside = ColorToGl(-1);
  const auto texel = [&](int x, int y) {
    return texels.begin() + (static_cast<std::ptrdiff_t>(x) * kTextureSize + y) * 4;
  };
  // Outside texels from `first` on, where the image may not hold them yet.
  const auto fill_outside = [&](int x, int first) {
    for (int y = first; y < before.columns; ++y)
      std::copy(outside.begin(), outside.end(), texel(x, y));
  };
  // After a 100 x 50 bitmap, one of 64 x 80 writes 80 texels in rows 0 to 63, with nothing to
  // clear there, and then clears texels 0 to 49 of rows 64 to 99.
  for (int x = 0; x < std::max(inside_x, before.rows); ++x) {
    const int inside = x < inside_x ? inside_y : 0;
    for (int y = 0; y < inside; ++y) {
      const std::array<float, 4> colour = ColorToGl(colour_at(x, y));
      std::copy(colour.begin(), colour.end(), texel(x, y));
    }
    if (x < before.rows) fill_outside(x, inside);
  }
  if (drawn) *drawn = {inside_x, inside_y};
}

}  // namespace zkv
