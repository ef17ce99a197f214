// Pictures of a ship's mesh without a window: the viewer's drawing in an
// offscreen OpenGL context, as the viewer shows the mesh when it opens it
// (fitted to the picture, turned by the start angles), for ship pictures on
// mod pages. Needs a QGuiApplication; no widget is made.
#pragma once

#include <QImage>
#include <string>

#include "models/mesh_drawing.h"

namespace zkv {

class MeshModel;
class TGlTexture;
class ViewMatrix;

// The largest picture, in pixels each way.
inline constexpr int kLargestPicture = 8192;

struct PictureOptions {
  int width = 512;
  int height = 512;
  bool wireframe = false;
  // The viewer's start angles (degrees).
  float angle_x = -30, angle_y = 160, angle_z = 0;
};

struct ShipPicture {
  QImage image;        // RGB, width x height
  std::string notice;  // set when the picture differs from what was asked (no texture)
};

// Draws the mesh file with the texture bitmaps of texture_folder (mat\). A
// missing bitmap draws the mesh as wireframe and says so in the notice, as
// the viewer does. Raises Error when the mesh cannot be read or no OpenGL
// context can be made, and for a size outside 1..8192.
ShipPicture RenderShipPicture(const std::string& mesh_path, const std::string& texture_folder,
                              const PictureOptions& options);

// A picture of `model` as the viewer draws it, in an offscreen OpenGL context
// of its own: turned and scaled by `view`, drawn as `draw` says, textured with
// `texture`'s image (turned a quarter, as the viewer turns it) or untextured
// when it is null. Raises Error when no context can be made and for a size
// outside 1..kLargestPicture.
QImage DrawModelPicture(const MeshModel& model, const ViewMatrix& view, const DrawOptions& draw,
                        TGlTexture* texture, int width, int height);

// Writes the image as a PNG file, replacing the file only once the new one
// reads back as a picture of the same size.
void SavePng(const QImage& image, const std::string& path);

}  // namespace zkv
