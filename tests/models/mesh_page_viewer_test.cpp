// The Mesh page with the real viewer open: the chosen ship's mesh is shown,
// the selected hardpoint is marked, and after "Save" the marker cube stands
// where the hardpoint was saved.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <memory>

#include "app/main_window.h"
#include "models/mesh_page.h"
#include "models/mesh_view.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/widget_driver.h"
#include "testkit/demo_game.h"
#include "viewer_fixture.h"

namespace zkv {
namespace {

// The pixel at a point of the cube -1..1 that the viewer shows.
QColor At(const QImage& picture, float x, float y) {
  // Maps -1..1 onto 0..width and turns y over, because image rows run downwards: in a picture 220
  // wide, x 0.5 gives column 165, and y 1 gives row 0.
  const int px = static_cast<int>((x + 1) / 2 * static_cast<float>(picture.width()));
  const int py = static_cast<int>((1 - y) / 2 * static_cast<float>(picture.height()));
  // x = 1 gives a column equal to the width, one past the last, so the clamp keeps edge points
  // inside the picture.
  return picture.pixelColor(std::clamp(px, 0, picture.width() - 1),
                            std::clamp(py, 0, picture.height() - 1));
}

class MeshPageViewerTest : public ::testing::Test, public testing::WidgetDriver {
 protected:
  MeshPageViewerTest() : WidgetDriver([this] { return form_.get(); }) {}

  void SetUp() override {
    testkit::DemoOptions options;
    options.ask_backup = false;
    options.install_data = false;
    testkit::writeDemoGame(dir_.path(), options);
    CommandLine line;
    line.executable = "zkvedit";
    form_ = std::make_unique<TForm1>(GameDir(dir_.str()), line, dialogs_, launcher_);
    ASSERT_EQ(form_->FormCreate(), TForm1::StartOutcome::kRun);
  }

  std::string MeshPath(const std::string& name) const {
    return GameDir(dir_.str()).Path("mesh\\" + name + ".iff");
  }

  testing::TempDir dir_;
  testing::ScriptedDialogs dialogs_;
  testing::RecordingLauncher launcher_;
  // Declared last and so destroyed first, while the dialogs, the launcher and the directory it was
  // built with still exist.
  std::unique_ptr<TForm1> form_;
};

TEST_F(MeshPageViewerTest, AfterSaveTheMarkerStandsAtTheSavedPosition) {
  Click("SpeedButton1");
  auto* view = form_->findChild<TfrmMeshView*>(QStringLiteral("frmMeshView"));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  view->wireframe_action()->trigger();

  form_->PageControl()->setCurrentIndex(1);
  Choose("ComboBox8", "Kestrel");
  ASSERT_EQ(view->model().mesh_file_name(), MeshPath("kestrel"));

  const int gun_r = view->FindHardpoint("gun_r");
  ASSERT_GE(gun_r, 0);
  ClickRow("ListBoxHards", 1);
  EXPECT_TRUE(view->model().hardpoint(gun_r).marked);
  const THARD before = view->model().hardpoint(gun_r);

  SetText("Edit50", "-150");
  SetText("Edit51", "200");
  Click("Button17");
  EXPECT_EQ(view->model().hardpoint(gun_r).x, before.x) << "Change writes nothing";
  Click("Button16");
  const THARD& saved = view->model().hardpoint(gun_r);
  EXPECT_EQ(saved.x, -1.5f);
  EXPECT_EQ(saved.y, 2.0f);
  EXPECT_EQ(saved.z, before.z);
  EXPECT_TRUE(saved.marked);

  // The marked (yellow) cube is drawn at the saved place, no longer at the old one.
  const QImage picture = view->grabFramebuffer();
  const Point3 now = view->model_transform().Apply({saved.x, saved.y, saved.z});
  const Point3 old = view->model_transform().Apply({before.x, before.y, before.z});
  EXPECT_TRUE(SameColour(At(picture, now.x, now.y), 255, 255, 51));
  EXPECT_FALSE(SameColour(At(picture, old.x, old.y), 255, 255, 51));
}

}  // namespace
}  // namespace zkv
