// The window's batch: the Batch page scales "Hitpoints" of every ship,
// driving the Ships page record by record as a user's Apply and Yes to its
// preview do (each ship loaded, set, saved through the history), in a game of the demo ships and
// 0, 100 or 1,000 more, with the window started outside the clock. The
// growth figure takes the run with no added ships as the fixed part (linear:
// 10). Runs on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <chrono>
#include <filesystem>
#include <map>

#include "app/main_window.h"
#include "catalogue_game.h"
#include "processes.h"
#include "ratio_report.h"
#include "session/command_line.h"

namespace {

namespace fs = std::filesystem;

zkv::bench::RunFolder* g_root = nullptr;

const fs::path& Game(int ships) {
  static std::map<int, fs::path> games;
  auto [it, fresh] = games.try_emplace(ships);
  if (fresh) {
    it->second = g_root->path() / std::to_string(ships);
    zkv::bench::WriteCatalogueGame(it->second, {.ships = ships});
  }
  return it->second;
}

template <typename T>
T* Find(QWidget* root, const char* name) {
  T* found = root->findChild<T*>(QString::fromLatin1(name));
  if (!found) throw std::runtime_error(std::string("bench: no control ") + name);
  return found;
}

void Choose(QWidget* root, const char* combo, const char* entry) {
  auto* box = Find<QComboBox>(root, combo);
  const int index = box->findText(QString::fromLatin1(entry));
  if (index < 0) throw std::runtime_error(std::string("bench: no ") + entry + " in " + combo);
  box->setCurrentIndex(index);
  emit box->activated(index);
}

// Takes the batch's preview as the user's Yes.
class ConfirmingDialogs : public zkv::SilentDialogs {
 public:
  bool ConfirmChanges(const zkv::ChangePreview&) override { return true; }
};

void BM_WindowBatch(benchmark::State& state) {
  const fs::path& dir = Game(static_cast<int>(state.range(0)));
  ConfirmingDialogs dialogs;
  zkv::NoLauncher launcher;
  try {
    for (auto _ : state) {
      fs::remove_all(dir / "ZKVEdit History");
      zkv::TForm1 form(zkv::GameDir(dir.string()), zkv::CommandLine{}, dialogs, launcher);
      if (form.FormCreate() != zkv::TForm1::StartOutcome::kRun) {
        throw std::runtime_error("bench: the window did not start");
      }
      form.PageControl()->setCurrentWidget(Find<QWidget>(&form, "TabSheet9"));
      Choose(&form, "ComboBox10", "Ships");
      Find<QListWidget>(&form, "ListBox6")->selectAll();
      Choose(&form, "ComboBox11", "Hitpoints");
      Find<QLineEdit>(&form, "Edit75")->setText(QStringLiteral("110"));
      QApplication::processEvents();
      const auto start = std::chrono::steady_clock::now();
      Find<QPushButton>(&form, "Button24")->click();
      state.SetIterationTime(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      // Every ship was saved: the history holds a part for each file.
      const auto saved =
          std::distance(fs::directory_iterator(dir / "ZKVEdit History"), fs::directory_iterator{});
      if (saved < state.range(0)) throw std::runtime_error("bench: the batch saved too little");
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_WindowBatch)
    ->Arg(0)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  zkv::bench::RunFolder root("window");
  g_root = &root;
  using zkv::bench::Goal;
  return zkv::bench::RunAndReport(argc, argv, [](const zkv::bench::MedianCollector& m) {
    zkv::bench::PrintGrowth(
        m, "linear", "the window's batch, 1,000 vs 100 ships, fixed part subtracted",
        "BM_WindowBatch/1000", "BM_WindowBatch/100", "BM_WindowBatch/0", Goal::kAtMost, 11);
  });
}
