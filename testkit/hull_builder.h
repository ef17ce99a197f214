// Composes simple ship hulls (tapered blocks) into a MeshSpec for the demo models, with one
// normal per face and texture coordinates projected onto the face's main plane.
#pragma once

#include <cstdint>
#include <vector>

#include "testkit/mesh_builder.h"

namespace zkv::testkit {

class HullBuilder {
 public:
  // Model units per repetition of the texture.
  explicit HullBuilder(float texture_span) : span_(texture_span) {}

  // A block along the z axis from z0 to z1 whose rectangular cross-section, centred on
  // (x, y), is w0 x h0 at z0 and w1 x h1 at z1 (full widths and heights).
  void add_block(float x, float y, float z0, float z1, float w0, float h0, float w1, float h1,
                 std::int32_t texture);
  // The same block mirrored at x = 0 as well (a pair of wings or pods).
  void add_mirrored_block(float x, float y, float z0, float z1, float w0, float h0, float w1,
                          float h1, std::int32_t texture);
  void add_quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, std::int32_t texture);

  // The mesh so far with these hardpoints; the radius holds every vertex and hardpoint.
  MeshSpec finish(std::vector<MeshHardpoint> hardpoints) const;

 private:
  float span_;
  MeshSpec mesh_;
};

}  // namespace zkv::testkit
