// The viewer's picture of a mesh in fixed-function OpenGL: the faces, the
// hardpoint cubes and the origin axes. The faces go to OpenGL once per mesh
// (buffer objects); every picture is then a handful of draw calls. The caller
// makes the context current and sets the matrices.
#pragma once

#include <QOpenGLBuffer>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace zkv {

class MeshModel;
class TGlLight;
class TGlTexture;
class ViewMatrix;

// The state every picture starts from, in a context just made: black
// background, depth test, back faces culled, normals generated and
// normalised, smooth shading, 2D texturing with the texture's parameters, and
// the light at the eye.
void StartPictures(TGlTexture& texture, TGlLight& light);
// The matrices of one picture of the given size in pixels: projection
// identity, the texture turned a quarter about z when asked, the model view.
void LoadPictureMatrices(const ViewMatrix& model, bool texture_turned, int pixel_width,
                         int pixel_height);

struct DrawOptions {
  bool wireframe = false;  // outlines without texture, with hardpoint cubes
  bool axes = false;       // the coordinate system origin
};

class MeshDrawing {
 public:
  MeshDrawing();
  MeshDrawing(const MeshDrawing&) = delete;
  MeshDrawing& operator=(const MeshDrawing&) = delete;

  // The model's faces changed (a load, a reset, a new context): they go to
  // OpenGL again with the next picture.
  void Invalidate() { stale_ = true; }

  // Clears the buffers and draws the model: every face that can be drawn (see
  // MeshModel::FaceDrawable) in grey 0.7, its corners in reverse file order;
  // in wireframe mode a cube of edge Radius / 30 on each hardpoint, yellow when
  // marked, else red; then the white axes when asked.
  void Draw(const MeshModel& model, const DrawOptions& options);

  // Gives the buffers back (the context they were made in must be current,
  // or gone); the next picture makes them anew.
  void Release();

 private:
  struct Corner {  // one corner as OpenGL takes it
    float x, y, z;
    float nx, ny, nz;
    float s, t;
  };
  struct CubeCorner {
    float x, y, z;
    float r, g, b;
  };

  void Upload(const MeshModel& model);
  void DrawFaces(bool wireframe);
  void DrawHardpoints(const MeshModel& model);
  // Whether a cube's eight corners lie inside the view volume with a margin
  // that no rounding of OpenGL's own transform could cross.
  static bool WellInside(const float (&clip)[16], const CubeCorner* corners);

  bool stale_ = true;
  // What was handed to OpenGL, kept so that a new mesh allocates nothing.
  std::vector<Corner> corners_;
  std::vector<std::uint32_t> triangles_;  // indices into corners_
  std::vector<std::uint32_t> outlines_;   // index pairs into corners_
  std::unordered_set<std::uint64_t> edges_seen_;
  std::vector<CubeCorner> cubes_;          // eight corners per hardpoint
  std::vector<std::uint32_t> cube_faces_;  // four corners per face, six faces per cube
  QOpenGLBuffer corner_buffer_{QOpenGLBuffer::VertexBuffer};
  QOpenGLBuffer triangle_buffer_{QOpenGLBuffer::IndexBuffer};
  QOpenGLBuffer outline_buffer_{QOpenGLBuffer::IndexBuffer};
  int triangle_count_ = 0;  // indices in the buffers
  int outline_count_ = 0;
};

}  // namespace zkv
