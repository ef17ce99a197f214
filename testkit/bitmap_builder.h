// Uncompressed 24-bit Windows bitmaps (.bmp) for the textures in mat\.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "testkit/iff_builder.h"

namespace zkv::testkit {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// Rows are stored bottom-up and padded to a multiple of 4 bytes; `pixel` is asked with y = 0
// for the top row.
Bytes build_bmp24(int width, int height, const std::function<Rgb(int x, int y)>& pixel);

// The texture file for a face's texture number: the number in decimal, padded on the left with
// "0" to eight characters, and ".bmp" (17 -> "00000017.bmp").
std::string texture_file_name(std::int32_t number);

}  // namespace zkv::testkit
