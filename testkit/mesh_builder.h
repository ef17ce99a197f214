// Mesh files (mesh\*.iff): FORM MESH holding VERT, VTNM, FVRT, FACE, RADI chunks and a FORM HARD
// of HARD chunks (a 3 x 4 matrix, row by row with the position in the fourth column, then the
// name). The order of the items, missing items and a foreign chunk inside FORM HARD can be chosen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/iff_builder.h"

namespace zkv::testkit {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct MeshCorner {  // FVRT record, 16 bytes
  std::int32_t vertex = 0;
  std::int32_t unused = 0;
  float s = 0, t = 0;
};

struct MeshFace {  // FACE record, 28 bytes
  std::int32_t normal = 0;
  std::int32_t unused1 = 0;
  std::int32_t texture = 0;
  std::int32_t first_corner = 0;
  std::int32_t corner_count = 0;
  std::int32_t unused5 = 0;
  std::int32_t unused6 = 0;
};

struct MeshHardpoint {
  std::string name;
  Vec3 position;
  std::array<float, 9> rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // rows 0, 1, 2
};

enum class MeshItem { kVert, kVtnm, kFvrt, kFace, kRadi, kHard, kTail };

struct MeshSpec {
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<MeshCorner> corners;
  std::vector<MeshFace> faces;
  float radius = 1;
  std::vector<MeshHardpoint> hardpoints;
  // Items in file order; leave one out to omit it. kTail is an unknown chunk.
  std::vector<MeshItem> order = {MeshItem::kVert, MeshItem::kVtnm, MeshItem::kFvrt, MeshItem::kFace,
                                 MeshItem::kRadi, MeshItem::kHard, MeshItem::kTail};
  std::string foreign_in_hard;  // id of a chunk written inside FORM HARD after the HARD chunks
};

struct MeshLayout {
  std::int32_t vert = -1, vtnm = -1, fvrt = -1, face = -1, radi = -1;
  std::int32_t hard_form = -1;
  std::vector<std::int32_t> hard_chunks;  // header offsets, in file order
  std::int32_t size = 0;
};

struct BuiltMesh {
  Bytes bytes;
  MeshLayout layout;
};

BuiltMesh build_mesh(const MeshSpec& plan);

// A mesh at the viewer's full capacity: 2049 vertices and normals, 8193 corners, 2049 faces and
// 512 hardpoints.
MeshSpec full_capacity_mesh();

}  // namespace zkv::testkit
