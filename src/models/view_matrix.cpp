/*
 * Rotate, Translate and Scale each build a factor and hand it to MultiplyRight, the one place that
 * combines it with m_. Since the newest factor stands rightmost, Apply lets the last call act on a
 * point first. A point seen through FittedView is therefore turned about z, then y, then x, and
 * scaled last.
 */
#include "models/view_matrix.h"

#include <cmath>

namespace zkv {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

void ViewMatrix::LoadIdentity() {
  m_.fill(0);
  m_[0] = m_[5] = m_[10] = m_[15] = 1;
}

void ViewMatrix::MultiplyRight(const std::array<float, 16>& b) {
  // The product is gathered apart because each sum still reads the old m_.
  std::array<float, 16> r{};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m_[k * 4 + row] * b[column * 4 + k];
      r[column * 4 + row] = sum;
    }
  }
  m_ = r;
}

void ViewMatrix::Rotate(float degrees, float x, float y, float z) {
  const float length = std::sqrt(x * x + y * y + z * z);
  // The negated comparison also returns for a NaN length, before the divisions.
  if (!(length > 1.0e-4f)) return;
  x /= length;
  y /= length;
  z /= length;
  const double radians = static_cast<double>(degrees) * kPi / 180.0;
  const float c = static_cast<float>(std::cos(radians));
  const float s = static_cast<float>(std::sin(radians));
  const float t = 1 - c;
  // Column by column.
  const std::array<float, 16> r = {
      x * x * t + c,
      y * x * t + z * s,
      x * z * t - y * s,
      0,  //
      x * y * t - z * s,
      y * y * t + c,
      y * z * t + x * s,
      0,  //
      x * z * t + y * s,
      y * z * t - x * s,
      z * z * t + c,
      0,  //
      0,
      0,
      0,
      1,
  };
  MultiplyRight(r);
}

void ViewMatrix::Translate(float x, float y, float z) {
  MultiplyRight({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
}

void ViewMatrix::Scale(float x, float y, float z) {
  MultiplyRight({x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1});
}

Point3 ViewMatrix::Apply(Point3 p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

ViewMatrix FittedView(float radius, float angle_x, float angle_y, float angle_z) {
  ViewMatrix view;
  // With a radius of 2 the scale is about 0.4545, so a point 2 away from the origin lands at
  // 10/11, just inside 1.
  const float scale = 1.0f / radius * (10.0f / 11.0f);
  view.Scale(scale, scale, scale);
  view.Rotate(angle_x, 1, 0, 0);
  view.Rotate(angle_y, 0, 1, 0);
  view.Rotate(angle_z, 0, 0, 1);
  return view;
}

}  // namespace zkv
