// The main window's hooks into the viewer: "Show Model", the calls the pages
// make through ModelViewerLink, the catalogue step, and the placement at
// start-up and exit. The demo game provides the ships and meshes.
#include "models/viewer_link.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/main_window.h"
#include "gamefile/file_access.h"
#include "gamefile/iff_reader.h"
#include "gamefile/ini_file.h"
#include "models/mesh_view.h"
#include "ships/ship_file.h"
#include "support/accessible_action.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/widget_driver.h"
#include "testkit/bitmap_builder.h"
#include "testkit/demo_content.h"
#include "testkit/demo_game.h"
#include "testkit/mesh_builder.h"

namespace zkv {
namespace {

constexpr int kMeshPage = 1;

class ViewerLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::DemoOptions options;
    options.ask_backup = false;
    options.install_data = false;  // no archive patch at start-up
    game_ = testkit::writeDemoGame(dir_.path(), options);
  }

  IniFile Info() const { return IniFile(dir_ / game_.info_file); }

  std::unique_ptr<TForm1> Start() {
    CommandLine line;
    line.executable = "zkvedit";
    auto form = std::make_unique<TForm1>(GameDir(dir_.str()), line, dialogs_, launcher_);
    EXPECT_EQ(form->FormCreate(), TForm1::StartOutcome::kRun);
    return form;
  }

  static QPushButton* ShowModel(TForm1& form) {
    return form.findChild<QPushButton*>(QStringLiteral("SpeedButton1"));
  }
  static TfrmMeshView* View(TForm1& form) {
    return form.findChild<TfrmMeshView*>(QStringLiteral("frmMeshView"));
  }
  std::string MeshPath(const std::string& mesh) const {
    return GameDir(dir_.str()).Path("mesh\\" + mesh + ".iff");
  }

  testing::TempDir dir_;
  testkit::DemoGame game_;
  testing::ScriptedDialogs dialogs_;
  testing::RecordingLauncher launcher_;
};

TEST_F(ViewerLinkTest, ShowModelOpensTheViewerBesideTheMainWindowAndClosesIt) {
  const auto form = Start();
  ModelViewerLink& link = *form->editor().viewer;
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(View(*form), nullptr);

  ShowModel(*form)->click();
  ASSERT_TRUE(link.IsOpen());
  TfrmMeshView* view = View(*form);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(view->isWindow());
  EXPECT_EQ(view->pos(), QPoint(540, 100));
  // Wide enough for its caption, which names the counts of the mesh shown.
  EXPECT_EQ(view->size(), QSize(DefaultViewerWidth(), 220));
  EXPECT_GE(
      view->width(),
      QFontMetrics(QApplication::font()).horizontalAdvance(view->windowTitle()) + 2 * kTitleBarEnd)
      << view->windowTitle().toStdString();
  EXPECT_TRUE(view->windowTitle().startsWith("Model Viewer: "));
  EXPECT_EQ(view->texture_dir(), GameDir(dir_.str()).Path("mat\\"));
  // It shows the ship that start-up loaded first.
  EXPECT_EQ(link.MeshFileName(), MeshPath("ember"));
  EXPECT_TRUE(view->failure_label()->isHidden());

  view->move(600, 150);
  view->resize(300, 250);
  ShowModel(*form)->click();
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(View(*form), nullptr);
  const IniFile info = Info();
  EXPECT_EQ(info.ReadInteger("frmMeshView", "Left", 0), 600);
  EXPECT_EQ(info.ReadInteger("frmMeshView", "Height", 0), 250);

  // A fresh window at the saved placement, with fresh check marks.
  ShowModel(*form)->click();
  view = View(*form);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->pos(), QPoint(600, 150));
  EXPECT_EQ(view->size(), QSize(300, 250));
  EXPECT_FALSE(view->wireframe_action()->isChecked());
}

TEST_F(ViewerLinkTest, APictureIsNamedAfterTheShipWhoseModelIsShown) {
  const auto form = Start();
  ShowModel(*form)->click();
  TfrmMeshView* view = View(*form);
  ASSERT_NE(view, nullptr);
  const auto proposed = [&] {
    dialogs_.ExpectSaveFile("Save image", std::nullopt);
    view->SaveImage();
    return dialogs_.seen().back().options.file_name;
  };
  testing::WidgetDriver(form.get()).Choose("ComboBox1", "Tarn Gunboat");
  EXPECT_EQ(proposed(), "Tarn Gunboat.png");
  // The switcher and the Mesh page show the model of the ship they name.
  form->editor().viewer->LoadAndFit(MeshPath("halden"), "Halden Freighter");
  EXPECT_EQ(proposed(), "Halden Freighter.png");
}

