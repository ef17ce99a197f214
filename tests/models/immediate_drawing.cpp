/*
 * Draws a mesh with OpenGL's immediate mode, either filled and textured or as a wireframe.
 * DrawMeshImmediate first sets the drawing state and clears, then draws the faces, then the
 * hardpoint cubes for a wireframe and the axes on request. OpenGL keeps its state between calls,
 * so the helpers depend on what the earlier ones left behind and the order matters.
 */
#include "immediate_drawing.h"

#include <GL/gl.h>

#include "models/mesh_model.h"

namespace zkv {

namespace {

void SetDrawingMode(bool wireframe) {
  // Both branches set the same four states, because the last drawing may have used the other mode.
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

void DrawFaces(const MeshModel& model) {
  for (int f = 0; f < model.face_count(); ++f) {
    // Checked before the face's normal and corner indices are used.
    if (!model.FaceDrawable(f)) continue;
    const MeshFace& face = model.face(f);
    const MeshVector& n = model.normal(face.normal);
    glColor3f(0.7f, 0.7f, 0.7f);
    glBegin(GL_POLYGON);
    // Running from the last corner to the first reverses the winding, which decides whether
    // culling keeps or drops the face.
    for (int c = face.first_corner + face.corner_count - 1; c >= face.first_corner; --c) {
      const MeshCorner& corner = model.corner(c);
      const MeshVector& v = model.vertex(corner.vertex);
      glNormal3f(n.x, n.y, n.z);
      glTexCoord2f(corner.s, corner.t);
      glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
  }
}

void DrawCube(float x, float y, float z, float half) {
  const float x0 = x - half, x1 = x + half, y0 = y - half, y1 = y + half, z0 = z - half,
              z1 = z + half;
  // Seen from outside, the corners of each quad run counter-clockwise, matching the front face set
  // above.
  const float quads[6][4][3] = {
      {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}},  // z0
      {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},  // z1
      {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},  // x0
      {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},  // x1
      {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},  // y0
      {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}},  // y1
  };
  glBegin(GL_QUADS);
  for (const auto& quad : quads) {
    for (const auto& corner : quad) glVertex3f(corner[0], corner[1], corner[2]);
  }
  glEnd();
}

void DrawHardpoints(const MeshModel& model) {
  // The edge is a thirtieth of the mesh's radius: radius 30 gives cubes of edge 1 and half 0.5.
  const float half = model.radius() / 30 / 2;
  // The cubes are solid even in a wireframe; line mode is restored after the loop.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  for (int i = 0; i < model.hardpoint_count(); ++i) {
    const THARD& h = model.hardpoint(i);
    if (h.marked) {
      glColor3f(1.0f, 1.0f, 0.2f);
    } else {
      glColor3f(1.0f, 0.4f, 0.4f);
    }
    DrawCube(h.x, h.y, h.z, half);
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
}

void DrawAxes() {
  // With texturing on, a texel would tint the white lines.
  glDisable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  glBegin(GL_LINES);
  glVertex3f(0, 0, 0);
  glVertex3f(10000, 0, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(0, 10000, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(0, 0, 10000);
  glEnd();
  glEnable(GL_TEXTURE_2D);
}

}  // namespace

void DrawMeshImmediate(const MeshModel& model, const DrawOptions& options) {
  SetDrawingMode(options.wireframe);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawFaces(model);
  // Depth testing is off in a wireframe, so the cubes cover the faces drawn before them.
  if (options.wireframe) DrawHardpoints(model);
  if (options.axes) DrawAxes();
  glFlush();
}

}  // namespace zkv
