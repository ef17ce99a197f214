/*
 * Turns Windows colour values into OpenGL floats and lays a bitmap out as a fixed-size float
 * texture image.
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
                const std::function<std::int32_t(int x, int y)>& colour_at) {
  // Larger bitmaps are cropped, not scaled; a negative size leaves every texel outside.
  const int inside_x = std::clamp(width, 0, kTextureSize);
  const int inside_y = std::clamp(height, 0, kTextureSize);
  const std::array<float, 4> outside = ColorToGl(-1);
  for (int x = 0; x < kTextureSize; ++x) {
    for (int y = 0; y < kTextureSize; ++y) {
      const std::array<float, 4> texel =
          x < inside_x && y < inside_y ? ColorToGl(colour_at(x, y)) : outside;
      // Four floats per texel: x = 1, y = 2 starts at (256 + 2) * 4 = 1032.
      std::copy(texel.begin(), texel.end(),
                texels.begin() + (static_cast<std::ptrdiff_t>(x) * kTextureSize + y) * 4);
    }
  }
}

}  // namespace zkv
