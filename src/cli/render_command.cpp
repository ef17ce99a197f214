#include "cli/render_command.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "gamefile/file_access.h"
#include "models/mesh_render.h"
#include "records/ship_records.h"
#include "ships/ship_file.h"

namespace zkv::cli {

namespace {

// One whole number of 1 to 5 digits at the start of text; its length in used.
std::optional<int> Dimension(const std::string& text, std::size_t& used) {
  // The scan goes on to a sixth digit so that a longer number is refused and not cut: "123456"
  // stops at 6 and fails, "12345" passes.
  used = 0;
  while (used < text.size() && used < 6 && text[used] >= '0' && text[used] <= '9') ++used;
  if (used == 0 || used > 5) return std::nullopt;
  return std::atoi(text.substr(0, used).c_str());
}

// The GUI application the drawing needs, made once for the run.
void NeedGuiApplication() {
  // Qt allows one application object per process, so an existing one is kept.
  if (QGuiApplication::instance()) return;
  // Without a display Qt's offscreen platform still starts (the context may
  // then be refused, which the command reports).
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
      !std::getenv("WAYLAND_DISPLAY")) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // QGuiApplication holds on to argc and argv, so they must live as long as it does, hence static.
  static int argc = 1;
  static char name[] = "zkv";
  static char* argv[] = {name, nullptr};
  // Qt picks its platform in this constructor, so the environment variable has to be set before
  // it.
  static const auto app = std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

// For "640x480" the width uses 3 characters, the separator is cut off and "480" must be used up
// entirely, so "640x480px" gives nothing. Zero passes here; RenderCommand enforces 1 to 8192.
std::optional<PictureSize> ParsePictureSize(const std::string& text) {
  std::size_t used = 0;
  const std::optional<int> width = Dimension(text, used);
  if (!width) return std::nullopt;
  std::string rest = text.substr(used);
  for (const char* times : {"x", "X", "\u00d7"}) {
    if (rest.rfind(times, 0) == 0) {
      // The length comes from the separator itself, as the multiplication sign takes two bytes in
      // UTF-8.
      rest = rest.substr(std::string(times).size());
      const std::optional<int> height = Dimension(rest, used);
      if (!height || used != rest.size()) return std::nullopt;
      return PictureSize{*width, *height};
    }
  }
  return std::nullopt;
}

int RenderCommand(Context& context) {
  const Options& o = context.options;
  const std::optional<PictureSize> size = ParsePictureSize(o.size);
  if (!size || size->width < 1 || size->height < 1 || size->width > 8192 || size->height > 8192) {
    throw UsageError("--size: expected a size WxH of 1 to 8192 pixels each, got \"" + o.size +
                     "\".");
  }
  GameSession& session = context.Session();
  // The ship as every command finds it (a name that is none gets "did you mean").
  const RecordEntry entry = FindRecordEntry(ShipRecords(), session, o.name);
  const std::string file = ShipFileNameOf(session, entry.name);
  if (file.empty()) throw Error("There is no ship \"" + o.name + "\" in the catalogue.");
  // The mesh the viewer shows for the ship: the one its file names.
  const LoadedShip ship = ReadShipFile(ShipFilePath(session.game, file));
  const std::string mesh = session.game.Path("mesh\\" + ship.ship.MeshName + ".iff");

  NeedGuiApplication();
  PictureOptions options;
  options.width = size->width;
  options.height = size->height;
  options.wireframe = o.wireframe;
  ShipPicture picture;
  try {
    picture = RenderShipPicture(mesh, session.game.Path("mat\\"), options);
  } catch (const Error& e) {
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) throw;
    throw Error(std::string(e.what()) + " (there is no display: run zkv under xvfb-run)");
  }
  {
    const ErrorAction writing("writing the picture of " + entry.name);
    SavePng(picture.image, o.file);
  }
  std::vector<std::string> messages;
  if (!picture.notice.empty()) messages.push_back(picture.notice);
  messages.push_back(o.file + ": " + std::to_string(size->width) + "x" +
                     std::to_string(size->height) + ", the mesh " + mesh);
  if (o.json) {
    PrintJson(context.out, {{"messages", messages}});
  } else {
    for (const std::string& message : messages) context.out << message << "\n";
  }
  return kExitDone;
}

}  // namespace zkv::cli
