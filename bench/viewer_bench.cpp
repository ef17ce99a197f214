// The model viewer in its default window of 220 x 220 pixels, on the test
// kit's mesh at full capacity (2,049 faces, 8,193 corners, 512 hardpoints) and
// on a ship-sized one (the first demo ship's): frames put on the screen,
// against bench_viewer_reference, a minimal OpenGL program of its own that
// draws the same mesh with the same state and matrices into a window of the
// same size (each of its runs is a process, started between ours); and the
// time and allocations of a mesh load by its full path, as the program names
// meshes.
//
// Needs an X server with OpenGL; the figures that count are those of Mesa's
// software renderer:
//   xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 build/bench/bench_viewer
//
// BM_Draw* draw one picture into the window's framebuffer and wait for it
// (glFinish); their CPU time is that of every thread of the process (the
// renderer's threads do the rasterising). BM_Frame* repaint the window, which
// also puts the picture on the screen; BM_FrameReference/* is the reference's
// frame. The renderer and its thread count are printed with the figures.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QWindow>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <thread>

#include "gamefile/game_paths.h"
#include "gamefile/iff_reader.h"
#include "models/mesh_model.h"
#include "models/mesh_view.h"
#include "processes.h"
#include "ratio_report.h"
#include "session/dialogs.h"
#include "testkit/bitmap_builder.h"
#include "testkit/demo_content.h"
#include "testkit/files.h"
#include "testkit/mesh_builder.h"

// --- counting allocations on the thread that asks for it ---------------------------

