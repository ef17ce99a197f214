// The viewer's picture drawn vertex by vertex in immediate mode, as the viewer
// drew it before its faces went to OpenGL once per mesh. The tests compare the
// viewer's pictures with it pixel for pixel.
#pragma once

#include "models/mesh_drawing.h"

namespace zkv {

// Clears the buffers and draws what MeshDrawing::Draw draws; the context must
// be current and the matrices set.
void DrawMeshImmediate(const MeshModel& model, const DrawOptions& options);

}  // namespace zkv
