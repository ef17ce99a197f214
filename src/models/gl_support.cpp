/*
 * Requests the viewer's surface format and wraps the fixed-function calls for one texture and one
 * light. A bitmap is decoded, converted and written into the texture's own float array without
 * touching OpenGL; Upload then sends that array to the current context. The setters store each
 * value before sending it, so the members mirror what was last asked for.
 */
#include "models/gl_support.h"

#include <GL/gl.h>

#include <QImage>
#include <QImageReader>

#include "gamefile/errors.h"
#include "qt/qt_text.h"

namespace zkv {

QSurfaceFormat ViewerSurfaceFormat() {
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
  return format;
}

// --- TGlTexture ---------------------------------------------------------------

TGlTexture::TGlTexture() : texels_(new float[kTexelFloats]()) {}

void TGlTexture::Create() {
  SetWrapS(true);
  SetWrapT(true);
  SetMinFilterLinear(false);
  SetMagFilterLinear(false);
}

void TGlTexture::SetWrapS(bool repeat) {
  wrap_s_ = repeat;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP);
}

void TGlTexture::SetWrapT(bool repeat) {
  wrap_t_ = repeat;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP);
}

// Both choices are filters without mipmaps. Upload sends level 0 only, and OpenGL's default
// minifying filter needs the further levels, so without this call the texture would be incomplete.
void TGlTexture::SetMinFilterLinear(bool linear) {
  min_linear_ = linear;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
}

void TGlTexture::SetMagFilterLinear(bool linear) {
  mag_linear_ = linear;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
}

void TGlTexture::LoadFromFile(const std::string& file_name) {
  QImageReader reader(Qs(file_name));
  // The texture has 256 x 256 texels; a bitmap far beyond that (a few bytes
  // whose header claims millions of rows) is refused before it is decoded.
  reader.setAllocationLimit(kBitmapAllocationLimitMb);
  const QImage bitmap = reader.read();
  // Thrown before any texel is written, so the previous image stays whole when a file cannot be
  // read.
  if (bitmap.isNull()) throw Error("Bitmap image is not valid: " + file_name);
  LoadFromBitmap(bitmap);
}

void TGlTexture::LoadFromBitmap(const QImage& bitmap) {
  // The fixed 32-bit format lets the callback read a scan line as an array of QRgb, whatever
  // format the file had.
  const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
  FillTexels(
      std::span<float, kTexelFloats>(texels_.get(), kTexelFloats), rgb.width(), rgb.height(),
      [&rgb](int x, int y) {
        const QRgb pixel = reinterpret_cast<const QRgb*>(rgb.constScanLine(y))[x];
        // Windows colour value: 0x00BBGGRR.
        return static_cast<std::int32_t>(qRed(pixel) | (qGreen(pixel) << 8) | (qBlue(pixel) << 16));
      },
      &drawn_);
}

void TGlTexture::Upload() {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // The full 256 x 256 image is sent each time, however small the bitmap was.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTextureSize, kTextureSize, 0, GL_RGBA, GL_FLOAT,
               texels_.get());
  glEnable(GL_TEXTURE_2D);
}

void TGlTexture::Disable() { glDisable(GL_TEXTURE_2D); }

// --- TGlLight -----------------------------------------------------------------

TGlLight::TGlLight(unsigned id) : light_id(id) {}

void TGlLight::Enable() { glEnable(light_id); }

// A w of 0 makes the light directional, as the default position does; otherwise it shines from a
// point.
void TGlLight::SetPosition(float x, float y, float z, float w) {
  position = {x, y, z, w};
  glLightfv(light_id, GL_POSITION, position.data());
}

}  // namespace zkv
