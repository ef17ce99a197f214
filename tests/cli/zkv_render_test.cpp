// zkv render: the ship's model drawn as the viewer shows it, into a PNG file.
#include <QImage>

#include "cli/render_command.h"
#include "models/mesh_render.h"
#include "zkv_fixture.h"

namespace zkv::testing {
namespace {

// Fixture for the picture tests: it adds a runner that hands the program the picture command,
// beside the inherited Run, which the last test expects to refuse the same command.
class ZkvRenderTest : public ZkvTest {
 protected:
  // Puts --game-dir and the folder in front of the arguments, so a test lists only the command and
  // its options. Both streams are kept, so a failed run can print its error text.
  ZkvRun Render(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--game-dir", dir_.str()});
    std::ostringstream out, err;
    ZkvRun run;
    run.code = cli::RunZkv(args, out, err, false, cli::RenderCommand);
    run.out = out.str();
    run.err = err.str();
    return run;
  }
};

TEST(PictureSizeTest, WidthTimesHeight) {
  const std::pair<const char*, std::optional<std::pair<int, int>>> cases[] = {
      {"640x480", std::pair{640, 480}},
      {"64X48", std::pair{64, 48}},
      {"320\u00d7200", std::pair{320, 200}},
      {"640", std::nullopt},
      {"x480", std::nullopt},
      {"640x", std::nullopt},
      {"640x480x2", std::nullopt},
      {"-640x480", std::nullopt},
      {"999999x10", std::nullopt},
  };
  for (const auto& [text, size] : cases) {
    const auto parsed = cli::ParsePictureSize(text);
    // An assertion, since the lines below read through parsed and must not run when it is empty.
    ASSERT_EQ(parsed.has_value(), size.has_value()) << text;
    if (size) {
      EXPECT_EQ(parsed->width, size->first) << text;
      EXPECT_EQ(parsed->height, size->second) << text;
    }
  }
}

TEST_F(ZkvRenderTest, DrawsTheShipsMeshAsTheViewerDoes) {
  WriteGame();
  const std::string png = (dir_.path() / "kestrel.png").string();
  // Both passes save to the same path, so the second also needs the first picture to be
  // overwritten.
  for (const bool wireframe : {false, true}) {
    SCOPED_TRACE(wireframe);
    std::vector<std::string> args = {"render", "Kestrel", png, "--size", "96\u00d764"};
    if (wireframe) args.push_back("--wireframe");
    const ZkvRun run = Render(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("mesh"), std::string::npos) << run.out;
    const QImage saved(QString::fromStdString(png), "PNG");
    ASSERT_EQ(saved.size(), QSize(96, 64));
    // The mesh the Kestrel's file names, at the viewer's start angles.
    PictureOptions options;
    options.width = 96;
    options.height = 64;
    options.wireframe = wireframe;
    const ShipPicture expected =
        RenderShipPicture(GamePath("mesh\\kestrel.iff"), GamePath("mat\\"), options);
    // QImage equality compares the pixel format too, and a PNG may load in another one, hence the
    // conversion first.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), expected.image);
  }
}

TEST_F(ZkvRenderTest, RefusesAnUnknownShipAndABadSizeAndWritesNothing) {
  WriteGame();
  const std::string png = (dir_.path() / "none.png").string();
  EXPECT_EQ(Render({"render", "Nobody", png}).code, cli::kExitRefused);
  EXPECT_EQ(Render({"render", "Kestrel", png, "--size", "96"}).code, cli::kExitUsage);
  EXPECT_EQ(Render({"render", "Kestrel", png, "--size", "0x10"}).code, cli::kExitUsage);
  // A zkv built without pictures says so.
  EXPECT_EQ(Run({"render", "Kestrel", png}).code, cli::kExitRefused);
  // One look at the end covers the four refused runs, as they share this path.
  EXPECT_FALSE(std::filesystem::exists(png));
}

}  // namespace
}  // namespace zkv::testing
