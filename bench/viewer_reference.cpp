// The reference of the viewer benchmark: a minimal OpenGL program that draws
// the same mesh as the viewer with the same state (the texture, depth test,
// back faces culled, normals normalised, the light at the eye) and the same
// matrices into a window of the same size, from the test kit's description
// of the mesh; it links Qt Gui and OpenGL and nothing of the editor.
//   bench_viewer_reference full|ship WIDTH HEIGHT SECONDS M0 .. M15
// draws frames for about SECONDS, each put on the screen (drawn and its
// buffers swapped, one after the other as fast as they go), and prints the
// seconds per frame. M0 .. M15 are the model view matrix, column by column.
#include <GL/gl.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "testkit/demo_content.h"
#include "testkit/mesh_builder.h"

namespace {

namespace tk = zkv::testkit;

struct Corner {
  float x, y, z, nx, ny, nz, s, t;
};

class Reference {
 public:
  Reference(const tk::MeshSpec& mesh, const float (&matrix)[16]) : matrix_(matrix) {
    // The faces as the viewer gives them to OpenGL: the corners of each face
    // in reverse file order, each polygon as a fan of triangles.
    for (const tk::MeshFace& face : mesh.faces) {
      const tk::Vec3& n = mesh.normals[static_cast<std::size_t>(face.normal)];
      const auto first = static_cast<unsigned>(corners_.size());
      for (int c = face.first_corner + face.corner_count - 1; c >= face.first_corner; --c) {
        const tk::MeshCorner& corner = mesh.corners[static_cast<std::size_t>(c)];
        const tk::Vec3& v = mesh.vertices[static_cast<std::size_t>(corner.vertex)];
        corners_.push_back({v.x, v.y, v.z, n.x, n.y, n.z, corner.s, corner.t});
      }
      for (int i = 1; i + 1 < face.corner_count; ++i) {
        triangles_.insert(triangles_.end(), {first + i, first + i + 1, first});
      }
    }
    QImage image;
    const tk::Bytes bitmap = tk::demo_texture(mesh.faces.empty() ? 0 : mesh.faces[0].texture);
    image.loadFromData(bitmap.data(), static_cast<int>(bitmap.size()));
    texture_ = image.convertToFormat(QImage::Format_RGBA8888).scaled(256, 256);
  }

  void initializeGL() {
    glClearColor(0, 0, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glEnable(GL_AUTO_NORMAL);
    glEnable(GL_NORMALIZE);
    glCullFace(GL_BACK);
    glShadeModel(GL_SMOOTH);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture_.constBits());
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float eye[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, eye);
    glEnable(GL_LIGHT0);
  }

  void paintGL(int pixel_width, int pixel_height) {
    glViewport(0, 0, pixel_width, pixel_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0.7f, 0.7f, 0.7f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Corner), &corners_[0].x);
    glNormalPointer(GL_FLOAT, sizeof(Corner), &corners_[0].nx);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Corner), &corners_[0].s);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles_.size()), GL_UNSIGNED_INT,
                   triangles_.data());
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glFlush();
  }

 private:
  const float (&matrix_)[16];
  std::vector<Corner> corners_;
  std::vector<unsigned> triangles_;
  QImage texture_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 21) {
    std::fprintf(stderr, "usage: %s full|ship WIDTH HEIGHT SECONDS M0 .. M15\n", argv[0]);
    return 2;
  }
  // The viewer's format: double buffered, 8 bits a colour, no alpha, a
  // 32-bit depth buffer, no stencil.
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setAlphaBufferSize(0);
  format.setDepthBufferSize(32);
  format.setStencilBufferSize(0);
  QSurfaceFormat::setDefaultFormat(format);
  QGuiApplication app(argc, argv);
  const tk::MeshSpec mesh =
      std::string(argv[1]) == "full" ? tk::full_capacity_mesh() : tk::demo_ships()[0].mesh;
  float matrix[16];
  for (int i = 0; i < 16; ++i) matrix[i] = std::strtof(argv[5 + i], nullptr);
  const double seconds = std::atof(argv[4]);
  QWindow window;
  window.setSurfaceType(QSurface::OpenGLSurface);
  window.setFormat(format);
  window.resize(std::atoi(argv[2]), std::atoi(argv[3]));
  window.show();
  while (!window.isExposed()) QGuiApplication::processEvents(QEventLoop::AllEvents, 50);
  QOpenGLContext context;
  context.setFormat(format);
  if (!context.create() || !context.makeCurrent(&window)) return 1;
  Reference reference(mesh, matrix);
  reference.initializeGL();
  const qreal ratio = window.devicePixelRatio();
  const int w = static_cast<int>(window.width() * ratio),
            h = static_cast<int>(window.height() * ratio);
  const auto frame = [&] {
    reference.paintGL(w, h);
    context.swapBuffers(&window);
  };
  for (int i = 0; i < 5; ++i) frame();  // the first frames settle the window
  glFinish();
  QElapsedTimer clock;
  clock.start();
  long frames = 0;
  while (clock.nsecsElapsed() < static_cast<qint64>(seconds * 1e9)) {
    frame();
    ++frames;
  }
  glFinish();
  std::printf("%.9f\n",
              static_cast<double>(clock.nsecsElapsed()) / 1e9 / static_cast<double>(frames));
  return 0;
}
