// Pictures of the viewer under Mesa, read back pixel by pixel.
#include "models/mesh_render.h"

#include <GL/gl.h>

#include <QAction>
#include <QMenu>
#include <filesystem>

#include "gamefile/errors.h"
#include "support/env_scope.h"
#include "viewer_fixture.h"

namespace zkv {
namespace {

using testkit::Rgb;

// Quadrants of a 256 x 256 bitmap: top left red, top right green, bottom left
// blue, bottom right white.
Rgb Quadrants(int x, int y) {
  if (y < 128) return x < 128 ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
  return x < 128 ? Rgb{0, 0, 255} : Rgb{255, 255, 255};
}

Rgb White(int, int) { return {255, 255, 255}; }

QAction* Item(TfrmMeshView& view, const char* name) {
  return view.context_menu()->findChild<QAction*>(QString::fromLatin1(name));
}

using MeshRenderTest = ViewerTest;

TEST_F(MeshRenderTest, ATexturedTriangleShowsTheBitmapWhereItsCoordinatesSay) {
  WriteTexture(31, Quadrants);
  testkit::MeshSpec m;
  // Face 0 covers the lower left half of the window, clockwise in file order;
  // face 1 in the upper right is counter-clockwise in file order, so drawn
  // reversed it is a back face.
  m.vertices = {{-0.9f, -0.9f, 0}, {-0.9f, 0.9f, 0}, {0.9f, -0.9f, 0},
                {0.3f, 0.3f, 0},   {0.9f, 0.3f, 0},  {0.9f, 0.9f, 0}};
  m.normals = {{0, 0, -1}};
  m.corners = {{0, 0, 0.05f, 0.05f}, {1, 0, 0.05f, 0.95f}, {2, 0, 0.95f, 0.05f},
               {3, 0, 0.5f, 0.5f},   {4, 0, 0.5f, 0.5f},   {5, 0, 0.5f, 0.5f}};
  m.faces = {{0, 0, 31, 0, 3, 0, 0}, {0, 0, 31, 3, 3, 0, 0}};
  TfrmMeshView& view = OpenView();
  view.ResetModel();
  view.LoadMesh(WriteMesh("tri.iff", m));
  ASSERT_TRUE(view.texture_turned());

  const QImage picture = Grab();
  // The grey 0.7 of the faces times the texture.
  EXPECT_TRUE(SameColour(At(picture, -0.6f, 0.3f), 178, 0, 0));      // s 0.2, t 0.65: top left
  EXPECT_TRUE(SameColour(At(picture, -0.6f, -0.6f), 0, 0, 178));     // s 0.2, t 0.2: bottom left
  EXPECT_TRUE(SameColour(At(picture, 0.3f, -0.6f), 178, 178, 178));  // bottom right
  EXPECT_TRUE(SameColour(At(picture, 0.7f, 0.5f), 0, 0, 0));         // the culled face
  EXPECT_TRUE(SameColour(At(picture, 0.5f, 0.8f), 0, 0, 0));         // nothing there
}

TEST_F(MeshRenderTest, WireframeShowsTheHardpointCubesInTheirColours) {
  WriteTexture(5, White);
  testkit::MeshSpec m = SquareMesh(0.205f, 3, 5);  // cubes of edge 0.1
  m.hardpoints = {{"alpha", {-0.5f, 0, 0}}, {"beta", {0.5f, 0, 0}}};
  TfrmMeshView& view = OpenView();
  view.LoadMesh(WriteMesh("cubes.iff", m));
  view.MarkHardpoint("beta", true);

  QImage picture = Grab();
  EXPECT_TRUE(SameColour(At(picture, 0, 0.1f), 178, 178, 178));  // the filled square
  EXPECT_TRUE(SameColour(At(picture, -0.5f, 0.01f), 0, 0, 0));   // no cubes when textured
  EXPECT_TRUE(SameColour(At(picture, 0.5f, 0.01f), 0, 0, 0));

  Item(view, "Wireframe1")->trigger();
  picture = Grab();
  EXPECT_TRUE(SameColour(At(picture, -0.5f, 0.01f), 255, 102, 102));   // red: not marked
  EXPECT_TRUE(SameColour(At(picture, 0.5f, 0.01f), 255, 255, 51));     // yellow: marked
  EXPECT_TRUE(SameColour(At(picture, 0, 0.1f), 0, 0, 0));              // only the outline
  EXPECT_TRUE(SameColour(At(picture, -0.205f, 0.1f), 178, 178, 178));  // ... which is grey

  Item(view, "coordinatesystemorigin1")->trigger();
  picture = Grab();
  // The y axis runs up the middle column.
  const int middle = picture.width() / 2;
  bool white = false;
  for (int x = middle - 1; x <= middle; ++x) {
    white = white || SameColour(picture.pixelColor(x, picture.height() / 8), 255, 255, 255);
  }
  EXPECT_TRUE(white);
}

TEST_F(MeshRenderTest, FitModelPutsTheBoundingSphereAtTenEleventhsOfTheWindow) {
  WriteTexture(7, White);
  struct Case {
    float half, radius;
  };
  // A square as wide as the sphere; radius 0 counts as 1.
  for (const Case& c : {Case{55, 55}, Case{1, 0}}) {
    SCOPED_TRACE(c.radius);
    TfrmMeshView& view = OpenView();
    view.ResetModel();
    view.LoadMesh(WriteMesh("fit.iff", SquareMesh(c.half, c.radius, 7)));
    view.FitModel();
    EXPECT_EQ(view.model().radius(), c.radius == 0 ? 1 : c.radius);
    const QImage picture = Grab();
    const int row = picture.height() / 2;
    int first = -1, last = -1;
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.pixelColor(x, row).red() > 100) {
        if (first < 0) first = x;
        last = x;
      }
    }
    // 220 pixels: the edges at 110 -/+ 100.
    EXPECT_NEAR(first, 10, 1);
    EXPECT_NEAR(last, 209, 1);
  }
}

