/*
 * Paints the demo textures procedurally: each texel is computed on its own from its coordinates
 * and fixed colours, so a number gives the same pixels on every run. demo_texture hands
 * build_bmp24 a callback into texel, which picks a pattern and its colours by number. The patterns
 * vary brightness through shade and mix, and panels and cells take their irregularity from hash01.
 * No state is kept between texels.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "testkit/bitmap_builder.h"
#include "testkit/demo_content.h"

namespace zkv::testkit {

namespace {

constexpr int kSize = 256;

// Clamping comes before the cast, since converting a float far outside 0..255 to a byte is
// undefined; the fraction is dropped.
std::uint8_t clamp8(float v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

Rgb shade(Rgb c, float f) { return {clamp8(c.r * f), clamp8(c.g * f), clamp8(c.b * f)}; }

Rgb mix(Rgb a, Rgb b, float t) {
  return {clamp8(a.r + (b.r - a.r) * t), clamp8(a.g + (b.g - a.g) * t),
          clamp8(a.b + (b.b - a.b) * t)};
}

// A small deterministic hash in 0..1 for noise.
float hash01(int x, int y, int seed) {
  // Unsigned arithmetic wraps, so the grid index -1 that cells() passes near the image edge is
  // valid input.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Hull plating: 64 x 32 panels with dark seams, a light gradient per panel and rivets.
Rgb panels(int x, int y, Rgb base, int seed) {
  int px = x % 64, py = y % 32;
  if (px < 2 || py < 2) return shade(base, 0.45f);
  // Four one-texel rivets per panel. Bright bases saturate: 220 * 1.35 = 297 becomes 255.
  if ((px == 5 || px == 60) && (py == 5 || py == 28)) return shade(base, 1.35f);
  float panel = 0.85f + 0.25f * hash01(x / 64, y / 32, seed);
  float grad = 1.05f - 0.2f * static_cast<float>(py) / 32.0f;
  // seed + 1 gives the per-texel grain a different sequence from the per-panel brightness.
  float grain = 0.95f + 0.1f * hash01(x, y, seed + 1);
  return shade(base, panel * grad * grain);
}

// Diagonal warning stripes over a vertical gradient.
Rgb stripes(int x, int y, Rgb a, Rgb b) {
  bool band = ((x + y) / 24) % 2 == 0;
  float grad = 1.1f - 0.35f * static_cast<float>(y) / kSize;
  return shade(band ? a : b, grad);
}

// Organic cells: the distance to a jittered grid point, veined at the cell borders.
Rgb cells(int x, int y, Rgb base, Rgb vein, int seed) {
  float best = 1e9f, second = 1e9f;
  int cx = x / 32, cy = y / 32;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      int gx = cx + dx, gy = cy + dy;
      float fx = (static_cast<float>(gx) + hash01(gx, gy, seed)) * 32.0f;
      float fy = (static_cast<float>(gy) + hash01(gx, gy, seed + 7)) * 32.0f;
      float d = std::hypot(fx - static_cast<float>(x), fy - static_cast<float>(y));
      if (d < best) {
        // The former nearest point becomes the second nearest; the veins need both distances.
        second = best;
        best = d;
      } else if (d < second) {
        second = d;
      }
    }
  }
  // With best = 10 and second = 13, edge is 0.5, half vein and half cell colour. On a border the
  // two distances are equal and only the vein shows.
  float edge = std::min(1.0f, (second - best) / 6.0f);
  return mix(vein, shade(base, 0.7f + 0.5f * best / 32.0f), edge);
}

// An exhaust glow: bright centre fading to a dark rim.
Rgb glow(int x, int y, Rgb hot, Rgb rim) {
  float d = std::hypot(static_cast<float>(x - kSize / 2), static_cast<float>(y - kSize / 2));
  // The rim colour is reached 153.6 texels from the centre, so only the corners, up to 181 away,
  // need the limit.
  float t = std::min(1.0f, d / (kSize * 0.6f));
  Rgb c = mix(hot, rim, t);
  return (static_cast<int>(d) / 16) % 2 == 0 ? c : shade(c, 0.85f);
}

Rgb texel(std::int32_t number, int x, int y) {
  switch (number) {
    case 17:
      return panels(x, y, {120, 140, 165}, 17);
    case 18:
      return stripes(x, y, {210, 120, 30}, {50, 50, 58});
    case 21:
      return panels(x, y, {150, 70, 55}, 21);
    case 22:
      return stripes(x, y, {230, 200, 40}, {25, 25, 25});
    case 31:
      return panels(x, y, {95, 120, 85}, 31);
    case 32:
      return cells(x, y, {140, 90, 50}, {60, 40, 25}, 32);
    case 41:
      return cells(x, y, {120, 60, 150}, {230, 120, 255}, 41);
    case 51:
      return panels(x, y, {220, 225, 230}, 51);
    case 52:
      return stripes(x, y, {40, 80, 200}, {230, 230, 240});
    case 61:
      return glow(x, y, {255, 220, 120}, {160, 50, 10});
    case 62:
      return panels(x, y, {200, 110, 40}, 62);
    case 71:
      return panels(x, y, {110, 115, 70}, 71);
    // Texture 72 is drawn here, as is a number without a case of its own.
    default:
      return stripes(x, y, {70, 75, 60}, {35, 38, 30});
  }
}

}  // namespace

std::vector<std::int32_t> demo_texture_numbers() {
  return {17, 18, 21, 22, 31, 32, 41, 51, 52, 61, 62, 71, 72};
}

Bytes demo_texture(std::int32_t number) {
  return build_bmp24(kSize, kSize, [number](int x, int y) { return texel(number, x, y); });
}

}  // namespace zkv::testkit
