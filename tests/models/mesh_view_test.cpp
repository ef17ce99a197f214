// The viewer's state: keys, mouse, menu, timer, texture loading, load failures
// and the window placement.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "gamefile/ini_file.h"
#include "models/viewer_link.h"
#include "viewer_fixture.h"

namespace zkv {
namespace {

using testkit::Rgb;

// Drives one viewer window at a time and checks its state, not its pixels: the model transform,
// check marks, timer, captions, failure label and saved placement. A typical test writes the
// bitmap its mesh names, opens the view, loads a mesh, sends keys or mouse events and then maps
// model points through model_transform() to see what the input did. The order matters: bitmaps
// have to be on disk and expected dialogs scripted before the load that uses them. Transform steps
// add up, so a test that compares absolute positions starts from a fresh fit.
Rgb Grey(int, int) { return {128, 128, 128}; }

// Compares each coordinate within 1e-4, because chained float rotations and scales rarely land on
// the exact value. A miss doesn't end the test and is reported at these lines, so callers in loops
// need a SCOPED_TRACE to tell which case it was.
void ExpectPoint(Point3 got, Point3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

class MeshViewTest : public ViewerTest {
 protected:
  // Finds a menu entry by its object name, not by its visible text. An unknown name gives a null
  // pointer, so the names used here must match the menu's exactly. It reads view_, as the two
  // helpers below do, so OpenView() has to come first.
  QAction* Item(const char* name) {
    return view_->context_menu()->findChild<QAction*>(QString::fromLatin1(name));
  }
  // Turning and scaling about the origin leave it in place, so its image shows the translation
  // alone.
  Point3 Origin() const { return view_->model_transform().Apply({0, 0, 0}); }
  // Takes any model point, not just unit vectors; the fit tests pass points at the mesh's radius,
  // such as (20, 0, 0).
  Point3 Unit(float x, float y, float z) const { return view_->model_transform().Apply({x, y, z}); }
};

TEST_F(MeshViewTest, TheWindowIsAStayOnTopToolWindowWithoutCloseButton) {
  TfrmMeshView& view = OpenView();
  EXPECT_EQ(view.objectName(), "frmMeshView");
  EXPECT_EQ(view.windowTitle(), "Model Viewer");
  const Qt::WindowFlags flags = view.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::Tool));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinMaxButtonsHint));
  EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
  EXPECT_EQ(view.failure_label()->objectName(), "Label1");
  EXPECT_TRUE(view.failure_label()->isHidden());
  EXPECT_TRUE(view.failure_label()->wordWrap());

  // A QCloseEvent starts out accepted, so finding it unaccepted afterwards proves that the view
  // itself turned the request down. sendEvent() delivers it at once, with no event loop needed.
  QCloseEvent close;
  QApplication::sendEvent(&view, &close);
  EXPECT_FALSE(close.isAccepted());
  EXPECT_TRUE(view.isVisible());
}

TEST_F(MeshViewTest, TheWindowIsNamedByItsCaptionAndSaysWhatItsMenuOffers) {
  // The mesh loaded below names texture 5. Without this bitmap the load would ask for a message
  // that isn't scripted and would switch to wireframe.
  WriteTexture(5, Grey);
  TfrmMeshView& view = OpenView();
  const QString hint = QStringLiteral("Right-click for Wireframe, Reset and Save image\u2026");
  EXPECT_EQ(view.accessibleName(), "Model Viewer");
  EXPECT_EQ(view.accessibleDescription(), "3D view of the ship. " + hint);
  EXPECT_EQ(view.toolTip(), hint);
  EXPECT_EQ(view.hint_label()->text(), hint);
  EXPECT_TRUE(view.hint_label()->isVisible());
  EXPECT_GE(view.hint_label()->geometry().bottom(), view.height() - 20);  // at the foot

  // The caption of a loaded mesh is the window's name too.
  view.LoadMesh(WriteMesh("square.iff", SquareMesh(0.5f, 1, 5)));
  EXPECT_TRUE(view.windowTitle().startsWith("Model Viewer: "));
  EXPECT_EQ(view.accessibleName(), view.windowTitle());
  // The failure drops the mesh from the caption. The accessible name has to follow the caption
  // back as well, not just on a successful load.
  view.ShowLoadFailure("");
  EXPECT_EQ(view.accessibleName(), "Model Viewer");

  // Once the menu has been opened the hint steps aside; the tooltip stays.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10),
                         view.mapToGlobal(QPoint(10, 10)));
  // Relies on the handler returning while the menu is still open. One that blocked until the menu
  // closed would never reach the hide() below.
  QApplication::sendEvent(&view, &menu);
  view.context_menu()->hide();
  EXPECT_FALSE(view.hint_label()->isVisible());
  EXPECT_EQ(view.toolTip(), hint);
}

