// "zkv render SHIP FILE.png [--size W×H] [--wireframe]": the ship's model as
// the viewer shows it when it opens it, drawn offscreen into a PNG file. It
// needs Qt's GUI and OpenGL (and so a display, or Xvfb), so it is built into
// zkv-render alone, whose main hands it to RunZkv; zkv starts that program.
#pragma once

#include <optional>
#include <string>

namespace zkv::cli {

class Context;

int RenderCommand(Context& context);

struct PictureSize {
  int width = 0;
  int height = 0;
};
// "640x480", "640X480" or "640×480"; nothing when the text is no such size.
std::optional<PictureSize> ParsePictureSize(const std::string& text);

}  // namespace zkv::cli