TEST_F(ViewerLinkTest, ShowModelFollowsTheButtonsStateWhateverChangedIt) {
  const auto form = Start();
  ModelViewerLink& link = *form->editor().viewer;
  for (const bool open : {true, false}) {
    testing::AccessibleToggle(ShowModel(*form));
    EXPECT_EQ(ShowModel(*form)->isChecked(), open);
    EXPECT_EQ(link.IsOpen(), open);
    EXPECT_EQ(View(*form) != nullptr, open);
  }
}

TEST_F(ViewerLinkTest, ShowShipModelLoadsTheShipOnceAndTheViewerMarksItsHardpoints) {
  const auto form = Start();
  ModelViewerLink& link = *form->editor().viewer;
  // Shown while the viewer is closed: nothing to draw, remembered for later.
  link.ShowShipModel(MeshPath("kestrel"), "Kestrel", "kestrel", "Kestrel");
  link.MarkHardpoint("gun_l", true);
  EXPECT_EQ(link.MeshFileName(), "");

  ShowModel(*form)->click();
  TfrmMeshView* view = View(*form);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(link.MeshFileName(), MeshPath("kestrel"));
  const testkit::MeshSpec kestrel = testkit::demo_ships()[0].mesh;
  EXPECT_EQ(view->windowTitle().toStdString(),
            "Model Viewer: " + std::to_string(kestrel.faces.size()) + " faces, " +
                std::to_string(kestrel.vertices.size()) + " vertices");
  EXPECT_TRUE(view->texture_turned());
  EXPECT_TRUE(view->failure_label()->isHidden());
  // Fitted with the start angles -30, 160, 0.
  const Point3 x = view->model_transform().Apply({kestrel.radius, 0, 0});
  EXPECT_NEAR(x.x, 10.0f / 11.0f * std::cos(160 * M_PI / 180), 1e-4);

  link.MarkHardpoint("gun_r", true);
  link.MarkHardpoint("msl_l", false);
  const int gun_r = view->FindHardpoint("gun_r");
  ASSERT_GE(gun_r, 0);
  EXPECT_TRUE(view->model().hardpoint(gun_r).marked);
  EXPECT_EQ(view->model().selected_hardpoint(), view->FindHardpoint("msl_l"));
  // The same mesh again is not reloaded: the marks stay.
  link.ShowShipModel(MeshPath("kestrel"), "Kestrel", "kestrel", "Kestrel");
  EXPECT_TRUE(view->model().hardpoint(gun_r).marked);
  // A nudged marker goes back to the file's position when the hardpoints are
  // read again; the marks stay with their hardpoints.
  const int msl_l = view->FindHardpoint("msl_l");
  const float msl_l_x = view->model().hardpoint(msl_l).x;
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(view->model().hardpoint(msl_l).x, msl_l_x + 1);
  link.ReadHardpoints(MeshPath("kestrel"));
  EXPECT_EQ(view->model().hardpoint(msl_l).x, msl_l_x);
  EXPECT_TRUE(view->model().hardpoint(gun_r).marked);

  // Another ship's mesh replaces it; a chosen mesh elsewhere loads the same way.
  link.ShowShipModel(MeshPath("varkan"), "Varkan Raider", "varkan", "Varkan Raider");
  EXPECT_EQ(link.MeshFileName(), MeshPath("varkan"));
  for (int i = 0; i < view->model().hardpoint_count(); ++i) {
    EXPECT_FALSE(view->model().hardpoint(i).marked) << i;
  }
  link.LoadAndFit(MeshPath("halden"), "");
  EXPECT_EQ(link.MeshFileName(), MeshPath("halden"));

  // A mesh that is not there.
  link.ShowShipModel(MeshPath("nowhere"), "Kestrel", "nowhere", "Kestrel");
  EXPECT_EQ(view->failure_label()->text(),
            "Couldn't load file nowhere.iff! Make sure this file is in the mesh\\ directory.");
  EXPECT_TRUE(view->failure_label()->isVisible());
  EXPECT_EQ(link.MeshFileName(), "");
  link.ShowLoadFailure(MeshPath("sorrow"));
  EXPECT_EQ(view->failure_label()->text(),
            "Couldn't load file sorrow.iff! Make sure this file is in the mesh\\ directory.");
}

