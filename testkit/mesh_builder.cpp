/*
 * Turns a mesh description into the bytes of an IFF file together with the offsets at which its
 * items ended up. Each append function fixes the field order of one record type, records_data
 * strings the records together, and build_mesh writes the resulting chunks in the order the plan
 * gives. full_capacity_mesh only fills in a plan; it still has to go through build_mesh.
 */
#include "testkit/mesh_builder.h"

#include <cmath>

namespace zkv::testkit {

namespace {

void append_vec3(Bytes& d, const Vec3& v) {
  append_f32(d, v.x);
  append_f32(d, v.y);
  append_f32(d, v.z);
}

void append_corner(Bytes& d, const MeshCorner& c) {
  append_i32(d, c.vertex);
  append_i32(d, c.unused);
  append_f32(d, c.s);
  append_f32(d, c.t);
}

void append_face(Bytes& d, const MeshFace& f) {
  for (std::int32_t v :
       {f.normal, f.unused1, f.texture, f.first_corner, f.corner_count, f.unused5, f.unused6}) {
    append_i32(d, v);
  }
}

// A chunk's records one after another, each as append writes it.
template <class Record>
Bytes records_data(const std::vector<Record>& records, void (*append)(Bytes&, const Record&)) {
  Bytes d;
  for (const Record& r : records) append(d, r);
  return d;
}

// Each matrix row is three rotation numbers and one coordinate, so the position lies at data
// offsets 12, 28 and 44 and the name starts at 48.
Bytes hard_data(const MeshHardpoint& h) {
  Bytes d;
  const float position[3] = {h.position.x, h.position.y, h.position.z};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) append_f32(d, h.rotation[row * 3 + col]);
    append_f32(d, position[row]);
  }
  append_cstr(d, h.name);
  return d;
}

}  // namespace

// Items absent from the order keep offset -1 in the layout. One listed twice is written twice and
// the later offset stays, except that hard_chunks collects both sets.
BuiltMesh build_mesh(const MeshSpec& plan) {
  IffWriter w;
  MeshLayout l;
  w.begin_form("MESH");
  w.chunk("MHDR", pattern_bytes(12, 0x90));
  for (MeshItem item : plan.order) {
    switch (item) {
      case MeshItem::kVert:
        l.vert = w.chunk("VERT", records_data(plan.vertices, append_vec3));
        break;
      case MeshItem::kVtnm:
        l.vtnm = w.chunk("VTNM", records_data(plan.normals, append_vec3));
        break;
      case MeshItem::kFvrt:
        l.fvrt = w.chunk("FVRT", records_data(plan.corners, append_corner));
        break;
      case MeshItem::kFace:
        l.face = w.chunk("FACE", records_data(plan.faces, append_face));
        break;
      case MeshItem::kRadi: {
        Bytes d;
        append_f32(d, plan.radius);
        l.radi = w.chunk("RADI", d);
        break;
      }
      case MeshItem::kHard:
        l.hard_form = w.begin_form("HARD");
        for (const MeshHardpoint& h : plan.hardpoints) {
          l.hard_chunks.push_back(w.chunk("HARD", hard_data(h)));
        }
        if (!plan.foreign_in_hard.empty()) {
          w.chunk(plan.foreign_in_hard, pattern_bytes(56, 0x98));
        }
        w.end_form();
        break;
      case MeshItem::kTail:
        w.chunk("LODS", pattern_bytes(16, 0x9C));
        break;
    }
  }
  w.end_form();
  BuiltMesh out{w.take(), l};
  // Read from out.bytes because take() has already handed the buffer over.
  out.layout.size = static_cast<std::int32_t>(out.bytes.size());
  return out;
}

MeshSpec full_capacity_mesh() {
  constexpr int kVertices = 2049, kCorners = 8193, kFaces = 2049, kHardpoints = 512;
  MeshSpec m;
  for (int i = 0; i < kVertices; ++i) {
    // Points spread over a sphere of radius 50 (a Fibonacci lattice).
    float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / kVertices;
    // y stays strictly between -1 and 1, as i + 0.5 never reaches 0 or 2049, so the root is of a
    // positive number.
    float r = std::sqrt(1.0f - y * y);
    float a = 2.39996323f * static_cast<float>(i);
    Vec3 n{r * std::cos(a), y, r * std::sin(a)};
    m.normals.push_back(n);
    m.vertices.push_back({50 * n.x, 50 * n.y, 50 * n.z});
  }
  for (int i = 0; i < kCorners; ++i) {
    m.corners.push_back(
        {i % kVertices, 0, static_cast<float>(i % 4 / 2), static_cast<float>((i + 1) % 4 / 2)});
  }
  // 2046 quadrilaterals and 3 triangles use every corner once.
  int corner = 0;
  // 2046 * 4 + 3 * 3 = 8193, so corner ends exactly at kCorners.
  for (int f = 0; f < kFaces; ++f) {
    int count = f < 2046 ? 4 : 3;
    m.faces.push_back({f % kVertices, 0, 17, corner, count, 0, 0});
    corner += count;
  }
  m.radius = 50;
  for (int i = 0; i < kHardpoints; ++i) {
    // The highest index is 511 * 4 = 2044, inside the 2049 vertices.
    const Vec3& v = m.vertices[static_cast<std::size_t>(i * 4)];
    m.hardpoints.push_back({"hp_" + std::to_string(i), v, {1, 0, 0, 0, 1, 0, 0, 0, 1}});
  }
  return m;
}

}  // namespace zkv::testkit