TEST_F(MeshViewTest, TheContextMenuHoldsItsItemsInOrder) {
  TfrmMeshView& view = OpenView();
  // Pairs of object name and text; an empty text marks a separator. The ampersands are part of the
  // text and set the keyboard mnemonics.
  const std::pair<const char*, const char*> items[] = {
      {"coordinatesystemorigin1", "Show &coordinate system origin"},
      {"Wireframe1", "&Wireframe only"},
      {"N3", ""},
      {"RotateX1", "Rotate &X"},
      {"RotateY1", "Rotate &Y"},
      {"RotateZ1", "Rotate &Z"},
      {"N2", ""},
      {"Reset1", "&Reset"},
      {"N4", ""},
      {"SaveImage1", "Save &image\u2026"},
  };
  const QList<QAction*> actions = view.context_menu()->actions();
  // An assertion that ends the test, since the loop indexes ten entries and a shorter list would
  // be read past its end.
  ASSERT_EQ(actions.size(), 10);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(items[i].first);
    EXPECT_EQ(actions[i]->objectName(), items[i].first);
    EXPECT_EQ(actions[i]->isSeparator(), items[i].second[0] == '\0');
    if (!actions[i]->isSeparator()) {
      EXPECT_EQ(actions[i]->text(), QString::fromUtf8(items[i].second));
    }
    EXPECT_FALSE(actions[i]->isChecked());
    EXPECT_TRUE(actions[i]->shortcut().isEmpty());
  }
  EXPECT_TRUE(Item("Wireframe1")->isCheckable());
  EXPECT_FALSE(Item("Reset1")->isCheckable());
  // Triggering a checkable action toggles it, so the second trigger below brings the first state
  // back.
  Item("Wireframe1")->trigger();
  EXPECT_TRUE(Item("Wireframe1")->isChecked());
  Item("Wireframe1")->trigger();
  EXPECT_FALSE(Item("Wireframe1")->isChecked());
}

TEST_F(MeshViewTest, RotateItemsRunTheTimerAboutTheirAxesAndResetStopsIt) {
  TfrmMeshView& view = OpenView();
  EXPECT_FALSE(view.rotate_timer()->isActive());
  Item("RotateX1")->trigger();
  Item("RotateZ1")->trigger();
  EXPECT_TRUE(view.rotate_timer()->isActive());
  EXPECT_EQ(view.rotate_timer()->interval(), 50);
  // The step is made by a direct call. Nothing here runs the event loop, so the 50 ms timer can't
  // add a step of its own and the turn is exactly one degree.
  view.RotateStep();
  // One degree about (1, 0, 1): points on that axis stay, others move.
  ExpectPoint(Unit(1, 0, 1), {1, 0, 1});
  // (0, 1, 0) stands at right angles to the axis, so its y becomes cos 1° = 0.99985 while its
  // length stays 1. No mesh was fitted, so no scale enters these numbers.
  const Point3 moved = Unit(0, 1, 0);
  EXPECT_NEAR(moved.y, std::cos(1 * M_PI / 180), 1e-5);
  EXPECT_NEAR(std::hypot(moved.x, moved.y, moved.z), 1, 1e-5);

  // A second trigger unchecks the item. The timer has to run for as long as one rotate item is
  // still checked.
  Item("RotateX1")->trigger();
  EXPECT_TRUE(view.rotate_timer()->isActive());  // Rotate Z is still on
  Item("Reset1")->trigger();
  EXPECT_FALSE(view.rotate_timer()->isActive());
  EXPECT_FALSE(Item("RotateZ1")->isChecked());
  ExpectPoint(Unit(0, 1, 0), moved);  // the view stays where it is

  Item("RotateY1")->trigger();
  // show() does nothing on a window that is already visible, so it has to be hidden first for the
  // showing to count.
  view.hide();
  view.show();  // showing the window acts as Reset
  EXPECT_FALSE(view.rotate_timer()->isActive());
  EXPECT_FALSE(Item("RotateY1")->isChecked());
}