namespace {
thread_local bool g_counting = false;
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class PrintingDialogs : public zkv::Dialogs {
 public:
  void Message(const std::string& text) override { std::cerr << text << "\n"; }
  bool Question(const std::string& text) override { return false; }
  std::string Prompt(const std::string&, const std::string&, const std::string& proposal) override {
    return proposal;
  }
  std::optional<std::string> OpenFile(const zkv::FileDialogOptions&) override { return {}; }
  std::optional<std::string> SaveFile(const zkv::FileDialogOptions&) override { return {}; }
  void ShowError(const std::string& text) override { std::cerr << "error: " << text << "\n"; }
};

// The meshes: 0 the full one, 1 the ship-sized one.
constexpr int kFull = 0, kShip = 1;
const char* const kMeshKinds[] = {"full", "ship"};

struct Scene {
  std::unique_ptr<zkv::bench::RunFolder> dir;
  std::string meshes[2];
  float matrices[2][16] = {};  // the model view of each, as the viewer fits it
  int shown = -1;              // the mesh in the window, -1 none
  PrintingDialogs dialogs;
  std::unique_ptr<zkv::TfrmMeshView> view;
};

Scene* g_scene = nullptr;

void WriteFile(const std::filesystem::path& path, const zkv::testkit::Bytes& bytes) {
  zkv::testkit::write_file(path, bytes);
}

void ShowMesh(int mesh);

void SetUpScene(Scene& scene) {
  scene.dir = std::make_unique<zkv::bench::RunFolder>("viewer");
  const std::filesystem::path& dir = scene.dir->path();
  std::filesystem::create_directories(dir / "mesh");
  std::filesystem::create_directories(dir / "mat");
  const zkv::testkit::MeshSpec specs[2] = {zkv::testkit::full_capacity_mesh(),
                                           zkv::testkit::demo_ships()[0].mesh};
  for (int m : {kFull, kShip}) {
    scene.meshes[m] =
        zkv::GameDir(dir.string()).Path(std::string("mesh\\") + kMeshKinds[m] + ".iff");
    WriteFile(scene.meshes[m], zkv::testkit::build_mesh(specs[m]).bytes);
    const std::int32_t texture = specs[m].faces.empty() ? 0 : specs[m].faces[0].texture;
    WriteFile(dir / "mat" / zkv::testkit::texture_file_name(texture),
              zkv::testkit::demo_texture(texture));
  }

  zkv::IffInit();
  scene.view = std::make_unique<zkv::TfrmMeshView>(scene.dialogs);
  scene.view->SetTextureDir((dir / "mat").string() + "/");
  scene.view->SetStartAngles(-30, 160, 0);
  scene.view->resize(220, 220);
  scene.view->show();
  while (!scene.view->windowHandle() || !scene.view->windowHandle()->isExposed()) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  for (int m : {kFull, kShip}) {
    ShowMesh(m);
    scene.view->makeCurrent();
    scene.view->DrawPicture();
    glGetFloatv(GL_MODELVIEW_MATRIX, scene.matrices[m]);
    scene.view->doneCurrent();
  }
}

void SetWireframe(bool on) {
  if (g_scene->view->wireframe_action()->isChecked() != on)
    g_scene->view->wireframe_action()->trigger();
}

// A mesh in the window (benchmarks may run in any order).
void ShowMesh(int mesh) {
  zkv::TfrmMeshView& view = *g_scene->view;
  if (g_scene->shown != mesh) {
    view.ResetModel();
    view.LoadMesh(g_scene->meshes[mesh]);
    view.FitModel();
    g_scene->shown = mesh;
  }
  QApplication::processEvents();
}

void Draw(benchmark::State& state, bool wireframe, int mesh = kFull) {
  ShowMesh(mesh);
  SetWireframe(wireframe);
  zkv::TfrmMeshView& view = *g_scene->view;
  view.makeCurrent();
  for (auto _ : state) {
    view.DrawPicture();
    glFinish();
  }
  view.doneCurrent();
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Frame(benchmark::State& state, bool wireframe, int mesh = kFull) {
  ShowMesh(mesh);
  SetWireframe(wireframe);
  zkv::TfrmMeshView& view = *g_scene->view;
  // One picture drawn, composed into the window and put on the screen.
  int swapped = 0;
  const QMetaObject::Connection counting =
      QObject::connect(&view, &QOpenGLWidget::frameSwapped, [&swapped] { ++swapped; });
  for (auto _ : state) {
    const int before = swapped;
    view.update();
    while (swapped == before) QApplication::processEvents(QEventLoop::AllEvents);
  }
  QObject::disconnect(counting);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DrawTextured(benchmark::State& state) { Draw(state, false); }
void BM_FrameTextured(benchmark::State& state) {
  Frame(state, false, static_cast<int>(state.range(0)));
}
void BM_FrameWireframe(benchmark::State& state) { Frame(state, true); }

// The reference's frame: one process per iteration, drawing for half a
// second; its seconds per frame.
void BM_FrameReference(benchmark::State& state) {
  const int mesh = static_cast<int>(state.range(0));
  const zkv::TfrmMeshView& view = *g_scene->view;
  const std::string out = (g_scene->dir->path() / "reference.txt").string();
  std::vector<std::string> argv = {zkv::bench::Beside("bench_viewer_reference"), kMeshKinds[mesh],
                                   std::to_string(view.width()), std::to_string(view.height()),
                                   "0.5"};
  for (const float m : g_scene->matrices[mesh]) argv.push_back(std::to_string(m));
  try {
    for (auto _ : state) {
      zkv::bench::TimeProcess(argv, out);
      std::ifstream in(out);
      double seconds = 0;
      in >> seconds;
      if (!(seconds > 0)) throw std::runtime_error("the reference drew nothing");
      state.SetIterationTime(seconds);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// A load of the full mesh into a preallocated model, by its full path
// (GameDir + "mesh\" + name + ".iff"), as the program loads meshes.
void BM_LoadMesh(benchmark::State& state) {
  static zkv::MeshModel model;
  const std::string& file = g_scene->meshes[kFull];
  model.LoadMesh(file);  // the handle slot keeps the name's storage
  long allocations = 0;
  for (auto _ : state) {
    const long before = g_allocations.load();
    g_counting = true;
    model.ResetModel();
    model.LoadMesh(file);
    g_counting = false;
    allocations += g_allocations.load() - before;
  }
  if (model.face_count() != zkv::kMeshFaceCapacity) state.SkipWithError("mesh not loaded");
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations) /
                                                     static_cast<double>(state.iterations()));
  state.counters["faces"] = model.face_count();
}

BENCHMARK(BM_DrawTextured)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_FrameTextured)->Arg(kFull)->Arg(kShip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameWireframe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameReference)
    ->Arg(kFull)
    ->Arg(kShip)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMesh)->Unit(benchmark::kMillisecond);

// The renderer's threads: Mesa's llvmpipe takes LP_NUM_THREADS, else one a processor.
std::string RendererThreads() {
  const char* threads = std::getenv("LP_NUM_THREADS");
  if (threads && *threads) return threads;
  return std::to_string(std::thread::hardware_concurrency()) + " (one a processor)";
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Scene scene;
  g_scene = &scene;
  SetUpScene(scene);
  scene.view->makeCurrent();
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  benchmark::AddCustomContext("renderer", renderer);
  scene.view->doneCurrent();
  benchmark::AddCustomContext("surface", zkv::DescribeGlContext(*scene.view));
  std::printf("renderer %s, its threads %s\n", renderer.c_str(), RendererThreads().c_str());
  using zkv::bench::Goal;
  zkv::bench::RunAndReportFigures([&](const zkv::bench::MedianCollector& m) {
    const auto fps = [&m](const char* name) {
      const double seconds = m.Seconds(name);
      return seconds > 0 ? 1 / seconds : 0;
    };
    const std::string on = " (" + renderer + ", " + RendererThreads() + " threads)";
    zkv::bench::PrintRatio(m, "viewer", "viewer frame vs the minimal GL program, full mesh" + on,
                           "BM_FrameTextured/0", "BM_FrameReference/0", Goal::kAtMost, 1.2);
    zkv::bench::PrintRatio(m, "viewer", "viewer frame vs the minimal GL program, ship-sized mesh",
                           "BM_FrameTextured/1", "BM_FrameReference/1", Goal::kAtMost, 1.2);
    zkv::bench::PrintFigure("viewer", "viewer frames per second, full mesh, textured",
                            fps("BM_FrameTextured/0"), Goal::kNone, 0);
    zkv::bench::PrintFigure("viewer", "viewer frames per second, full mesh, wireframe",
                            fps("BM_FrameWireframe"), Goal::kNone, 0);
    zkv::bench::PrintFigure("viewer", "viewer frames per second, ship-sized mesh, textured",
                            fps("BM_FrameTextured/1"), Goal::kNone, 0);
    zkv::bench::PrintFigure("viewer", "the minimal GL program's frames per second, full mesh",
                            fps("BM_FrameReference/0"), Goal::kNone, 0);
  });
  benchmark::Shutdown();
  scene.view.reset();
  return 0;
}
