#include "models/mesh_drawing.h"

#include <GL/gl.h>

#include <cmath>

#include "models/gl_support.h"
#include "models/mesh_model.h"
#include "models/view_matrix.h"

namespace zkv {

namespace {

constexpr float kFaceGrey = 0.7f;

void SetDrawingMode(bool wireframe) {
  if (wireframe) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
  } else {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
  }
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
}

// A cube's eight corners, numbered by bits: 1 the x + half side, 2 the y +
// half side, 4 the z + half side; and its six faces, each with its corners in
// the order in which it has always been drawn (z0, z1, x0, x1, y0, y1).
constexpr std::uint32_t kCubeFaces[24] = {0, 2, 3, 1, 4, 5, 7, 6, 0, 4, 6, 2,
                                          1, 3, 7, 5, 0, 1, 5, 4, 2, 6, 7, 3};

// The matrix from model to clip coordinates (projection × model-view), by
// columns, as the caller set them.
void ClipMatrix(float (&clip)[16]) {
  float projection[16], model_view[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, model_view);
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * model_view[column * 4 + k];
      clip[column * 4 + row] = sum;
    }
  }
}

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

void DrawAxes() {
  static const float kAxes[6][3] = {{0, 0, 0},     {10000, 0, 0}, {0, 0, 0},
                                    {0, 10000, 0}, {0, 0, 0},     {0, 0, 10000}};
  glDisable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, kAxes);
  glDrawArrays(GL_LINES, 0, 6);
  glDisableClientState(GL_VERTEX_ARRAY);
  glEnable(GL_TEXTURE_2D);
}

}  // namespace

