// The model viewer at full capacity (2,049 faces, 8,193 corners, 512
// hardpoints) in its default window of 220 x 220 pixels: pictures per second,
// textured and in wireframe, against the same window without a mesh, and the
// time and allocations of a mesh load by its full path, as the program names
// meshes.
//
// Needs an X server with OpenGL; the figures that count are those of Mesa's
// software renderer:
//   xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 build/bench/bench_viewer
//
// BM_Draw* draw one picture into the window's framebuffer and wait for it
// (glFinish); their CPU time is that of every thread of the process (the
// renderer's threads do the rasterising), which the load of other programs
// on the machine changes far less than the real time. BM_Frame* repaint the window, which also puts
// the picture on the screen. The *Empty ones are the same window with no mesh loaded (counts 0):
// what a picture costs whatever it shows.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QWindow>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>

#include "gamefile/game_paths.h"
#include "gamefile/iff_reader.h"
#include "models/mesh_model.h"
#include "models/mesh_view.h"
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

struct Scene {
  std::filesystem::path dir;
  std::string mesh;
  PrintingDialogs dialogs;
  std::unique_ptr<zkv::TfrmMeshView> view;
};

Scene* g_scene = nullptr;

void WriteFile(const std::filesystem::path& path, const zkv::testkit::Bytes& bytes) {
  zkv::testkit::write_file(path, bytes);
}

void SetUpScene(Scene& scene) {
  scene.dir = std::filesystem::temp_directory_path() / "zkv-bench-viewer";
  std::filesystem::create_directories(scene.dir / "mesh");
  std::filesystem::create_directories(scene.dir / "mat");
  scene.mesh = zkv::GameDir(scene.dir.string()).Path("mesh\\full.iff");
  WriteFile(scene.mesh, zkv::testkit::build_mesh(zkv::testkit::full_capacity_mesh()).bytes);
  WriteFile(scene.dir / "mat" / zkv::testkit::texture_file_name(17),
            zkv::testkit::demo_texture(17));

  zkv::IffInit();
  scene.view = std::make_unique<zkv::TfrmMeshView>(scene.dialogs);
  scene.view->SetTextureDir((scene.dir / "mat").string() + "/");
  scene.view->SetStartAngles(-30, 160, 0);
  scene.view->resize(220, 220);
  scene.view->show();
  while (!scene.view->windowHandle() || !scene.view->windowHandle()->isExposed()) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  scene.view->ResetModel();
  scene.view->LoadMesh(scene.mesh);
  scene.view->FitModel();
  QApplication::processEvents();
}

void SetWireframe(bool on) {
  if (g_scene->view->wireframe_action()->isChecked() != on)
    g_scene->view->wireframe_action()->trigger();
}

// The full mesh in the window, or nothing (benchmarks may run in any order).
void ShowMesh(bool mesh) {
  zkv::TfrmMeshView& view = *g_scene->view;
  if (mesh && view.model().face_count() == 0) {
    view.ResetModel();
    view.LoadMesh(g_scene->mesh);
    view.FitModel();
  } else if (!mesh && view.model().face_count() != 0) {
    view.ResetModel();
  }
  QApplication::processEvents();
}

void Draw(benchmark::State& state, bool wireframe, bool mesh = true) {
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

void Frame(benchmark::State& state, bool wireframe, bool mesh = true) {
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
void BM_DrawWireframe(benchmark::State& state) { Draw(state, true); }
void BM_FrameTextured(benchmark::State& state) { Frame(state, false); }
void BM_FrameWireframe(benchmark::State& state) { Frame(state, true); }
void BM_DrawEmpty(benchmark::State& state) { Draw(state, false, false); }
void BM_FrameEmpty(benchmark::State& state) { Frame(state, false, false); }

// A load of the full mesh into a preallocated model, by its full path
// (GameDir + "mesh\" + name + ".iff"), as the program loads meshes.
void BM_LoadMesh(benchmark::State& state) {
  static zkv::MeshModel model;
  const std::string& file = g_scene->mesh;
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
BENCHMARK(BM_DrawWireframe)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_FrameTextured)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameWireframe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawEmpty)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadMesh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Scene scene;
  g_scene = &scene;
  SetUpScene(scene);
  scene.view->makeCurrent();
  benchmark::AddCustomContext("renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  scene.view->doneCurrent();
  benchmark::AddCustomContext("surface", zkv::DescribeGlContext(*scene.view));
  using zkv::bench::Goal;
  zkv::bench::RunAndReportFigures([](const zkv::bench::MedianCollector& m) {
    const auto fps = [&m](const char* name) {
      const double seconds = m.Seconds(name);
      return seconds > 0 ? 1 / seconds : 0;
    };
    zkv::bench::PrintFigure("viewer", "viewer, full mesh, frames per second, textured",
                            fps("BM_FrameTextured"), Goal::kAtLeast, 150);
    zkv::bench::PrintFigure("viewer", "viewer, full mesh, frames per second, wireframe",
                            fps("BM_FrameWireframe"), Goal::kAtLeast, 100);
    zkv::bench::PrintRatio(m, "viewer", "viewer, textured frame vs an empty frame",
                           "BM_FrameTextured", "BM_FrameEmpty", Goal::kAtMost, 3);
    zkv::bench::PrintRatio(m, "viewer", "viewer, wireframe frame vs an empty frame",
                           "BM_FrameWireframe", "BM_FrameEmpty", Goal::kNone, 0);
  });
  benchmark::Shutdown();
  scene.view.reset();
  return 0;
}
