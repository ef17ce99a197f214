// The viewer's pictures, drawn from the buffers the mesh went into once per
// load, are the pictures the vertex-by-vertex drawing gives, pixel for pixel.
#include <GL/gl.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <cstdint>
#include <vector>

#include "immediate_drawing.h"
#include "testkit/demo_content.h"
#include "viewer_fixture.h"

namespace zkv {
namespace {

using testkit::Rgb;

// A texture whose every texel differs from its neighbours, so that a texture
// coordinate that comes out differently shows.
Rgb Gradient(int x, int y) {
  return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
          static_cast<std::uint8_t>((x * 7) ^ (y * 13))};
}

// Polygons of every kind the drawing meets: a triangle, a quadrilateral and a
// pentagon, faces that share an edge in the same and in the other direction, a
// face of two corners (no polygon), a face on one line (no area), a face whose
// corner lies beyond the vertices read (skipped), and a face that reaches out
// of the window.
testkit::MeshSpec AssortedMesh() {
  testkit::MeshSpec m;
  m.vertices = {{-8, -8, 0}, {-8, -2, 1}, {-2, -2, -1}, {-2, -8, 0},             // 0-3
                {1, 1, 2},   {6, 1, 0},   {8, 5, -2},   {4, 8, 1},   {0, 6, 0},  // 4-8
                {-6, 2, 0},  {-3, 4, 0},  {0, 6, 0},                             // 9-11 on one line
                {2, -3, 3},  {14, -6, 0}, {7, -12, -4}};                         // 12-14
  m.normals = {{0, 0, -1}, {0, 1, 0}};
  const std::vector<std::int32_t> corners = {
      0,  1,  2,  3,     // quadrilateral
      0,  1,  3,         // shares 0-1 with the first face (same direction)
      2,  1,  8,         // shares 1-2 in the other direction
      4,  5,  6,  7, 8,  // pentagon
      9,  10, 11,        // on one line
      5,  6,             // two corners
      12, 13, 14,        // out of the window
      4,  99, 5};        // a vertex that was not read
  for (std::size_t i = 0; i < corners.size(); ++i) {
    m.corners.push_back({corners[i], 0, static_cast<float>(i % 5) * 0.23f,
                         static_cast<float>(i % 3) * 0.37f + 0.05f});
  }
  m.faces = {{0, 0, 31, 0, 4, 0, 0},  {1, 0, 31, 4, 3, 0, 0},  {0, 0, 31, 7, 3, 0, 0},
             {1, 0, 31, 10, 5, 0, 0}, {0, 0, 31, 15, 3, 0, 0}, {0, 0, 31, 18, 2, 0, 0},
             {1, 0, 31, 20, 3, 0, 0}, {0, 0, 31, 23, 3, 0, 0}};
  m.radius = 10;
  m.hardpoints = {{"gun_l", {-5, -5, 0}}, {"gun_r", {5, 3, 0}}, {"nose", {0, 7, 1}}};
  return m;
}

class MeshDrawingTest : public ViewerTest {
 protected:
  QAction* Item(const char* name) {
    return view_->context_menu()->findChild<QAction*>(QString::fromLatin1(name));
  }

  TfrmMeshView& ShowMesh(const std::string& name, const testkit::MeshSpec& plan) {
    TfrmMeshView& view = view_ ? *view_ : OpenView();
    view.SetStartAngles(-30, 160, 0);
    view.ResetModel();
    view.LoadMesh(WriteMesh(name, plan));
    view.FitModel();
    return view;
  }

