#include "models/mesh_render.h"

#include <GL/gl.h>

#include <QBuffer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "models/gl_support.h"
#include "models/mesh_drawing.h"
#include "models/mesh_model.h"
#include "models/view_matrix.h"
#include "qt/qt_text.h"

namespace zkv {

namespace {

constexpr int kLargestPicture = 8192;

// The context of one picture: current from creation to destruction.
class OffscreenContext {
 public:
  OffscreenContext() {
    const QSurfaceFormat format = ViewerSurfaceFormat();
    surface_.setFormat(format);
    surface_.create();
    context_.setFormat(format);
    if (!surface_.isValid() || !context_.create() || !context_.makeCurrent(&surface_)) {
      throw Error("No OpenGL context could be made for the picture");
    }
  }
  ~OffscreenContext() { context_.doneCurrent(); }

 private:
  QOffscreenSurface surface_;
  QOpenGLContext context_;
};

}  // namespace

ShipPicture RenderShipPicture(const std::string& mesh_path, const std::string& texture_folder,
                              const PictureOptions& options) {
  if (options.width < 1 || options.height < 1 || options.width > kLargestPicture ||
      options.height > kLargestPicture) {
    throw Error("A picture is 1 to 8192 pixels wide and high");
  }
  if (!FileExists(mesh_path)) throw IoError(kIoFileNotFound, mesh_path);
  MeshModel model;
  model.LoadMesh(mesh_path);
  if (model.face_count() == 0) throw Error("The mesh " + mesh_path + " has no faces to draw");
  if (model.radius() == 0) model.set_radius(1);

  ShipPicture picture;
  OffscreenContext context;
  QOpenGLFramebufferObjectFormat format;
  format.setAttachment(QOpenGLFramebufferObject::Depth);
  QOpenGLFramebufferObject frame(options.width, options.height, format);
  if (!frame.isValid() || !frame.bind())
    throw Error("No OpenGL frame could be made for the picture");

  TGlTexture texture;
  TGlLight light(GL_LIGHT0);
  StartPictures(texture, light);
  // The texture of the first face, as the viewer loads it.
  bool wireframe = options.wireframe;
  bool turned = false;
  if (!wireframe) {
    const std::string bitmap = ResolvePath(texture_folder, TextureFileName(model.face(0).texture));
    if (FileExists(bitmap)) {
      texture.LoadFromFile(bitmap);
      texture.Upload();
      turned = true;
    } else {
      picture.notice = bitmap + " not found. Drawn as wireframe.";
      wireframe = true;
    }
  }
  LoadPictureMatrices(FittedView(model.radius(), options.angle_x, options.angle_y, options.angle_z),
                      turned, options.width, options.height);
  MeshDrawing drawing;
  DrawOptions draw;
  draw.wireframe = wireframe;
  drawing.Draw(model, draw);
  glFinish();
  picture.image = frame.toImage().convertToFormat(QImage::Format_RGB32);
  drawing.Release();
  frame.release();
  return picture;
}

void SavePng(const QImage& image, const std::string& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw Error("The picture could not be made into a PNG file");
  AtomicFile file(path);
  file.Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                       static_cast<std::size_t>(bytes.size())));
  file.Commit([&image](const std::string& written) {
    const QImage back(Qs(written), "PNG");
    if (back.size() != image.size()) throw Error("The PNG file written does not read back");
  });
}

}  // namespace zkv