TEST_F(MeshViewTest, KeysMoveTurnAndScaleTheModelInItsOwnCoordinates) {
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Both are given as if the view had no fit; the loop multiplies the result by the fit's scale
    // before comparing.
    Point3 point, result;  // where `point` of the model goes
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier,
                              pad = Qt::KeypadModifier, shift = Qt::ShiftModifier;
  // A plain keypad key turns by 2 degrees and one with Control by 6, which is what these two pairs
  // are for.
  const float c2 = std::cos(2 * M_PI / 180), s2 = std::sin(2 * M_PI / 180);
  const float c6 = std::cos(6 * M_PI / 180), s6 = std::sin(6 * M_PI / 180);
  // Control triples a step: 0.2 becomes 0.6 and 2 degrees become 6. For the scale it multiplies or
  // divides the factor by 3: 1.05 * 3 = 3.15 and 0.95 / 3 = 1.9 / 6. Shift changes nothing.
  // Digits, plus and minus need the keypad modifier, so the same keys of the main block must leave
  // the point where it is.
  const Case cases[] = {
      {"A", Qt::Key_A, none, {0, 0, 0}, {-0.2f, 0, 0}},
      {"Control+A", Qt::Key_A, ctrl, {0, 0, 0}, {-0.6f, 0, 0}},
      {"Shift+S", Qt::Key_S, shift, {0, 0, 0}, {0.2f, 0, 0}},
      {"W", Qt::Key_W, none, {0, 0, 0}, {0, 0.2f, 0}},
      {"Y", Qt::Key_Y, none, {0, 0, 0}, {0, -0.2f, 0}},
      {"C", Qt::Key_C, none, {0, 0, 0}, {0, 0, 0.2f}},
      {"Control+X", Qt::Key_X, ctrl, {0, 0, 0}, {0, 0, -0.6f}},
      {"keypad 8", Qt::Key_8, pad, {0, 1, 0}, {0, c2, s2}},
      {"keypad 2", Qt::Key_2, pad, {0, 1, 0}, {0, c2, -s2}},
      {"Control+keypad 4", Qt::Key_4, pad | ctrl, {0, 0, 1}, {s6, 0, c6}},
      {"keypad 6", Qt::Key_6, pad, {0, 0, 1}, {-s2, 0, c2}},
      {"keypad 7", Qt::Key_7, pad, {1, 0, 0}, {c2, s2, 0}},
      {"keypad 9", Qt::Key_9, pad, {1, 0, 0}, {c2, -s2, 0}},
      {"keypad +", Qt::Key_Plus, pad, {1, 1, 1}, {1.05f, 1.05f, 1.05f}},
      {"Control+keypad +", Qt::Key_Plus, pad | ctrl, {1, 0, 0}, {3.15f, 0, 0}},
      {"keypad -", Qt::Key_Minus, pad, {0, 0, 1}, {0, 0, 0.95f}},
      {"Control+keypad -", Qt::Key_Minus, pad | ctrl, {0, 1, 0}, {0, 1.9f / 6, 0}},
      {"8 of the main keys", Qt::Key_8, none, {0, 1, 0}, {0, 1, 0}},
      {"- of the main keys", Qt::Key_Minus, none, {1, 1, 1}, {1, 1, 1}},
      {"Left without a selected hardpoint", Qt::Key_Left, none, {1, 2, 3}, {1, 2, 3}},
  };
  TfrmMeshView& view = OpenView();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh view, or the steps of the cases before it would add up with its own.
    view.ResetRotation();
    view.FitModel();  // start angles 0: a scale by 10/11 of the radius 0 -> 1
    // The key's step acts inside the fitted view, so it shrinks along with the model: A moves the
    // origin by -0.2 * 10/11 = -0.1818, not by -0.2.
    const float fit = 10.0f / 11.0f;
    QTest::keyClick(&view, c.key, c.modifiers);
    ExpectPoint(view.model_transform().Apply(c.point),
                {c.result.x * fit, c.result.y * fit, c.result.z * fit});
  }
  // The steps add up in the model's coordinates: a translation after a scale
  // is scaled too.
  view.FitModel();
  QTest::keyClick(&view, Qt::Key_Plus, Qt::KeypadModifier);
  QTest::keyClick(&view, Qt::Key_S);
  // 0.2 * 1.05 * 10/11 = 0.1909. If the steps were applied in the window's coordinates, the move
  // would miss the factor 1.05 and give 0.1818.
  ExpectPoint(Origin(), {0.2f * 1.05f * 10 / 11, 0, 0});
  // Keypad 5 stops the spinning and leaves the view alone.
  Item("RotateY1")->trigger();
  // The modifier is what makes this the keypad's 5; the spin was started just above so that there
  // is something to stop.
  QTest::keyClick(&view, Qt::Key_5, Qt::KeypadModifier);
  EXPECT_FALSE(view.rotate_timer()->isActive());
  ExpectPoint(Origin(), {0.2f * 1.05f * 10 / 11, 0, 0});
}