  std::vector<std::uint8_t> ReadPixels() {
    const qreal ratio = view_->devicePixelRatioF();
    const int w = static_cast<int>(view_->width() * ratio);
    const int h = static_cast<int>(view_->height() * ratio);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  // The viewer's picture against the vertex-by-vertex one, drawn into the
  // same framebuffer with the same matrices and texture.
  void ExpectSamePicture(const char* what) {
    SCOPED_TRACE(what);
    view_->makeCurrent();
    view_->DrawPicture();
    const std::vector<std::uint8_t> drawn = ReadPixels();
    DrawOptions options;
    options.wireframe = Item("Wireframe1")->isChecked();
    options.axes = Item("coordinatesystemorigin1")->isChecked();
    DrawMeshImmediate(view_->model(), options);
    const std::vector<std::uint8_t> reference = ReadPixels();
    view_->doneCurrent();
    std::size_t differ = 0, lit = 0;
    for (std::size_t i = 0; i < drawn.size(); i += 4) {
      bool same = true;
      for (std::size_t c = 0; c < 3; ++c) same = same && drawn[i + c] == reference[i + c];
      differ += same ? 0 : 1;
      lit += reference[i] + reference[i + 1] + reference[i + 2] != 0 ? 1 : 0;
    }
    EXPECT_EQ(differ, 0u) << "pixels that differ";
    if (view_->model().face_count() > 0) {
      EXPECT_GT(lit, 100u) << "the picture shows the mesh";
    }
  }

  // Every mode of the picture: textured, wireframe (with the cubes), each
  // also with the axes; the mode is left as it was.
  void ExpectSamePictures() {
    for (int axes = 0; axes < 2; ++axes) {
      ExpectSamePicture(axes ? "textured, axes" : "textured");
      Item("Wireframe1")->trigger();
      ExpectSamePicture(axes ? "wireframe, axes" : "wireframe");
      Item("Wireframe1")->trigger();
      Item("coordinatesystemorigin1")->trigger();
    }
  }
};

TEST_F(MeshDrawingTest, TheFullMeshLooksAsDrawnVertexByVertex) {
  testing::WriteFileBytes(game_ / ("mat/" + testkit::texture_file_name(17)),
                          testkit::demo_texture(17));
  TfrmMeshView& view = ShowMesh("full.iff", testkit::full_capacity_mesh());
  ASSERT_EQ(view.model().face_count(), kMeshFaceCapacity);
  ASSERT_EQ(view.model().hardpoint_count(), kMeshHardpointCapacity);
  ExpectSamePictures();

  // Marked cubes are yellow; a moved marker is drawn where it went.
  view.MarkHardpoint("hp_7", true);
  view.MarkHardpoint("hp_300", false);
  QTest::keyClick(&view, Qt::Key_Right);
  QTest::keyClick(&view, Qt::Key_Up);
  Item("Wireframe1")->trigger();
  ExpectSamePicture("marked and moved hardpoints");
}

TEST_F(MeshDrawingTest, EveryKindOfFaceLooksAsDrawnVertexByVertex) {
  WriteTexture(31, Gradient);
  TfrmMeshView& view = ShowMesh("assorted.iff", AssortedMesh());
  ExpectSamePictures();
  // Turned and moved, with the keypad and the letter keys.
  for (const auto key : {Qt::Key_4, Qt::Key_4, Qt::Key_8, Qt::Key_Plus}) {
    QTest::keyClick(&view, key, Qt::KeypadModifier);
  }
  QTest::keyClick(&view, Qt::Key_A);
  ExpectSamePictures();
  // Close up: the faces reach beyond every side of the view volume.
  QTest::keyClick(&view, Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Plus, Qt::KeypadModifier);
  ExpectSamePictures();
}

// Hardpoint cubes that the planes of the view volume cut (the far, the near,
// the right and the top one) or that lie just inside them, among others that
// lie well inside, red and yellow overlapping, seen straight on and turned.
TEST_F(MeshDrawingTest, CubesAtTheEdgesOfTheViewLookAsDrawnVertexByVertex) {
  WriteTexture(31, Gradient);
  testkit::MeshSpec plan = AssortedMesh();
  // Radius 10: the view shows -11..11 on each axis; a cube's side is 1/3.
  plan.hardpoints = {
      {"far", {0, 0, 11}},       {"near", {3, 0, -11}},           {"right", {11, -3, 2}},
      {"top", {-4, 11, -2}},     {"inside_far", {-3, -4, 10.7f}}, {"a", {1, 1, 0}},
      {"b", {1.2f, 1.1f, 0.1f}}, {"c", {1.4f, 1.2f, 0.2f}}};
  TfrmMeshView& view = view_ ? *view_ : OpenView();
  view.SetStartAngles(0, 0, 0);
  view.ResetModel();
  view.LoadMesh(WriteMesh("edges.iff", plan));
  view.FitModel();
  view.MarkHardpoint("b", true);
  view.MarkHardpoint("far", false);
  Item("Wireframe1")->trigger();
  ExpectSamePicture("straight on");
  for (const auto key : {Qt::Key_4, Qt::Key_8, Qt::Key_7}) {
    QTest::keyClick(&view, key, Qt::KeypadModifier);
  }
  ExpectSamePicture("turned");
  Item("coordinatesystemorigin1")->trigger();
  ExpectSamePicture("turned, axes");
}

TEST_F(MeshDrawingTest, ANewMeshReplacesTheOldOneInTheBuffers) {
  WriteTexture(31, Gradient);
  testing::WriteFileBytes(game_ / ("mat/" + testkit::texture_file_name(17)),
                          testkit::demo_texture(17));
  ShowMesh("full.iff", testkit::full_capacity_mesh());
  ExpectSamePicture("first mesh");
  TfrmMeshView& view = ShowMesh("assorted.iff", AssortedMesh());
  ExpectSamePictures();

  // A failed load leaves nothing to draw.
  view.ShowLoadFailure(game_ / "mesh/missing.iff");
  ASSERT_EQ(view.model().face_count(), 0);
  ExpectSamePicture("after a failed load");
  std::vector<std::uint8_t> black;
  view.makeCurrent();
  view.DrawPicture();
  black = ReadPixels();
  view.doneCurrent();
  for (std::size_t i = 0; i < black.size(); i += 4) {
    ASSERT_EQ(black[i] + black[i + 1] + black[i + 2], 0) << "pixel " << i / 4;
  }
}

}  // namespace
}  // namespace zkv
