/*
 * Builds small game folders on disk and shows their meshes in a real viewer window, so that tests
 * can check drawn pixels. SetUp makes the folders that WriteMesh and WriteTexture write into.
 * OpenView must run before Grab, which uses view_ unchecked; the picture then goes through At to
 * SameColour.
 */
#include "viewer_fixture.h"

#include <QTest>
#include <filesystem>

#include "gamefile/game_paths.h"
#include "gamefile/iff_reader.h"

namespace zkv {

void ViewerTest::SetUp() {
  IffInit();
  std::filesystem::create_directories(game_.path() / "mesh");
  std::filesystem::create_directories(game_.path() / "mat");
}

void ViewerTest::TearDown() { view_.reset(); }

std::string ViewerTest::WriteMesh(const std::string& name, const testkit::MeshSpec& plan) {
  const std::string path = game_ / ("mesh/" + name);
  testing::WriteFileBytes(path, testkit::build_mesh(plan).bytes);
  return path;
}

std::string ViewerTest::WriteTexture(std::int32_t number,
                                     const std::function<testkit::Rgb(int x, int y)>& pixel,
                                     int size) {
  const std::string path = game_ / ("mat/" + testkit::texture_file_name(number));
  testing::WriteFileBytes(path, testkit::build_bmp24(size, size, pixel));
  return path;
}

TfrmMeshView& ViewerTest::OpenView() {
  view_ = std::make_unique<TfrmMeshView>(dialogs_);
  view_->SetTextureDir(GameDir(game_.str()).Path("mat\\"));
  view_->resize(220, 220);
  view_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
  return *view_;
}

QImage ViewerTest::Grab() { return view_->grabFramebuffer(); }

// Turns x and y from -1..1 into pixels, with y flipped because picture rows count downwards. At a
// width of 220, x = 0 gives column 110, and x = 1 gives 220, which is clamped to 219.
QColor ViewerTest::At(const QImage& picture, float x, float y) {
  const int px = static_cast<int>((x + 1) / 2 * static_cast<float>(picture.width()));
  const int py = static_cast<int>((1 - y) / 2 * static_cast<float>(picture.height()));
  return picture.pixelColor(std::clamp(px, 0, picture.width() - 1),
                            std::clamp(py, 0, picture.height() - 1));
}

::testing::AssertionResult SameColour(const QColor& got, int r, int g, int b) {
  if (std::abs(got.red() - r) <= 2 && std::abs(got.green() - g) <= 2 &&
      std::abs(got.blue() - b) <= 2) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "colour (" << got.red() << ", " << got.green() << ", " << got.blue() << "), expected ("
         << r << ", " << g << ", " << b << ")";
}

// The four corners share one normal towards negative z. The radius is stored as given, not
// computed from half, so a test can choose the two independently.
testkit::MeshSpec SquareMesh(float half, float radius, std::int32_t texture) {
  testkit::MeshSpec m;
  m.vertices = {{-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}};
  m.normals = {{0, 0, -1}};
  m.corners = {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 1, 1}, {3, 0, 1, 0}};
  m.faces = {{0, 0, texture, 0, 4, 0, 0}};
  m.radius = radius;
  return m;
}

}  // namespace zkv