TEST_F(MeshViewTest, ArrowAndPageKeysNudgeTheSelectedHardpointOnly) {
  WriteTexture(9, Grey);
  testkit::MeshSpec m = SquareMesh(1, 10, 9);
  m.hardpoints = {{"a", {1, 2, 3}}, {"b", {-4, -5, -6}}};
  TfrmMeshView& view = OpenView();
  view.LoadMesh(WriteMesh("hp.iff", m));
  // The keys need a selected hardpoint; with none, Left does nothing, as the key table above
  // checks. "b" is the second one, so a nudge that went to the first would show.
  view.MarkHardpoint("b", true);
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
      {Qt::Key_Left, Qt::NoModifier},     {Qt::Key_Left, Qt::ControlModifier},
      {Qt::Key_Right, Qt::NoModifier},    {Qt::Key_Up, Qt::NoModifier},
      {Qt::Key_Up, Qt::NoModifier},       {Qt::Key_Down, Qt::NoModifier},
      {Qt::Key_PageUp, Qt::NoModifier},   {Qt::Key_PageDown, Qt::NoModifier},
      {Qt::Key_PageDown, Qt::NoModifier},
  };
  for (const auto& [key, modifiers] : keys) QTest::keyClick(&view, key, modifiers);
  // From (-4, -5, -6): x is -4 - 2 + 1 = -5, y is -5 + 2 - 1 = -4 and z is -6 - 1 + 2 = -5. So
  // Page Up lowers z and Page Down raises it, one unit a press.
  const THARD& b = view.model().hardpoint(1);
  EXPECT_EQ(b.x, -5);  // two left, one right; Control makes no difference
  EXPECT_EQ(b.y, -4);
  EXPECT_EQ(b.z, -5);
  EXPECT_EQ(view.model().hardpoint(0).x, 1);
  ExpectPoint(Origin(), {0, 0, 0});  // the view stayed
}

TEST_F(MeshViewTest, OnlyAControlDragWithTheLeftButtonTurnsTheModel) {
  struct Case {
    const char* what;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    bool turns;
  };
  const Case cases[] = {
      {"Control+left", Qt::LeftButton, Qt::ControlModifier, true},
      {"left alone", Qt::LeftButton, Qt::NoModifier, false},
      {"Control+Alt+left", Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, false},
      {"Control+right", Qt::RightButton, Qt::ControlModifier, false},
  };
  TfrmMeshView& view = OpenView();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.FitModel();
    // Taken after the fit, so the cases that must not turn are compared with the fitted view and
    // not with what the previous case left.
    const Point3 before = Unit(0, 0, 1);
    // A mouse event carries both the button that caused it and the buttons held down. Press and
    // release name this one; a move names none and carries just the held set.
    const Qt::MouseButton button =
        c.buttons.testFlag(Qt::LeftButton) ? Qt::LeftButton : Qt::RightButton;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), QPointF(100, 100), button,
                      c.buttons, c.modifiers);
    QApplication::sendEvent(&view, &press);
    EXPECT_EQ(view.rotate_drag(), c.turns);
    // Two moves to the right of the anchor: two degrees about the y axis.
    for (int x : {110, 140}) {
      // The moves end 10 and 40 pixels to the right of the press at x = 100; together they must
      // give two degrees.
      QMouseEvent move(QEvent::MouseMove, QPointF(x, 100), QPointF(x, 100), Qt::NoButton, c.buttons,
                       c.modifiers);
      QApplication::sendEvent(&view, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(140, 100), QPointF(140, 100), button,
                        Qt::NoButton, c.modifiers);
    // Ends the drag, which the next case relies on: rotate_drag() must not still be set from this
    // one.
    QApplication::sendEvent(&view, &release);
    EXPECT_FALSE(view.rotate_drag());
    const float fit = 10.0f / 11.0f;
    // Dragging right carries the +z point towards negative x, the same way as keypad 6: x =
    // -0.0349 * 10/11 = -0.0317 and z = 0.9994 * 10/11 = 0.9085.
    const float s = std::sin(-2 * M_PI / 180), co = std::cos(2 * M_PI / 180);
    ExpectPoint(Unit(0, 0, 1), c.turns ? Point3{s * fit, 0, co * fit} : before);
  }
}