TEST_F(ViewerLinkTest, AShipWithoutMeshInTheCatalogueGetsOneAlsoWithTheViewerClosed) {
  {
    IniFile info = Info();
    info.EraseSection("mesh");
    info.WriteString("mesh", "Tarn Gunboat", "tarn.iff");
  }
  IniFile(dir_ / "Ships/switch.dat").WriteString("swships", "Kestrel", "Varkan Raider");
  const auto form = Start();
  ModelViewerLink& link = *form->editor().viewer;
  ASSERT_FALSE(link.IsOpen());

  // The key is the ship's name mapped through the switch table.
  link.ShowShipModel(MeshPath("kestrel"), "Kestrel", "kestrel", "Kestrel");
  EXPECT_EQ(Info().ReadString("mesh", "Varkan Raider", ""), "kestrel.iff");
  EXPECT_EQ(Info().ReadString("mesh", "Kestrel", ""), "");
  // An entry that is there stays.
  link.ShowShipModel(MeshPath("halden"), "Tarn Gunboat", "halden", "Tarn Gunboat");
  EXPECT_EQ(Info().ReadString("mesh", "Tarn Gunboat", ""), "tarn.iff");
  // A ship not in the switch table is its own key; a missing mesh file enters nothing.
  link.ShowShipModel(MeshPath("halden"), "Halden Freighter", "halden", "Halden Freighter");
  link.ShowShipModel(MeshPath("nowhere"), "Sorrow Drone", "nowhere", "Sorrow Drone");
  // Start-up's load of the first ship (Ember Wisp) entered its mesh too.
  EXPECT_EQ(Info().ReadSection("mesh"),
            (std::vector<std::string>{"Tarn Gunboat", "Ember Wisp", "Varkan Raider",
                                      "Halden Freighter"}));
}

TEST_F(ViewerLinkTest, TheMeshPageAppearsWhenTheCatalogueStepGivesItAnEntry) {
  Info().EraseSection("mesh");
  // The first ship's mesh is missing, so start-up enters no mesh.
  std::filesystem::remove(MeshPath("ember"));
  const auto form = Start();
  EXPECT_FALSE(form->PageControl()->isTabVisible(kMeshPage));
  form->editor().viewer->ShowShipModel(MeshPath("kestrel"), "Kestrel", "kestrel", "Kestrel");
  EXPECT_TRUE(form->PageControl()->isTabVisible(kMeshPage));
}

TEST_F(ViewerLinkTest, TheViewerOpenAtExitOpensAgainAtTheNextStart) {
  {
    const auto form = Start();
    ShowModel(*form)->click();
    View(*form)->move(320, 240);
    QCloseEvent close;
    QApplication::sendEvent(form.get(), &close);
  }
  IniFile info = Info();
  EXPECT_TRUE(info.ReadBool("Info", "ShowModel", false));
  EXPECT_EQ(info.ReadInteger("frmMeshView", "Left", 0), 320);
  EXPECT_EQ(info.ReadInteger("frmMeshView", "WindowState", -1), 0);
  {
    const auto form = Start();
    EXPECT_TRUE(ShowModel(*form)->isChecked());
    ASSERT_NE(View(*form), nullptr);
    EXPECT_EQ(View(*form)->pos(), QPoint(320, 240));
    ShowModel(*form)->click();  // closed now, and so at exit
    QCloseEvent close;
    QApplication::sendEvent(form.get(), &close);
  }
  EXPECT_FALSE(Info().ReadBool("Info", "ShowModel", true));
  const auto form = Start();
  EXPECT_FALSE(form->editor().viewer->IsOpen());
}

