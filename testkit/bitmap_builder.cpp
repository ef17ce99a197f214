/*
 * Builds a 24-bit bitmap in memory from a pixel callback, and makes the file name of a numbered
 * texture.
 */
#include "testkit/bitmap_builder.h"

namespace zkv::testkit {

Bytes build_bmp24(int width, int height, const std::function<Rgb(int x, int y)>& pixel) {
  // Rounds up to a multiple of 4: a width of 5 gives 15 bytes, and (15 + 3) / 4 * 4 = 16.
  const std::uint32_t row_bytes = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
  const std::uint32_t image_bytes = row_bytes * static_cast<std::uint32_t>(height);
  Bytes b;
  // BITMAPFILEHEADER
  append_text(b, "BM");
  append_le32(b, 14 + 40 + image_bytes);
  append_le32(b, 0);
  append_le32(b, 14 + 40);
  // BITMAPINFOHEADER
  append_le32(b, 40);
  append_i32(b, width);
  append_i32(b, height);  // positive: bottom-up
  append_le16(b, 1);      // planes
  append_le16(b, 24);     // bits per pixel
  append_le32(b, 0);      // BI_RGB
  append_le32(b, image_bytes);
  append_i32(b, 2835);  // 72 dpi
  append_i32(b, 2835);
  append_le32(b, 0);
  append_le32(b, 0);
  for (int y = height - 1; y >= 0; --y) {
    std::size_t row_start = b.size();
    for (int x = 0; x < width; ++x) {
      Rgb c = pixel(x, y);
      // The format stores blue first, then green, then red.
      append_u8(b, c.b);
      append_u8(b, c.g);
      append_u8(b, c.r);
    }
    b.resize(row_start + row_bytes, 0);
  }
  return b;
}

std::string texture_file_name(std::int32_t number) {
  std::string digits = std::to_string(number);
  // Without the test, 8 - size would wrap around for a longer number; nine digits or more are kept
  // whole.
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
  return digits + ".bmp";
}

}  // namespace zkv::testkit