void StartPictures(TGlTexture& texture, TGlLight& light) {
  // No texture objects: everything goes to the default texture of GL_TEXTURE_2D.
  glBindTexture(GL_TEXTURE_2D, 0);
  glClearColor(0, 0, 0, 0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glEnable(GL_AUTO_NORMAL);
  glEnable(GL_NORMALIZE);
  glCullFace(GL_BACK);
  glShadeModel(GL_SMOOTH);
  texture.Create();
  glEnable(GL_TEXTURE_2D);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  light.SetPosition(0, 0, 0, 1);  // a point light at the eye
  light.Enable();
}

void LoadPictureMatrices(const ViewMatrix& model, bool texture_turned, int pixel_width,
                         int pixel_height) {
  glViewport(0, 0, pixel_width, pixel_height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  if (texture_turned) glRotatef(90, 0, 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(model.data());
}

MeshDrawing::MeshDrawing() {
  corners_.reserve(kMeshCornerCapacity);
  triangles_.reserve(3 * static_cast<std::size_t>(kMeshCornerCapacity));
  outlines_.reserve(2 * static_cast<std::size_t>(kMeshCornerCapacity));
  edges_seen_.reserve(kMeshCornerCapacity);
  cubes_.reserve(8 * static_cast<std::size_t>(kMeshHardpointCapacity));
  cube_faces_.reserve(24 * static_cast<std::size_t>(kMeshHardpointCapacity));
}

void MeshDrawing::Release() {
  corner_buffer_.destroy();
  triangle_buffer_.destroy();
  outline_buffer_.destroy();
  stale_ = true;
}

void MeshDrawing::Upload(const MeshModel& model) {
  corners_.clear();
  triangles_.clear();
  outlines_.clear();
  edges_seen_.clear();
  for (int f = 0; f < model.face_count(); ++f) {
    if (!model.FaceDrawable(f)) continue;
    const MeshFace& face = model.face(f);
    const MeshVector& n = model.normal(face.normal);
    const auto first = static_cast<std::uint32_t>(corners_.size());
    // The corners in reverse file order.
    for (int c = face.first_corner + face.corner_count - 1; c >= face.first_corner; --c) {
      const MeshCorner& corner = model.corner(c);
      const MeshVector& v = model.vertex(corner.vertex);
      corners_.push_back({v.x, v.y, v.z, n.x, n.y, n.z, corner.s, corner.t});
    }
    const auto count = static_cast<std::uint32_t>(face.corner_count);
    if (count < 3) continue;  // no polygon: nothing is drawn
    // The polygon as the fan OpenGL itself cuts it into (corners i, i + 1 and
    // the first), so that every pixel comes out as a polygon would give it.
    for (std::uint32_t i = 1; i + 1 < count; ++i) {
      triangles_.insert(triangles_.end(), {first + i, first + i + 1, first});
    }
    // The outline: one line per edge. Lines of one colour, drawn without depth
    // test, give the same pixels however often they are drawn, so an edge that
    // another face already has (the same two vertices, the same direction) is
    // drawn once.
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t next = (i + 1) % count;
      const int from = model.corner(face.first_corner + static_cast<int>(count - 1 - i)).vertex;
      const int to = model.corner(face.first_corner + static_cast<int>(count - 1 - next)).vertex;
      const std::uint64_t edge =
          (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) |
          static_cast<std::uint32_t>(to);
      if (edges_seen_.insert(edge).second)
        outlines_.insert(outlines_.end(), {first + i, first + next});
    }
  }
  const auto upload = [](QOpenGLBuffer& buffer, const void* data, std::size_t bytes) {
    if (!buffer.isCreated()) buffer.create();
    buffer.bind();
    buffer.allocate(data, static_cast<int>(bytes));
    buffer.release();
  };
  upload(corner_buffer_, corners_.data(), corners_.size() * sizeof(Corner));
  upload(triangle_buffer_, triangles_.data(), triangles_.size() * sizeof(std::uint32_t));
  upload(outline_buffer_, outlines_.data(), outlines_.size() * sizeof(std::uint32_t));
  triangle_count_ = static_cast<int>(triangles_.size());
  outline_count_ = static_cast<int>(outlines_.size());
  stale_ = false;
}

void MeshDrawing::DrawFaces(bool wireframe) {
  const int count = wireframe ? outline_count_ : triangle_count_;
  if (count == 0) return;
  glColor3f(kFaceGrey, kFaceGrey, kFaceGrey);
  corner_buffer_.bind();
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(Corner), Offset(offsetof(Corner, x)));
  // Outlines are drawn untextured; the normals have no visible effect either
  // way (no lighting) but go along as the faces carry them.
  if (!wireframe) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glNormalPointer(GL_FLOAT, sizeof(Corner), Offset(offsetof(Corner, nx)));
    glTexCoordPointer(2, GL_FLOAT, sizeof(Corner), Offset(offsetof(Corner, s)));
  }
  QOpenGLBuffer& indices = wireframe ? outline_buffer_ : triangle_buffer_;
  indices.bind();
  glDrawElements(wireframe ? GL_LINES : GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
  indices.release();
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  corner_buffer_.release();
}

bool MeshDrawing::WellInside(const float (&clip)[16], const CubeCorner* corners) {
  constexpr float kMargin = 1.0f / 1024;
  for (int i = 0; i < 8; ++i) {
    const CubeCorner& c = corners[i];
    float out[4];
    for (int row = 0; row < 4; ++row) {
      out[row] = clip[row] * c.x + clip[4 + row] * c.y + clip[8 + row] * c.z + clip[12 + row];
    }
    const float limit = out[3] * (1 - kMargin);
    if (!(limit > 0)) return false;
    for (int axis = 0; axis < 3; ++axis) {
      if (!(std::fabs(out[axis]) <= limit)) return false;
    }
  }
  return true;
}

void MeshDrawing::DrawHardpoints(const MeshModel& model) {
  const float half = model.radius() / 30 / 2;
  cubes_.clear();
  cube_faces_.clear();
  for (int i = 0; i < model.hardpoint_count(); ++i) {
    const THARD& h = model.hardpoint(i);
    const float r = 1.0f, g = h.marked ? 1.0f : 0.4f, b = h.marked ? 0.2f : 0.4f;
    const auto first = static_cast<std::uint32_t>(cubes_.size());
    for (int corner = 0; corner < 8; ++corner) {
      cubes_.push_back({(corner & 1) ? h.x + half : h.x - half,
                        (corner & 2) ? h.y + half : h.y - half,
                        (corner & 4) ? h.z + half : h.z - half, r, g, b});
    }
    for (const std::uint32_t corner : kCubeFaces) cube_faces_.push_back(first + corner);
  }
  if (cubes_.empty()) return;
  // Six filled quadrilaterals per cube. Without depth test a cube gives the
  // same pixels whether all its faces are drawn or only those that face the
  // viewer: all are of one colour, and the faces turned towards the viewer
  // cover exactly what those turned away cover (its outline), as long as no
  // plane of the view volume cuts the cube. So a cube that lies well inside
  // the view volume is drawn with the faces turned away culled (half the
  // triangles), any other with all six; the cubes go in their order, in runs
  // of the same kind.
  float clip[16];
  ClipMatrix(clip);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(CubeCorner), &cubes_[0].x);
  glColorPointer(3, GL_FLOAT, sizeof(CubeCorner), &cubes_[0].r);
  const int cubes = static_cast<int>(cubes_.size() / 8);
  for (int first = 0; first < cubes;) {
    const bool inside = WellInside(clip, &cubes_[static_cast<std::size_t>(first) * 8]);
    int end = first + 1;
    while (end < cubes && WellInside(clip, &cubes_[static_cast<std::size_t>(end) * 8]) == inside) {
      ++end;
    }
    if (inside) glEnable(GL_CULL_FACE);
    glDrawElements(GL_QUADS, 24 * (end - first), GL_UNSIGNED_INT,
                   cube_faces_.data() + static_cast<std::size_t>(first) * 24);
    if (inside) glDisable(GL_CULL_FACE);
    first = end;
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
}

void MeshDrawing::Draw(const MeshModel& model, const DrawOptions& options) {
  if (stale_) Upload(model);
  SetDrawingMode(options.wireframe);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawFaces(options.wireframe);
  if (options.wireframe) DrawHardpoints(model);
  if (options.axes) DrawAxes();
  glFlush();
}

}  // namespace zkv
