// Colours and texels for OpenGL, without OpenGL: the conversion of a Windows
// colour value and the filling of the viewer's texture image from a bitmap.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace zkv {

// Red, green, blue and alpha from a Windows colour value 0x00BBGGRR read as a
// signed 32-bit number. Remainders and quotients keep the sign of the value,
// so -1 (a point outside a bitmap) gives red -1/255, green 0, blue 0; OpenGL
// clamps that to black.
std::array<float, 4> ColorToGl(std::int32_t colour);

// The texture image is 256 x 256 texels of four floats.
inline constexpr int kTextureSize = 256;
inline constexpr std::size_t kTexelFloats =
    static_cast<std::size_t>(kTextureSize) * kTextureSize * 4;

// The part of a texel image that may hold other texels than ColorToGl(-1):
// rows [0, rows) and in each of them the texels [0, columns).
struct TexelExtent {
  int rows = kTextureSize;
  int columns = kTextureSize;
};

// Fills the texel image from a bitmap of width x height pixels: row x of the
// image holds column x of the bitmap (texel y of it is the pixel at column x,
// row y, row 0 at the top), so the image is the bitmap turned about its main
// diagonal. colour_at is asked only for pixels inside the bitmap and returns
// their Windows colour values; the texels outside it get ColorToGl(-1).
// `drawn` says where the image may hold others now (all of it, by default);
// only there are outside texels written, and afterwards it holds the
// bitmap's part, so that filling one image again and again costs no more
// than its bitmaps.
void FillTexels(std::span<float, kTexelFloats> texels, int width, int height,
                const std::function<std::int32_t(int x, int y)>& colour_at,
                TexelExtent* drawn = nullptr);

}  // namespace zkv
