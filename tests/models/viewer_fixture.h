// Shared set-up of the viewer tests: a game folder with meshes and texture
// bitmaps from the testkit, scripted dialogs, and a shown viewer window whose
// pictures can be grabbed and looked at pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <functional>
#include <memory>
#include <string>

#include "models/mesh_view.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/bitmap_builder.h"
#include "testkit/mesh_builder.h"

namespace zkv {

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // mesh\<name> in the game folder; returns its path.
  std::string WriteMesh(const std::string& name, const testkit::MeshSpec& plan);
  // mat\ + the texture's file name for the number.
  std::string WriteTexture(std::int32_t number,
                           const std::function<testkit::Rgb(int x, int y)>& pixel, int size = 256);
  // A viewer of 220 x 220 pixels with the game's mat\ folder, shown.
  TfrmMeshView& OpenView();
  // The window's picture now.
  QImage Grab();
  // The pixel at a point of the cube -1..1 the window shows (x right, y up).
  static QColor At(const QImage& picture, float x, float y);

  testing::TempDir game_;
  testing::ScriptedDialogs dialogs_;
  std::unique_ptr<TfrmMeshView> view_;
};

// Colour comparison with a little room for rounding in the renderer.
::testing::AssertionResult SameColour(const QColor& got, int r, int g, int b);

// One face per square: corners in file order clockwise on screen, so that the
// reversed drawing order is counter-clockwise (a front face).
testkit::MeshSpec SquareMesh(float half, float radius, std::int32_t texture);

}  // namespace zkv