TEST_F(MeshViewTest, TextureNamesMissingBitmapsAndTheSwitchToWireframe) {
  struct Case {
    std::int32_t number;
    const char* file;
  };
  // Numbers are padded with zeros to eight digits, so 17 gives 00000017. A longer number keeps all
  // its digits: the nine of 123456789 are not cut.
  for (const Case& c : {Case{17, "00000017.bmp"}, Case{123456789, "123456789.bmp"}}) {
    SCOPED_TRACE(c.file);
    TfrmMeshView& view = OpenView();
    const std::string path = GameDir(game_.str()).Path("mat\\") + c.file;
    // One message is scripted for two loads of the same number, so the second load has to stay
    // silent. The text must match in full, including the path as GameDir spells it.
    dialogs_.ExpectMessage(path + " not found. Switching to wireframe...");
    view.LoadMesh(WriteMesh("a.iff", SquareMesh(1, 1, c.number)));
    EXPECT_TRUE(dialogs_.Done());
    EXPECT_TRUE(view.wireframe_action()->isChecked());
    EXPECT_EQ(view.current_texture(), c.number);
    EXPECT_EQ(view.windowTitle(), "Model Viewer: 1 faces, 4 vertices");  // caption restored
    // Reported once per number: textured again, the same number asks nothing.
    view.wireframe_action()->trigger();
    view.LoadMesh(WriteMesh("b.iff", SquareMesh(2, 2, c.number)));
    EXPECT_FALSE(view.wireframe_action()->isChecked());
    EXPECT_FALSE(view.texture_turned());
  }
  // In wireframe mode a mesh records its number without loading the bitmap.
  WriteTexture(18, Grey);
  // Bitmap 18 does exist, so here it is the wireframe mode, not a missing file, that keeps the
  // texture from being loaded.
  TfrmMeshView& view = OpenView();
  view.wireframe_action()->trigger();
  view.LoadMesh(WriteMesh("c.iff", SquareMesh(1, 1, 18)));
  EXPECT_EQ(view.current_texture(), 18);
  EXPECT_FALSE(view.texture_turned());
}

