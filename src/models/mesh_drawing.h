// The viewer's picture of a mesh in immediate-mode OpenGL: the faces, the
// hardpoint cubes and the origin axes. The caller makes the context current and
// sets the matrices.
#pragma once

namespace zkv {

class MeshModel;

struct DrawOptions {
  bool wireframe = false;  // outlines without texture, with hardpoint cubes
  bool axes = false;       // the coordinate system origin
};

// Clears the buffers and draws the model: every face that can be drawn (see
// MeshModel::FaceDrawable) in grey 0.7, its corners in reverse file order;
// in wireframe mode a cube of edge Radius / 30 on each hardpoint, yellow when
// marked, else red; then the white axes when asked.
void DrawMesh(const MeshModel& model, const DrawOptions& options);

}  // namespace zkv
