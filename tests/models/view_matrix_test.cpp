#include "models/view_matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zkv {
namespace {

void ExpectPoint(Point3 got, Point3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST(ViewMatrix, RotationsFollowTheRightHandRule) {
  struct Case {
    Point3 axis, point, result;
  };
  const Case cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 5}, {1, 0, 0}, {0, 1, 0}},  // the axis's length does not matter
  };
  for (const Case& c : cases) {
    ViewMatrix m;
    m.Rotate(90, c.axis.x, c.axis.y, c.axis.z);
    ExpectPoint(m.Apply(c.point), c.result);
  }
  ViewMatrix tilted;
  tilted.Rotate(37, 1, 2, -3);
  ExpectPoint(tilted.Apply({2, 4, -6}), {2, 4, -6});  // a point on the axis stays
}

TEST(ViewMatrix, EveryStepActsInTheModelsOwnCoordinates) {
  ViewMatrix m;
  m.Translate(1, 0, 0);
  m.Scale(2, 2, 2);
  m.Translate(1, 0, 0);  // one model unit = two units after the scale
  ExpectPoint(m.Apply({0, 0, 0}), {3, 0, 0});

  ViewMatrix r;
  r.Rotate(90, 0, 0, 1);
  r.Translate(1, 0, 0);  // along the turned x axis
  ExpectPoint(r.Apply({0, 0, 0}), {0, 1, 0});
}

TEST(ViewMatrix, AnAxisOfNoLengthLeavesTheMatrixAlone) {
  ViewMatrix m;
  m.Scale(3, 3, 3);
  m.Rotate(1, 0, 0, 0);
  ExpectPoint(m.Apply({1, 1, 1}), {3, 3, 3});
  m.LoadIdentity();
  ExpectPoint(m.Apply({1, 2, 3}), {1, 2, 3});
}

}  // namespace
}  // namespace zkv
