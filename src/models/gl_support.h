// OpenGL helpers of the model viewer: the context request, one texture image
// held in memory and the parameters of one light. Every call that reaches
// OpenGL needs the viewer's context to be current (inside its paint, or after
// makeCurrent()).
#pragma once

#include <QSurfaceFormat>
#include <array>
#include <memory>
#include <span>
#include <string>

#include "models/gl_colour.h"

class QImage;
class QOpenGLWidget;

namespace zkv {

// The viewer's surface: double-buffered RGBA with 24 colour bits, no alpha,
// stencil or accumulation, a 32-bit depth buffer (or the nearest the system
// gives) and a compatibility context for the fixed-function calls.
QSurfaceFormat ViewerSurfaceFormat();
// Asks for that format on the widget (before it is first shown).
void CreateGlContext(QOpenGLWidget& widget);
// What the system gave, for diagnostics: "depth 24, RGB 8/8/8, double buffer".
std::string DescribeGlContext(const QOpenGLWidget& widget);

// One 256 x 256 texture image of float texels. Nothing is scaled or padded; the
// image holds the bitmap turned about its main diagonal (see FillTexels). No
// texture objects are used: every Upload replaces the one current image of
// GL_TEXTURE_2D.
// The most memory the image reader may take for a bitmap a texture is made
// from, in MB (a 2048 x 2048 bitmap of 32-bit pixels).
inline constexpr int kBitmapAllocationLimitMb = 16;

class TGlTexture {
 public:
  // WrapS and WrapT on, nearest filtering; nothing is sent yet.
  TGlTexture();
  TGlTexture(const TGlTexture&) = delete;
  TGlTexture& operator=(const TGlTexture&) = delete;

  // Sends the four parameters through their setters (a context must be current).
  void Create();
  void SetWrapS(bool repeat);
  void SetWrapT(bool repeat);
  void SetMinFilterLinear(bool linear);
  void SetMagFilterLinear(bool linear);
  bool wrap_s() const { return wrap_s_; }
  bool wrap_t() const { return wrap_t_; }
  bool min_linear() const { return min_linear_; }
  bool mag_linear() const { return mag_linear_; }

  // Reads a bitmap file with Qt's image reader and fills the texels; a file
  // that is no readable image raises an error naming it. No OpenGL call.
  void LoadFromFile(const std::string& file_name);
  void LoadFromBitmap(const QImage& bitmap);
  // The texels to OpenGL (texture environment GL_MODULATE), then 2D texturing on.
  void Upload();
  void Disable();

  std::span<const float, kTexelFloats> texels() const {
    return std::span<const float, kTexelFloats>(texels_.get(), kTexelFloats);
  }

 private:
  bool wrap_s_ = true;
  bool wrap_t_ = true;
  bool min_linear_ = false;
  bool mag_linear_ = false;
  std::unique_ptr<float[]> texels_;
  TexelExtent drawn_;  // where the texels may hold others than the outside colour
};

// The parameters of one OpenGL light, with OpenGL's defaults for the first
// light. Only the light's number and position are ever sent.
class TGlLight {
 public:
  explicit TGlLight(unsigned light_id);

  void Enable();
  // Stores the position and sends it (transformed by the current model-view matrix).
  void SetPosition(float x, float y, float z, float w);

  unsigned light_id;
  std::array<float, 4> ambient = {0, 0, 0, 1};
  std::array<float, 4> diffuse = {1, 1, 1, 1};
  std::array<float, 4> specular = {1, 1, 1, 1};
  std::array<float, 4> position = {0, 0, 1, 0};
  std::array<float, 4> spot_direction = {0, 0, -1, 1};
  float spot_exponent = 0;
  float spot_cutoff = 180;
  float constant_attenuation = 1;
  float linear_attenuation = 0;
  float quadratic_attenuation = 0;
};

}  // namespace zkv
