// zkv render: the ship's model drawn as the viewer shows it, into a PNG file;
// in-process through the drawing of zkv-render, and through the programs as
// built, zkv starting zkv-render.
#include <QImage>

#include "cli/commands.h"
#include "cli/render_command.h"
#include "cli/render_program.h"
#include "models/mesh_render.h"
#include "support/env_scope.h"
#include "support/run_program.h"
#include "zkv_fixture.h"

namespace zkv::testing {
namespace {

namespace fs = std::filesystem;

// Drives the render command in this process and gives the tests a picture to compare with.
// Expected() calls the same RenderShipPicture the viewer's picture comes from, so a comparison
// catches a wrong mesh, size or option on the way there, and not a change in the drawing itself.
class ZkvRenderTest : public ZkvTest {
 protected:
  // The folder option goes in front of the arguments, so a case may itself start with a global
  // option such as --json. Passing cli::RenderCommand makes RunZkv draw here instead of looking
  // for zkv-render.
  ZkvRun Render(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--game-dir", dir_.str()});
    std::ostringstream out, err;
    ZkvRun run;
    run.code = cli::RunZkv(args, out, err, false, cli::RenderCommand);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  // The ship's mesh drawn by the viewer's code, as the picture should be.
  QImage Expected(int width, int height, bool wireframe) const {
    PictureOptions options;
    options.width = width;
    options.height = height;
    options.wireframe = wireframe;
    // The mesh is spelled out here and not looked up through the ship, so a command that picks
    // another mesh for Kestrel fails the comparison.
    return RenderShipPicture(GamePath("mesh\\kestrel.iff"), GamePath("mat\\"), options).image;
  }
};

TEST(PictureSizeTest, WidthTimesHeight) {
  // An empty size means the text must be refused. A capital X and the multiplication sign separate
  // as x does; a missing side, a third number, a sign or a side beyond 8192 is refused.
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
    // ASSERT and not EXPECT: going on after a mismatch would read the fields of an empty result
    // below.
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
  // Both rounds write to the same path, so the wireframe run also has to replace the picture the
  // first one left.
  for (const bool wireframe : {false, true}) {
    SCOPED_TRACE(wireframe);
    std::vector<std::string> args = {"render", "Kestrel", png, "--size", "96\u00d764"};
    if (wireframe) args.push_back("--wireframe");
    const ZkvRun run = Render(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("mesh"), std::string::npos) << run.out;
    const QImage saved(QString::fromStdString(png), "PNG");
    // A file that is missing or is no PNG loads as a null image of size 0x0, so it stops here.
    ASSERT_EQ(saved.size(), QSize(96, 64));
    // The mesh the Kestrel's file names, at the viewer's start angles.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), Expected(96, 64, wireframe));
  }
}

TEST_F(ZkvRenderTest, RefusesAnUnknownShipAndABadSizeAndWritesNothing) {
  WriteGame();
  const std::string png = (dir_.path() / "none.png").string();
  EXPECT_EQ(Render({"render", "Nobody", png}).code, cli::kExitRefused);
  // A near name is offered, as every command offers it.
  const ZkvRun near = Render({"render", "Kestral", png});
  EXPECT_EQ(near.code, cli::kExitRefused);
  EXPECT_EQ(near.err, "zkv: There is no ship named \"Kestral\". Did you mean: Kestrel?\n");
  EXPECT_EQ(Render({"render", "Kestrel", png, "--size", "96"}).code, cli::kExitUsage);
  // Read as width 0 and height 10, not as a hexadecimal number: the form is right and the range
  // refuses it.
  const ZkvRun zero = Render({"render", "Kestrel", png, "--size", "0x10"});
  EXPECT_EQ(zero.code, cli::kExitUsage);
  EXPECT_EQ(zero.err, "zkv: --size: expected a size WxH of 1 to 8192 pixels each, got \"0x10\".\n");
  // A folder that is not there is named, with what was being done.
  const ZkvRun nowhere = Render({"render", "Kestrel", (dir_.path() / "no/k.png").string()});
  EXPECT_EQ(nowhere.code, cli::kExitRefused);
  EXPECT_NE(nowhere.err.find(" while writing the picture of Kestrel\n"), std::string::npos)
      << nowhere.err;
  // The help's columns line up: the size's type is plain ASCII.
  const ZkvRun help = Render({"render", "--help"});
  EXPECT_NE(help.out.find("  --size WxH "), std::string::npos) << help.out;
  // Without zkv-render beside the program or on the PATH, zkv says where it
  // looked.
  const TempDir empty;
  // An empty folder as the whole PATH keeps a zkv-render installed on the machine from being
  // found.
  const EnvScope path("PATH", empty.path().c_str());
  // Run and not Render, since Render hands in the drawing and would never look for the program.
  const ZkvRun run = Run({"render", "Kestrel", png});
  EXPECT_EQ(run.code, cli::kExitRefused);
  EXPECT_NE(run.err.find("zkv-render, which is neither beside zkv"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(png));
}

TEST(RenderProgramTest, GetsTheOptionsAsGivenWithTheNamesLast) {
  std::ostringstream out, err;
  cli::Context context(out, err, false);
  // The folder and the ship's name contain dashes on purpose: after "--", "-Kestrel" can be read
  // as a name and not as an option.
  context.options.game_dir = "games/-odd";
  context.options.name = "-Kestrel";
  context.options.file = "k.png";
  context.options.size = "96x64";
  EXPECT_EQ(cli::RenderProgramArguments(context),
            (std::vector<std::string>{"--game-dir", "games/-odd", "--size", "96x64", "--",
                                      "-Kestrel", "k.png"}));
  // The same context goes on, so the second list is the first plus two switches, which must stand
  // before "--" to count as options.
  context.options.wireframe = true;
  context.options.json = true;
  EXPECT_EQ(cli::RenderProgramArguments(context),
            (std::vector<std::string>{"--game-dir", "games/-odd", "--size", "96x64", "--wireframe",
                                      "--json", "--", "-Kestrel", "k.png"}));
}

// The programs as built: zkv finds zkv-render beside it and answers as the
// drawing in-process does, with its exit statuses.
TEST_F(ZkvRenderTest, ZkvStartsZkvRenderAndAnswersAsItDoes) {
  WriteGame();
  const std::string png = (dir_.path() / "kestrel.png").string();
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {{"render", "Kestrel", png, "--size", "96x64"}, cli::kExitDone},
      {{"--json", "render", "Kestrel", png, "--wireframe", "--size", "96x64"}, cli::kExitDone},
      {{"render", "Nobody", png}, cli::kExitRefused},
      {{"render", "Kestrel", png, "--size", "96"}, cli::kExitUsage},
  };
  // Qt's own folder for the run, so that it has nothing to say about it.
  const TempDir runtime;
  // Qt warns about a runtime folder that others may enter, and that warning would end up in the
  // output compared below.
  fs::permissions(runtime.path(), fs::perms::owner_all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " ... (" + std::to_string(c.args.size()) + ")");
    // Without this, a picture left by the case before could pass for this one's.
    fs::remove(png);
    std::vector<std::string> command = {ZKV_PROGRAM, "--game-dir", dir_.str()};
    command.insert(command.end(), c.args.begin(), c.args.end());
    const ProgramResult started = RunProgram(command, {{"XDG_RUNTIME_DIR", runtime.path()}});
    EXPECT_EQ(started.exit_code, c.code) << started.output;
    QImage picture;
    if (c.code == cli::kExitDone) picture = QImage(QString::fromStdString(png), "PNG");
    // The picture is already in memory by now; the run in this process writes to the same path and
    // must start without the file.
    fs::remove(png);
    const ZkvRun in_process = Render(c.args);
    // The started program's output is compared with both streams of the in-process run joined,
    // normal output first.
    EXPECT_EQ(started.output, in_process.out + in_process.err);
    if (c.code == cli::kExitDone) {
      // Told by the count: the plain case has 5 arguments, the one with --json and --wireframe has
      // 7. A new successful case must keep to this, and to the size 96x64.
      const bool wireframe = c.args.size() > 5;
      EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), Expected(96, 64, wireframe));
    } else {
      EXPECT_FALSE(fs::exists(png));
    }
  }
}

