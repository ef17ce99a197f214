// The widget side of the OpenGL helpers (the rest needs no widgets, so that
// pictures can be drawn without them).
#include <QOpenGLWidget>

#include "models/gl_support.h"

namespace zkv {

void CreateGlContext(QOpenGLWidget& widget) { widget.setFormat(ViewerSurfaceFormat()); }

std::string DescribeGlContext(const QOpenGLWidget& widget) {
  const QSurfaceFormat f = widget.format();
  return "depth " + std::to_string(f.depthBufferSize()) + ", RGB " +
         std::to_string(f.redBufferSize()) + "/" + std::to_string(f.greenBufferSize()) + "/" +
         std::to_string(f.blueBufferSize()) +
         (f.swapBehavior() == QSurfaceFormat::DoubleBuffer ? ", double buffer" : "");
}

}  // namespace zkv