TEST_F(MeshViewTest, AnUnreadableBitmapIsReportedOnceAndTheLoadGoesOn) {
  const std::string bitmap = game_ / "mat/00000040.bmp";
  // The text begins with the BM signature of a real bitmap, but no valid header follows. The file
  // is found, so this takes the error path and not the "not found" message with its switch to
  // wireframe.
  testing::WriteFileText(bitmap, "BM not really a bitmap");
  TfrmMeshView& view = OpenView();
  // Start angles other than zero give the fit after the failed bitmap some turning to do as well.
  view.SetStartAngles(-30, 160, 0);
  dialogs_.ExpectError("Bitmap image is not valid: " +
                       GameDir(game_.str()).Path("mat\\00000040.bmp"));
  testkit::MeshSpec mesh = SquareMesh(1, 4, 40);
  mesh.hardpoints = {{"gun_l", {-1, 0, 0}}, {"gun_r", {1, 0, 0}}};
  // Neither the load nor the fit after it is cut short.
  view.LoadMesh(WriteMesh("a.iff", mesh));
  view.FitModel();
  EXPECT_EQ(view.windowTitle(), "Model Viewer: 1 faces, 4 vertices");
  EXPECT_EQ(view.current_texture(), 40);
  EXPECT_EQ(view.model().hardpoint_count(), 2);
  // The mesh's radius is 4, so the fit scales by 10/44 and the point at (4, 0, 0) lands 10/11 from
  // the origin. Turning doesn't change a length, so the start angles don't matter to this check.
  EXPECT_NEAR(std::hypot(Unit(4, 0, 0).x, Unit(4, 0, 0).y, Unit(4, 0, 0).z), 10.0f / 11.0f, 1e-5);
  EXPECT_FALSE(view.texture_turned());
  // Later pictures do not try the bitmap again (the script holds one error only).
  view.MarkHardpoint("gun_r", true);
  QTest::keyClick(&view, Qt::Key_A);
  EXPECT_TRUE(view.model().hardpoint(1).marked);
}

TEST_F(MeshViewTest, ABitmapClaimingMillionsOfRowsIsRefusedBeforeItIsDecoded) {
  // 55 bytes found by the fuzzer: a header of 2 pixels by 16,777,215 rows
  // (top-down) and hardly any pixel data after it.
  const unsigned char bytes[] = {0x42, 0x4d, 0x4e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36,
                                 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                                 0x01, 0x00, 0x00, 0xff, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00,
                                 0x00, 0x13, 0x0b, 0x00, 0x00, 0x00, 0x00, 0x03, 0x02, 0x01, 0x03,
                                 0x02, 0x00, 0x03, 0x02, 0x01, 0x03, 0x02, 0x01, 0x31, 0x06, 0x00};
  // The size is passed along because the data holds zero bytes; built from the pointer alone, the
  // string would end at the first of them.
  const std::string bmp(reinterpret_cast<const char*>(bytes), sizeof bytes);
  const std::string bitmap = game_ / "mat/00000041.bmp";
  testing::WriteFileText(bitmap, bmp);
  TfrmMeshView& view = OpenView();
  dialogs_.ExpectError("Bitmap image is not valid: " +
                       GameDir(game_.str()).Path("mat\\00000041.bmp"));
  view.SetStartAngles(-30, 160, 0);
  view.LoadMesh(WriteMesh("a.iff", SquareMesh(1, 4, 41)));
  view.FitModel();
  // The script must be used up: the error did appear, and the load and the fit still ran to their
  // end.
  EXPECT_TRUE(dialogs_.Done());
  EXPECT_EQ(view.current_texture(), 41);
}

TEST_F(MeshViewTest, EveryLoadStartsFromItsOwnFittedView) {
  WriteTexture(9, Grey);
  TfrmMeshView& view = OpenView();
  view.SetStartAngles(-30, 160, 0);
  view.LoadMesh(WriteMesh("a.iff", SquareMesh(1, 10, 9)));
  view.FitModel();
  // Moves and scales the first mesh's view, so that anything carried over to the second would show
  // in the checks below.
  QTest::keyClick(&view, Qt::Key_A);
  QTest::keyClick(&view, Qt::Key_Plus, Qt::KeypadModifier);
  // Same texture number: no texture load, the fit alone sets the view.
  view.ResetModel();
  view.LoadMesh(WriteMesh("b.iff", SquareMesh(1, 20, 9)));
  view.FitModel();
  ExpectPoint(Origin(), {0, 0, 0});
  // Scaled by its own radius, then turned by the start angles.
  const Point3 x = Unit(20, 0, 0);
  // Radius 20 now gives a scale of 10/220. With the first mesh's radius of 10 the length would
  // come out as 20/11, twice as long.
  EXPECT_NEAR(std::hypot(x.x, x.y, x.z), 10.0f / 11.0f, 1e-5);
  // A turn about x leaves the x coordinate alone, so the 160 degrees about y alone decide it:
  // 10/11 * -0.9397 = -0.8543.
  EXPECT_NEAR(x.x, 10.0f / 11.0f * std::cos(160 * M_PI / 180), 1e-5);  // about y first
}