TEST_F(MeshRenderTest, TheTextureRepeatsAndIsSampledNearest) {
  TfrmMeshView& view = OpenView();
  EXPECT_TRUE(view.texture().wrap_s() && view.texture().wrap_t());
  EXPECT_FALSE(view.texture().min_linear() || view.texture().mag_linear());
  view.makeCurrent();
  glBindTexture(GL_TEXTURE_2D, 0);
  GLint value = 0;
  const std::pair<GLenum, GLint> expected[] = {{GL_TEXTURE_WRAP_S, GL_REPEAT},
                                               {GL_TEXTURE_WRAP_T, GL_REPEAT},
                                               {GL_TEXTURE_MIN_FILTER, GL_NEAREST},
                                               {GL_TEXTURE_MAG_FILTER, GL_NEAREST}};
  for (const auto& [parameter, want] : expected) {
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    EXPECT_EQ(value, want) << parameter;
  }
  view.doneCurrent();
}

TEST_F(MeshRenderTest, SaveImageProposesTheShipsNameAndWritesTheSizeChosen) {
  WriteTexture(5, White);
  TfrmMeshView& view = OpenView();
  view.LoadMesh(WriteMesh("square.iff", SquareMesh(0.5f, 1, 5)));
  view.FitModel();
  view.SetShipName("Tarn Gunboat");
  const QImage frame = Grab();
  struct Case {
    int choice;
    int width, height;
  };
  // As shown (the window's frame), then the two sizes drawn offscreen.
  const Case cases[] = {{0, frame.width(), frame.height()}, {1, 1024, 768}, {2, 1920, 1080}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    const std::string path = game_ / ("shot" + std::to_string(c.choice) + ".png");
    dialogs_.ExpectSaveFileWithChoice("Save image", path, c.choice);
    Item(view, "SaveImage1")->trigger();
    EXPECT_TRUE(dialogs_.Done());
    const FileDialogOptions& options = dialogs_.seen().back().options;
    EXPECT_EQ(options.file_name, "Tarn Gunboat.png");
    EXPECT_EQ(options.folder, PictureFolder());
    EXPECT_EQ(options.default_suffix, "png");
    EXPECT_TRUE(options.confirm_overwrite);
    EXPECT_EQ(options.choices,
              (std::vector<std::string>{"As shown (" + std::to_string(frame.width()) + " \u00d7 " +
                                            std::to_string(frame.height()) + ")",
                                        "1024 \u00d7 768", "1920 \u00d7 1080"}));
    const QImage saved =
        QImage(QString::fromStdString(path), "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), QSize(c.width, c.height));
    if (c.choice == 0) {
      EXPECT_EQ(saved, frame.convertToFormat(QImage::Format_RGB32));
    }
    // The same view at any size: the square's face in the middle, black
    // beyond its corners.
    EXPECT_TRUE(SameColour(At(saved, 0, 0), 178, 178, 178));
    EXPECT_TRUE(SameColour(At(saved, 0.9f, 0.9f), 0, 0, 0));
  }

  // Cancelled: nothing is written.
  dialogs_.ExpectSaveFile("Save image", std::nullopt);
  Item(view, "SaveImage1")->trigger();
  EXPECT_TRUE(dialogs_.Done());
}

TEST(PictureNameTest, ShipNamesBecomeFileNamesAndTheFolderIsThePicturesFolderElseHome) {
  const std::pair<const char*, const char*> names[] = {
      {"Kestrel", "Kestrel.png"},
      {"Ember Wisp = Halden Freighter", "Ember Wisp = Halden Freighter.png"},
      {"Mk. II/III: \"Raven\"?", "Mk. II_III_ _Raven__.png"},
      {"  ", "picture.png"},
  };
  for (const auto& [ship, file] : names) EXPECT_EQ(PictureFileName(ship), file) << ship;

  testing::TempDir home;
  const testing::EnvScope home_scope("HOME", home.path().string().c_str());
  const testing::EnvScope config_scope("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(std::filesystem::path(PictureFolder()), home.path());
  std::filesystem::create_directory(home.path() / "Pictures");
  EXPECT_EQ(std::filesystem::path(PictureFolder()), home.path() / "Pictures");
}

// The picture without a window is the viewer's own picture of the mesh, just
// opened, at the same size.
TEST_F(MeshRenderTest, APictureWithoutAWindowIsTheViewersPicture) {
  WriteTexture(31, Quadrants);
  testkit::MeshSpec m = SquareMesh(0.6f, 1, 31);
  m.hardpoints = {{"gun", {0.2f, 0.1f, 0}}};
  const std::string mesh = WriteMesh("quad.iff", m);
  // Textured facing the viewer (turned, the square shows its back, which is
  // culled); the wireframe at the start angles the main window gives.
  for (const bool wireframe : {false, true}) {
    SCOPED_TRACE(wireframe);
    const float y_angle = wireframe ? 160 : 0, x_angle = wireframe ? -30 : 0;
    TfrmMeshView& view = OpenView();
    view.SetStartAngles(x_angle, y_angle, 0);
    if (wireframe) Item(view, "Wireframe1")->trigger();
    view.ResetModel();
    view.LoadMesh(mesh);
    view.FitModel();
    const QImage shown = Grab().convertToFormat(QImage::Format_RGB32);

    PictureOptions options;
    options.width = shown.width();
    options.height = shown.height();
    options.wireframe = wireframe;
    options.angle_x = x_angle;
    options.angle_y = y_angle;
    const ShipPicture picture = RenderShipPicture(mesh, game_ / "mat/", options);
    EXPECT_TRUE(picture.notice.empty()) << picture.notice;
    ASSERT_EQ(picture.image.size(), shown.size());
    EXPECT_EQ(picture.image, shown);
    // ... and a picture of something, not an empty frame.
    int lit = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) lit += qGray(picture.image.pixel(x, y)) > 40;
    }
    EXPECT_GT(lit, 100);
  }
}

TEST_F(MeshRenderTest, APictureWithoutItsBitmapIsAWireframeAndSaysSo) {
  testkit::MeshSpec m = SquareMesh(0.6f, 1, 44);
  const std::string mesh = WriteMesh("bare.iff", m);
  PictureOptions options;
  options.width = 64;
  options.height = 48;
  const ShipPicture picture = RenderShipPicture(mesh, game_ / "mat/", options);
  EXPECT_EQ(picture.image.size(), QSize(64, 48));
  EXPECT_NE(picture.notice.find("00000044.bmp not found"), std::string::npos) << picture.notice;
  options.wireframe = true;
  EXPECT_EQ(RenderShipPicture(mesh, game_ / "mat/", options).image, picture.image);

  options.width = 0;
  EXPECT_THROW(RenderShipPicture(mesh, game_ / "mat/", options), Error);
  options.width = 64;
  EXPECT_THROW(RenderShipPicture(game_ / "mesh/none.iff", game_ / "mat/", options), IoError);
}

}  // namespace
}  // namespace zkv