TEST_F(ViewerLinkTest, TheOpenViewerDoesNotKeepTheProgramRunning) {
  const auto form = Start();
  form->show();
  ShowModel(*form)->click();
  ASSERT_TRUE(form->editor().viewer->IsOpen());
  // The event loop ends when the main window closes; a watchdog ends it with
  // another code if the viewer keeps it going.
  QTimer::singleShot(0, form.get(), [&form] { form->close(); });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  watchdog.start(20000);
  EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(ViewerLinkTest, TheViewerStepsAsideWhileAModalDialogIsOpen) {
  const auto form = Start();
  form->show();
  ShowModel(*form)->click();
  TfrmMeshView* view = View(*form);
  ASSERT_NE(view, nullptr);
  view->move(600, 150);
  view->rotate_timer()->start();  // spinning
  EXPECT_TRUE(view->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  QDialog dialog(form.get());  // as a file dialog or a message box of the main window
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  QApplication::processEvents();
  EXPECT_FALSE(view->isVisible());  // it does not cover the dialog

  dialog.hide();
  QApplication::processEvents();
  EXPECT_TRUE(view->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->pos(), QPoint(600, 150));
  EXPECT_TRUE(view->rotate_timer()->isActive());  // showing it again is no reset
}

TEST_F(ViewerLinkTest, AnUnreadableTextureEndsNoneOfTheStepsThatShowTheMesh) {
  // Kestrel's mesh takes texture 17, which no other demo mesh uses.
  const GameDir game(dir_.str());
  const std::string bitmap = game.Path("mat\\" + testkit::texture_file_name(17));
  testing::WriteFileText(bitmap, "BM not really a bitmap");
  const std::string error = "Bitmap image is not valid: " + bitmap;
  const auto form = Start();
  const testing::WidgetDriver window(form.get());
  ShowModel(*form)->click();
  TfrmMeshView* view = View(*form);
  ASSERT_NE(view, nullptr);
  ModelViewerLink& link = *form->editor().viewer;

  // The Ships page: the ship is loaded, its mesh shown and fitted, and its
  // first state kept as its defaults.
  const std::string defaults = game.Path("Ships\\kestrel.def");
  ASSERT_FALSE(FileExists(defaults));
  dialogs_.ExpectError(error);
  window.Choose("ComboBox1", "Kestrel");
  EXPECT_TRUE(FileExists(defaults));
  EXPECT_EQ(link.MeshFileName(), MeshPath("kestrel"));
  const float radius = testkit::demo_ships()[0].mesh.radius;
  const Point3 x = view->model_transform().Apply({radius, 0, 0});
  EXPECT_NEAR(std::hypot(x.x, x.y, x.z), 10.0f / 11.0f, 1e-4);

  // The Mesh page lists the hardpoints of the mesh it showed.
  link.LoadAndFit(MeshPath("varkan"), "");
  form->PageControl()->setCurrentIndex(kMeshPage);
  dialogs_.ExpectError(error);
  window.Choose("ComboBox8", "Kestrel");
  EXPECT_EQ(link.MeshFileName(), MeshPath("kestrel"));
  EXPECT_EQ(window.Find<QListWidget>("ListBoxHards")->count(),
            static_cast<int>(testkit::demo_ships()[0].mesh.hardpoints.size()));

  // A batch over ships goes on past it: Kestrel and the ship after it are
  // both changed.
  link.LoadAndFit(MeshPath("varkan"), "");
  form->PageControl()->setCurrentIndex(7);
  window.Choose("ComboBox10", "Ships");
  window.Choose("ComboBox11", "Hitpoints");
  QListWidget* records = window.Find<QListWidget>("ListBox6");
  // Ember Wisp, Halden Freighter, Kestrel, Marrow Lancer, ...
  ASSERT_EQ(records->item(2)->text(), "Kestrel");
  records->clearSelection();
  records->item(2)->setSelected(true);
  records->item(3)->setSelected(true);
  const std::int32_t marrow_hp = ReadShipFile(game.Path("Ships\\marrow.iff")).values[kHitPoints];
  window.SetText("Edit75", "50");
  dialogs_.ExpectConfirmChanges(
      "Hitpoints at 50 % of its value: 2 records are saved with these values. Nothing is "
      "written before you press OK.",
      true);
  dialogs_.ExpectError(error);
  window.Click("Button24");
  EXPECT_EQ(ReadShipFile(game.Path("Ships\\kestrel.iff")).values[kHitPoints], 190);
  EXPECT_EQ(ReadShipFile(game.Path("Ships\\marrow.iff")).values[kHitPoints], marrow_hp / 2);
}

TEST_F(ViewerLinkTest, ABrokenMeshReachesTheErrorBoxAndTheViewerStaysOpen) {
  const auto form = Start();
  ShowModel(*form)->click();
  ModelViewerLink& link = *form->editor().viewer;
  const std::string broken = GameDir(dir_.str()).Path("mesh\\broken.iff");
  const testkit::BuiltMesh mesh = testkit::build_mesh(testkit::demo_ships()[0].mesh);
  testing::WriteFileBytes(broken, testkit::truncated(mesh.bytes, mesh.layout.face + 8 + 10));
  dialogs_.ExpectError("Read beyond end of file\nmesh\\broken.iff (" + broken + ")");
  EXPECT_FALSE(
      Guarded(dialogs_, [&] { link.ShowShipModel(broken, "Kestrel", "broken", "Kestrel"); }));
  EXPECT_TRUE(link.IsOpen());
  EXPECT_EQ(View(*form)->windowTitle(), "Model Viewer: loading...");
  // The handles were given back.
  for (int i = 0; i < kIffHandleCount; ++i) IffOpen("x");
}

}  // namespace
}  // namespace zkv