TEST_F(MeshViewTest, ALoadFailureSaysWhichFileAndEmptiesTheModel) {
  WriteTexture(9, Grey);
  TfrmMeshView& view = OpenView();
  const std::string good = WriteMesh("good.iff", SquareMesh(1, 1, 9));
  struct Case {
    std::string path, text;
  };
  // The message names the part after the last separator, and both slash and backslash count as
  // one. A path that ends in a separator leaves no name, so it gets the general text.
  const Case cases[] = {
      {game_ / "mesh/gone.iff",
       "Couldn't load file gone.iff! Make sure this file is in the mesh\\ directory."},
      {"C:\\Games\\mesh\\other.iff",
       "Couldn't load file other.iff! Make sure this file is in the mesh\\ directory."},
      {game_ / "mesh/", "Couldn't load mesh file for this ship."},
      {"", "Couldn't load mesh file for this ship."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Loaded anew for each case, so that the zero counts below come from this failure and not from
    // the one before.
    view.LoadMesh(good);
    view.ShowLoadFailure(c.path);
    EXPECT_EQ(view.failure_label()->text().toStdString(), c.text);
    EXPECT_TRUE(view.failure_label()->isVisible());
    EXPECT_EQ(view.windowTitle(), "Model Viewer");
    EXPECT_EQ(view.model().mesh_file_name(), "");
    // Counts can't be negative, so a sum of 0 means that both are 0.
    EXPECT_EQ(view.model().face_count() + view.model().vertex_count(), 0);
    EXPECT_EQ(view.current_texture(), 9);  // 0, then face 0's texture again at the redraw
  }
  // A load that succeeds has to take the failure text away again.
  view.LoadMesh(good);
  EXPECT_TRUE(view.failure_label()->isHidden());
}

TEST_F(MeshViewTest, PlacementRoundTripsThroughTheSettingsFile) {
  IniFile ini(game_ / "uxinfo.dat");
  TfrmMeshView& view = OpenView();
  // The file holds nothing for this window yet, so the four numbers passed here as defaults are
  // what it gets.
  RestoreFormPlacement(ini, view, 540, 100, 220, 220);
  EXPECT_EQ(view.pos(), QPoint(540, 100));
  EXPECT_EQ(view.size(), QSize(220, 220));

  view.move(300, 200);
  view.resize(260, 180);
  SaveFormPlacement(ini, view);
  // The section is the window's object name, so renaming the window would lose its stored
  // placement.
  EXPECT_EQ(ini.ReadInteger("frmMeshView", "Left", 0), 300);
  EXPECT_EQ(ini.ReadInteger("frmMeshView", "Top", 0), 200);
  EXPECT_EQ(ini.ReadInteger("frmMeshView", "Width", 0), 260);
  EXPECT_EQ(ini.ReadInteger("frmMeshView", "Height", 0), 180);
  // The default of -1 tells a missing key from a stored 0, the state of a normal window.
  EXPECT_EQ(ini.ReadInteger("frmMeshView", "WindowState", -1), 0);

  TfrmMeshView again(dialogs_);
  // The defaults differ from the stored values, so a restore that ignored the file would end up at
  // 540, 100.
  RestoreFormPlacement(ini, again, 540, 100, 220, 220);
  EXPECT_EQ(again.pos(), QPoint(300, 200));
  EXPECT_EQ(again.size(), QSize(260, 180));

  // Maximised: only the state is written, the last normal placement stays.
  ini.WriteInteger("frmMeshView", "WindowState", 2);
  TfrmMeshView maximised(dialogs_);
  RestoreFormPlacement(ini, maximised, 540, 100, 220, 220);
  EXPECT_TRUE(maximised.windowState().testFlag(Qt::WindowMaximized));
  EXPECT_EQ(maximised.pos(), QPoint(300, 200));  // its normal placement
  // A marker: if saving a maximised window wrote its position too, 111 would be replaced by 300.
  ini.WriteInteger("frmMeshView", "Left", 111);
  SaveFormPlacement(ini, maximised);
  EXPECT_EQ(ini.ReadInteger("frmMeshView", "Left", 0), 111);
  EXPECT_EQ(ini.ReadInteger("frmMeshView", "WindowState", -1), 2);
}

}  // namespace
}  // namespace zkv
