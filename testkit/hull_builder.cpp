/*
 * Builds a mesh quad by quad: add_block turns a tapered box into six add_quad calls, and each quad
 * appends its own normal, corners, vertices and face to mesh_. The indices stored in faces and
 * corners are list sizes read just before the matching append, so the order of those steps
 * matters. finish works on a copy, so more blocks can be added after it.
 */
#include "testkit/hull_builder.h"

#include <algorithm>
#include <cmath>

namespace zkv::testkit {

namespace {

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Follows the right-hand rule over a, b, c, so the corner order decides which way a face looks.
Vec3 unit_normal(Vec3 a, Vec3 b, Vec3 c) {
  Vec3 u = sub(b, a), v = sub(c, a);
  Vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // Points on one line have no normal; a fixed unit vector avoids dividing by zero.
  if (len == 0) return {0, 0, 1};
  return {n.x / len, n.y / len, n.z / len};
}

float length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

void HullBuilder::add_quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, std::int32_t texture) {
  Vec3 n = unit_normal(a, b, c);
  float ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
  MeshFace f;
  f.normal = static_cast<std::int32_t>(mesh_.normals.size());
  f.texture = texture;
  f.first_corner = static_cast<std::int32_t>(mesh_.corners.size());
  f.corner_count = 4;
  mesh_.normals.push_back(n);
  for (Vec3 p : {a, b, c, d}) {
    // Project onto the plane the face is most nearly parallel to.
    float u = ax >= ay && ax >= az ? p.z : p.x;
    // A face looking along x maps by (z, y), along y by (x, z), along z by (x, y). With a span of
    // 20, position 30 becomes 1.5 repetitions.
    float v = ay >= ax && ay >= az ? p.z : p.y;
    mesh_.corners.push_back(
        {static_cast<std::int32_t>(mesh_.vertices.size()), 0, u / span_, v / span_});
    mesh_.vertices.push_back(p);
  }
  mesh_.faces.push_back(f);
}

void HullBuilder::add_block(float x, float y, float z0, float z1, float w0, float h0, float w1,
                            float h1, std::int32_t texture) {
  auto corner = [&](bool back, int sx, int sy) {
    float w = back ? w1 : w0, h = back ? h1 : h0;
    return Vec3{x + sx * w / 2, y + sy * h / 2, back ? z1 : z0};
  };
  Vec3 f00 = corner(false, -1, -1), f10 = corner(false, 1, -1);
  Vec3 f11 = corner(false, 1, 1), f01 = corner(false, -1, 1);
  Vec3 b00 = corner(true, -1, -1), b10 = corner(true, 1, -1);
  Vec3 b11 = corner(true, 1, 1), b01 = corner(true, -1, 1);
  // These corner orders give outward normals as long as z0 < z1 and the sizes are positive;
  // swapping z0 and z1 turns all six inward.
  add_quad(f00, f01, f11, f10, texture);  // z0 end
  add_quad(b00, b10, b11, b01, texture);  // z1 end
  add_quad(f01, b01, b11, f11, texture);  // top
  add_quad(f00, f10, b10, b00, texture);  // bottom
  add_quad(f00, b00, b01, f01, texture);  // left
  add_quad(f10, f11, b11, b10, texture);  // right
}

void HullBuilder::add_mirrored_block(float x, float y, float z0, float z1, float w0, float h0,
                                     float w1, float h1, std::int32_t texture) {
  add_block(x, y, z0, z1, w0, h0, w1, h1, texture);
  add_block(-x, y, z0, z1, w0, h0, w1, h1, texture);
}

MeshSpec HullBuilder::finish(std::vector<MeshHardpoint> hardpoints) const {
  MeshSpec m = mesh_;
  float r = 0;
  for (const Vec3& v : m.vertices) r = std::max(r, length(v));
  for (const MeshHardpoint& h : hardpoints) r = std::max(r, length(h.position));
  // Adds a 5% margin and rounds up: a farthest point at 10 gives 10.5, then 11.
  m.radius = std::ceil(r * 1.05f);
  m.hardpoints = std::move(hardpoints);
  return m;
}

}  // namespace zkv::testkit
