// The viewer's model transform: a 4 x 4 matrix kept the way OpenGL keeps its
// matrices (column by column). Every operation multiplies on the right, as the
// fixed-function matrix calls do, so it acts in the model's own coordinates.
#pragma once

#include <array>

namespace zkv {

struct Point3 {
  float x = 0, y = 0, z = 0;
};

class ViewMatrix {
 public:
  ViewMatrix() { LoadIdentity(); }

  void LoadIdentity();
  // A rotation by `degrees` about the axis (x, y, z), as glRotatef; an axis of
  // (almost) no length leaves the matrix as it is.
  void Rotate(float degrees, float x, float y, float z);
  void Translate(float x, float y, float z);
  void Scale(float x, float y, float z);

  // The matrix applied to a point (w = 1).
  Point3 Apply(Point3 p) const;
  // Column-major, for glLoadMatrixf.
  const float* data() const { return m_.data(); }
  float at(int row, int column) const { return m_[static_cast<std::size_t>(column * 4 + row)]; }

 private:
  void MultiplyRight(const std::array<float, 16>& b);
  std::array<float, 16> m_{};
};

// The view that fits a model of the radius into the window: scaled by
// 1 / radius * 10/11, then turned about x, y and z by the angles (degrees).
ViewMatrix FittedView(float radius, float angle_x, float angle_y, float angle_z);

}  // namespace zkv