TEST_F(ZkvRenderTest, ZkvFindsZkvRenderOnThePathWhenItIsNotBesideIt) {
  WriteGame();
  const TempDir alone;
  const fs::path zkv = alone.path() / "zkv";
  // The copy keeps the file's permissions, so it can be run, and its new folder holds no
  // zkv-render beside it.
  fs::copy_file(ZKV_PROGRAM, zkv);
  const std::string png = (dir_.path() / "kestrel.png").string();
  const std::vector<std::string> command = {zkv.string(), "--game-dir", dir_.str(), "render",
                                            "Kestrel",    png,          "--size",   "32x32"};
  const ProgramResult missing = RunProgram(command, {{"PATH", alone.path().string()}});
  EXPECT_EQ(missing.exit_code, cli::kExitRefused);
  EXPECT_EQ(missing.output,
            "zkv: zkv render draws with the program zkv-render, which is neither "
            "beside zkv in " +
                alone.path().string() + " nor on the PATH (it is built and installed with zkv).\n");
  EXPECT_FALSE(fs::exists(png));
  const std::string built = fs::path(ZKV_PROGRAM).parent_path().string();
  // The copy's own folder still comes first, so the search has to go on to the second entry, the
  // build folder, where zkv-render lies beside the original zkv.
  const ProgramResult found = RunProgram(command, {{"PATH", alone.path().string() + ":" + built}});
  EXPECT_EQ(found.exit_code, cli::kExitDone) << found.output;
  EXPECT_EQ(QImage(QString::fromStdString(png), "PNG").size(), QSize(32, 32));
}

}  // namespace
}  // namespace zkv::testing
