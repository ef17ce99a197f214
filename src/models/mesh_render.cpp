/*
 * Draws a mesh into an offscreen OpenGL framebuffer and hands the pixels back as a QImage, which
 * can be written as a PNG. RenderShipPicture loads the mesh and bitmap from disk and passes them
 * to DrawModelPicture, which the viewer also calls directly with its own model and view. Every
 * picture makes its own context, so texture and mesh are uploaded afresh each time. Failures are
 * raised as exceptions.
 */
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

// The context of one picture: current from creation to destruction.
class OffscreenContext {
 public:
  OffscreenContext() {
    const QSurfaceFormat format = ViewerSurfaceFormat();
    surface_.setFormat(format);
    surface_.create();
    context_.setFormat(format);
    // The order matters: makeCurrent needs a valid surface and a created context, and || stops at
    // the first failure.
    if (!surface_.isValid() || !context_.create() || !context_.makeCurrent(&surface_)) {
      throw Error("No OpenGL context could be made for the picture");
    }
  }
  ~OffscreenContext() { context_.doneCurrent(); }

 private:
  // Declared before the context so that it is destroyed after it.
  QOffscreenSurface surface_;
  QOpenGLContext context_;
};

void CheckPictureSize(int width, int height) {
  if (width < 1 || height < 1 || width > kLargestPicture || height > kLargestPicture) {
    throw Error("A picture is 1 to 8192 pixels wide and high");
  }
}

}  // namespace

QImage DrawModelPicture(const MeshModel& model, const ViewMatrix& view, const DrawOptions& draw,
                        TGlTexture* texture, int width, int height) {
  CheckPictureSize(width, height);
  // Declared first, so the frame and drawing below are destroyed while it is still current.
  OffscreenContext context;
  QOpenGLFramebufferObjectFormat format;
  // A framebuffer object has no depth buffer by default, and depth testing has no effect without
  // one.
  format.setAttachment(QOpenGLFramebufferObject::Depth);
  QOpenGLFramebufferObject frame(width, height, format);
  if (!frame.isValid() || !frame.bind())
    throw Error("No OpenGL frame could be made for the picture");

  TGlTexture untextured;
  TGlLight light(GL_LIGHT0);
  StartPictures(texture ? *texture : untextured, light);
  if (texture) texture->Upload();
  LoadPictureMatrices(view, texture != nullptr, width, height);
  MeshDrawing drawing;
  drawing.Draw(model, draw);
  glFinish();
  QImage image = frame.toImage().convertToFormat(QImage::Format_RGB32);
  drawing.Release();
  frame.release();
  return image;
}

ShipPicture RenderShipPicture(const std::string& mesh_path, const std::string& texture_folder,
                              const PictureOptions& options) {
  CheckPictureSize(options.width, options.height);
  if (!FileExists(mesh_path)) throw IoError(kIoFileNotFound, mesh_path);
  MeshModel model;
  model.LoadMesh(mesh_path);
  // Also guards the face(0) lookup below, which needs at least one face.
  if (model.face_count() == 0) throw Error("The mesh " + mesh_path + " has no faces to draw");
  // The fit scales by the radius, so a mesh of radius 0 is treated as having radius 1.
  if (model.radius() == 0) model.set_radius(1);

  ShipPicture picture;
  // The texture of the first face, as the viewer loads it.
  TGlTexture texture;
  bool textured = false;
  DrawOptions draw;
  draw.wireframe = options.wireframe;
  // When wireframe was asked for, no bitmap is looked up and the notice stays empty.
  if (!draw.wireframe) {
    const std::string bitmap = ResolvePath(texture_folder, TextureFileName(model.face(0).texture));
    if (FileExists(bitmap)) {
      texture.LoadFromFile(bitmap);
      textured = true;
    } else {
      picture.notice = bitmap + " not found. Drawn as wireframe.";
      draw.wireframe = true;
    }
  }
  picture.image = DrawModelPicture(
      model, FittedView(model.radius(), options.angle_x, options.angle_y, options.angle_z), draw,
      textured ? &texture : nullptr, options.width, options.height);
  return picture;
}

void SavePng(const QImage& image, const std::string& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Encoding in memory comes first, so a failure here happens before the target path is touched.
  if (!image.save(&buffer, "PNG")) throw Error("The picture could not be made into a PNG file");
  AtomicFile file(path);
  file.Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                       static_cast<std::size_t>(bytes.size())));
  file.Commit([&image](const std::string& written) {
    // An unreadable file gives a null image of size 0 x 0, which never equals a drawn picture's,
    // say 512 x 512. One comparison thus catches both a broken file and a wrong size; pixels are
    // not compared.
    const QImage back(Qs(written), "PNG");
    if (back.size() != image.size()) throw Error("The PNG file written does not read back");
  });
}

}  // namespace zkv
