// TfrmMeshView, the model viewer: a stay-on-top tool window that draws the
// current ship's mesh with OpenGL, highlights hardpoints, and lets the user
// turn, move and zoom the model with the keyboard and the mouse.
//
// The model transform is kept here (ViewMatrix) and loaded into OpenGL for
// every picture, so every change of the view happens at once, whether the
// window has painted yet or not. A redraw first loads the texture of the
// mesh's first face when it changed, then asks Qt for a paint.
#pragma once

#include <QOpenGLWidget>
#include <string>

#include "models/gl_support.h"
#include "models/mesh_drawing.h"
#include "models/mesh_model.h"
#include "models/view_matrix.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace zkv {

class Dialogs;

class TfrmMeshView : public QOpenGLWidget, private MeshModelView {
  Q_OBJECT

 public:
  TfrmMeshView(Dialogs& dialogs, QWidget* parent = nullptr);
  ~TfrmMeshView() override;

  // The model changes only through the operations below, so that its faces
  // go to OpenGL again whenever they change.
  const MeshModel& model() const { return model_; }

  // The mesh operations other parts of the program call.
  void ResetModel() {
    drawing_.Invalidate();
    model_.ResetModel();
  }
  void LoadMesh(const std::string& file_name);
  // The hardpoints again from the file (the marks stay), shown at once.
  void ReadHardpoints(const std::string& file_name) {
    model_.ReadHardpoints(file_name);
    update();
  }
  int FindHardpoint(const std::string& name) const { return model_.FindHardpoint(name); }
  void MarkHardpoint(const std::string& name, bool clear_first) {
    model_.MarkHardpoint(name, clear_first);
  }
  // Scales the model to 10/11 of the window by its radius and turns it by the
  // start angles.
  void FitModel();
  // "Couldn't load file ..." in Label1; an empty model.
  void ShowLoadFailure(const std::string& file_name);

  void SetStartAngles(float x, float y, float z);
  // The folder of the texture bitmaps (GameDir + "mat\").
  void SetTextureDir(const std::string& folder) { texture_dir_ = folder; }
  const std::string& texture_dir() const { return texture_dir_; }

  // The name of the ship shown, which a saved picture is named after ("" for
  // none: the mesh file's name then).
  void SetShipName(const std::string& name) { ship_name_ = name; }

  // Handlers.
  void RotateStep();
  void ResetRotation();
  // "Save image...": the picture as it is now as a PNG file, where the file
  // dialog says (it proposes "<ship name>.png" in the pictures folder, else
  // the home folder), at the size chosen there: the window's (its frame as
  // shown), or one of kPictureSizes drawn offscreen from the same view.
  void SaveImage();

  // View state, for the main window and for tests.
  const ViewMatrix& model_transform() const { return model_transform_; }
  bool texture_turned() const { return texture_turned_; }
  std::int32_t current_texture() const { return current_texture_; }
  bool rotate_drag() const { return rotate_drag_; }
  const TGlTexture& texture() const { return texture_; }
  QMenu* context_menu() const { return context_menu_; }
  QTimer* rotate_timer() const { return rotate_timer_; }
  QLabel* failure_label() const { return failure_label_; }
  QLabel* hint_label() const { return hint_label_; }
  QAction* wireframe_action() const { return wireframe_action_; }

  // Draws one picture into the window's framebuffer; the context must be
  // current (for the benchmark).
  void DrawPicture() { paintGL(); }

 protected:
  void initializeGL() override;
  void resizeGL(int width, int height) override;
  void paintGL() override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // MeshModelView
  void SetCaption(const std::string& caption) override;
  void HideFailureLabel() override;
  void Redraw() override;
  void TooManyRecords(const std::string& text) override;

  void BuildMenu();
  QAction* AddItem(const char* name, const char* caption);
  void RotationToggled();
  void WireframeToggled();
  void LoadTexture(std::int32_t number);
  void KeyDown(int key, Qt::KeyboardModifiers modifiers);
  // While a modal dialog (a file dialog, a message) blocks the viewer, the
  // viewer steps aside (it stays on top), so that it does not cover the dialog.
  void KeepBelowModal(bool blocked);
  // Runs a handler; an error it raises goes to the error box.
  void Guard(const std::function<void()>& handler);

  Dialogs& dialogs_;
  MeshModel model_;
  MeshDrawing drawing_;
  ViewMatrix model_transform_;
  bool texture_turned_ = false;  // texture matrix: a quarter turn about z
  bool upload_pending_ = false;  // texels loaded, not yet handed to OpenGL
  float start_angle_x_ = 0, start_angle_y_ = 0, start_angle_z_ = 0;
  TGlTexture texture_;
  TGlLight light_;
  std::int32_t current_texture_ = 0;
  std::string texture_dir_;
  std::string ship_name_;
  float drag_anchor_x_ = 0, drag_anchor_y_ = 0;
  bool rotate_drag_ = false;
  bool restacking_ = false;        // shown again by KeepBelowModal, not by the user
  bool hidden_for_modal_ = false;  // KeepBelowModal hid it

  QMenu* context_menu_ = nullptr;
  QAction* origin_action_ = nullptr;
  QAction* wireframe_action_ = nullptr;
  QAction* rotate_x_action_ = nullptr;
  QAction* rotate_y_action_ = nullptr;
  QAction* rotate_z_action_ = nullptr;
  QAction* reset_action_ = nullptr;
  QAction* save_image_action_ = nullptr;
  QTimer* rotate_timer_ = nullptr;
  QLabel* failure_label_ = nullptr;
  QLabel* hint_label_ = nullptr;  // what the context menu offers, until it is opened
};

// The sizes a saved picture may have besides the window's, in pixels.
struct ImageSize {
  int width;
  int height;
};
inline constexpr ImageSize kPictureSizes[] = {{1024, 768}, {1920, 1080}};

// The file name a picture of the ship gets: "<ship name>.png", with the
// characters no file name may hold replaced by "_" ("picture.png" for none).
std::string PictureFileName(const std::string& ship_name);
// Where a saved picture goes first: the user's pictures folder, or the home
// folder when there is none.
std::string PictureFolder();

}  // namespace zkv
