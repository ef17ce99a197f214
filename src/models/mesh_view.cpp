#include "models/mesh_view.h"

#include <GL/gl.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/numbers.h"
#include "models/mesh_drawing.h"
#include "models/mesh_render.h"
#include "qt/qt_text.h"
#include "session/dialogs.h"

namespace zkv {

namespace {

constexpr int kTimerInterval = 50;

constexpr const char* kViewDescription = "3D view of the ship";
constexpr const char* kMenuHint = "Right-click for Wireframe, Reset and Save image\u2026";

std::string SizeText(int width, int height) {
  return std::to_string(width) + " \u00d7 " + std::to_string(height);
}

}  // namespace

std::string PictureFileName(const std::string& ship_name) {
  std::string name = Trim(ship_name);
  if (name.empty()) name = "picture";
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  }
  return name + ".png";
}

std::string PictureFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QDir(pictures).exists()) return Ss(pictures);
  return Ss(QDir::homePath());
}

TfrmMeshView::TfrmMeshView(Dialogs& dialogs, QWidget* parent)
    : QOpenGLWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                Qt::WindowTitleHint),
      dialogs_(dialogs),
      model_(this),
      light_(GL_LIGHT0) {
  setObjectName(QStringLiteral("frmMeshView"));
  // A screen reader names the window by its caption (kept so by SetCaption)
  // and describes what it shows.
  setAccessibleDescription(QString::fromUtf8(kViewDescription) + QStringLiteral(". ") +
                           QString::fromUtf8(kMenuHint));
  SetCaption("Model Viewer");
  setToolTip(QString::fromUtf8(kMenuHint));
  setGeometry(539, 98, 238, 227);
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
  // The viewer refuses to close, so it must not keep the program running once
  // the main window has closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  CreateGlContext(*this);

  failure_label_ = new QLabel(this);
  failure_label_->setObjectName(QStringLiteral("Label1"));
  failure_label_->setGeometry(8, 8, 177, 153);
  failure_label_->setWordWrap(true);
  failure_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette palette = failure_label_->palette();
  palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
  failure_label_->setPalette(palette);
  failure_label_->hide();

  // The context menu is the viewer's only menu; the window says so at its
  // foot until the menu has been opened once.
  hint_label_ = new QLabel(QString::fromUtf8(kMenuHint), this);
  hint_label_->setObjectName(QStringLiteral("HintLabel"));
  hint_label_->setWordWrap(true);
  hint_label_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  hint_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont small = hint_label_->font();
  if (small.pointSizeF() > 0) {
    small.setPointSizeF(small.pointSizeF() * 0.85);
  } else {
    small.setPixelSize(std::max(8, small.pixelSize() * 85 / 100));
  }
  hint_label_->setFont(small);
  QPalette hint_palette = hint_label_->palette();
  hint_palette.setColor(QPalette::WindowText, QColor(200, 200, 200));
  hint_label_->setPalette(hint_palette);

  rotate_timer_ = new QTimer(this);
  rotate_timer_->setObjectName(QStringLiteral("Timer1"));
  rotate_timer_->setInterval(kTimerInterval);
  connect(rotate_timer_, &QTimer::timeout, this, [this] { Guard([this] { RotateStep(); }); });

  BuildMenu();
}

TfrmMeshView::~TfrmMeshView() {
  // The buffers go with the context; give them back while it is there.
  if (context()) {
    makeCurrent();
    drawing_.Release();
    doneCurrent();
  }
}

QAction* TfrmMeshView::AddItem(const char* name, const char* caption) {
  const QString text = QString::fromLatin1(caption);
  const bool separator = text == QStringLiteral("-");
  // A separator carries no text, or the style draws it as a section heading.
  auto* item = new QAction(separator ? QString() : QString::fromUtf8(caption), context_menu_);
  item->setObjectName(QString::fromLatin1(name));
  item->setSeparator(separator);
  context_menu_->addAction(item);
  return item;
}

void TfrmMeshView::BuildMenu() {
  context_menu_ = new QMenu(this);
  context_menu_->setObjectName(QStringLiteral("PopupMenu1"));
  origin_action_ = AddItem("coordinatesystemorigin1", "Show &coordinate system origin");
  wireframe_action_ = AddItem("Wireframe1", "&Wireframe only");
  AddItem("N3", "-");
  rotate_x_action_ = AddItem("RotateX1", "Rotate &X");
  rotate_y_action_ = AddItem("RotateY1", "Rotate &Y");
  rotate_z_action_ = AddItem("RotateZ1", "Rotate &Z");
  AddItem("N2", "-");
  reset_action_ = AddItem("Reset1", "&Reset");
  AddItem("N4", "-");
  save_image_action_ = AddItem("SaveImage1", "Save &image\u2026");
  for (QAction* item :
       {origin_action_, wireframe_action_, rotate_x_action_, rotate_y_action_, rotate_z_action_}) {
    item->setCheckable(true);
  }
  connect(origin_action_, &QAction::triggered, this, [this] { Guard([this] { Redraw(); }); });
  connect(wireframe_action_, &QAction::triggered, this, [this] { Guard([this] { Redraw(); }); });
  for (QAction* item : {rotate_x_action_, rotate_y_action_, rotate_z_action_}) {
    connect(item, &QAction::triggered, this, [this] { Guard([this] { RotationToggled(); }); });
  }
  connect(reset_action_, &QAction::triggered, this, [this] { Guard([this] { ResetRotation(); }); });
  connect(save_image_action_, &QAction::triggered, this,
          [this] { Guard([this] { SaveImage(); }); });
}

void TfrmMeshView::Guard(const std::function<void()>& handler) { Guarded(dialogs_, handler); }

// --- operations -----------------------------------------------------------------

void TfrmMeshView::SetStartAngles(float x, float y, float z) {
  start_angle_x_ = x;
  start_angle_y_ = y;
  start_angle_z_ = z;
}

void TfrmMeshView::FitModel() {
  if (model_.radius() == 0) model_.set_radius(1);
  model_transform_ = FittedView(model_.radius(), start_angle_x_, start_angle_y_, start_angle_z_);
  Redraw();
}

void TfrmMeshView::LoadMesh(const std::string& file_name) {
  // Also a load that stops half-way changes the faces.
  drawing_.Invalidate();
  model_.LoadMesh(file_name);
}

void TfrmMeshView::ShowLoadFailure(const std::string& file_name) {
  drawing_.Invalidate();
  model_.Forget();
  SetCaption("Model Viewer");
  const std::string name = FileNamePart(file_name);
  failure_label_->setText(name.empty() ? QStringLiteral("Couldn't load mesh file for this ship.")
                                       : Qs("Couldn't load file " + name +
                                            "! Make sure this file is in the mesh\\ directory."));
  failure_label_->show();
  current_texture_ = 0;
  Redraw();
}

void TfrmMeshView::LoadTexture(std::int32_t number) {
  const QString caption = windowTitle();
  setWindowTitle(QStringLiteral("Loading Texture..."));
  // Remembered also when the load fails, so a missing texture is reported
  // once per number.
  current_texture_ = number;
  const std::string path = ResolvePath(texture_dir_, TextureFileName(number));
  if (FileExists(path) && !wireframe_action_->isChecked()) {
    // A bitmap that cannot be read is reported here, once (the number is
    // remembered), and ends nothing else: whatever asked for the picture (a
    // load, a fit, a mark) goes on, and the picture keeps the image it had.
    Guard([&] {
      texture_.LoadFromFile(path);
      upload_pending_ = true;
      // The texel image is the bitmap turned about its diagonal; a quarter
      // turn of the texture coordinates puts it right again.
      texture_turned_ = true;
    });
  } else if (!wireframe_action_->isChecked()) {
    dialogs_.Message(path + " not found. Switching to wireframe...");
    wireframe_action_->setChecked(true);
    WireframeToggled();
  }
  // (Texturing follows the drawing mode: wireframe pictures are drawn without it.)
  model_transform_.LoadIdentity();
  setWindowTitle(caption);
}

// --- MeshModelView -----------------------------------------------------------------

void TfrmMeshView::SetCaption(const std::string& caption) {
  setWindowTitle(Qs(caption));
  setAccessibleName(Qs(caption));
}

void TfrmMeshView::HideFailureLabel() { failure_label_->hide(); }

void TfrmMeshView::Redraw() {
  const std::int32_t number = model_.face(0).texture;
  if (number != current_texture_) LoadTexture(number);
  update();
}

void TfrmMeshView::TooManyRecords(const std::string& text) { dialogs_.Message(text); }

// --- menu and timer -----------------------------------------------------------------

void TfrmMeshView::WireframeToggled() { Redraw(); }

void TfrmMeshView::RotationToggled() {
  const bool spin = rotate_x_action_->isChecked() || rotate_y_action_->isChecked() ||
                    rotate_z_action_->isChecked();
  if (spin && !rotate_timer_->isActive()) rotate_timer_->start();
  if (!spin) rotate_timer_->stop();
  Redraw();
}

void TfrmMeshView::ResetRotation() {
  for (QAction* item : {rotate_x_action_, rotate_y_action_, rotate_z_action_})
    item->setChecked(false);
  rotate_timer_->stop();
  Redraw();
}

void TfrmMeshView::SaveImage() {
  const qreal ratio = devicePixelRatioF();
  const int shown_width = static_cast<int>(width() * ratio);
  const int shown_height = static_cast<int>(height() * ratio);
  FileDialogOptions options;
  options.title = "Save image";
  options.folder = PictureFolder();
  const std::string mesh = FileNamePart(model_.mesh_file_name());
  options.file_name =
      PictureFileName(!ship_name_.empty() ? ship_name_ : mesh.substr(0, mesh.find_last_of('.')));
  options.filters = {{"PNG image (*.png)", "*.png"}};
  options.default_suffix = "png";
  options.confirm_overwrite = true;
  options.choice_label = "Size:";
  options.choices = {"As shown (" + SizeText(shown_width, shown_height) + ")"};
  for (const ImageSize& size : kPictureSizes)
    options.choices.push_back(SizeText(size.width, size.height));
  const std::optional<SaveTarget> target = dialogs_.SaveFileWithChoice(options);
  if (!target) return;
  if (target->choice <= 0 || target->choice > static_cast<int>(std::size(kPictureSizes))) {
    // The frame as it stands now, in the window's pixels.
    SavePng(grabFramebuffer().convertToFormat(QImage::Format_RGB32), target->path);
    return;
  }
  // The same view drawn offscreen at the size chosen.
  const ImageSize& size = kPictureSizes[target->choice - 1];
  DrawOptions draw;
  draw.wireframe = wireframe_action_->isChecked();
  draw.axes = origin_action_->isChecked();
  const QImage picture = DrawModelPicture(model_, model_transform_, draw,
                                          texture_turned_ && !draw.wireframe ? &texture_ : nullptr,
                                          size.width, size.height);
  SavePng(picture, target->path);
}

void TfrmMeshView::RotateStep() {
  model_transform_.Rotate(1, rotate_x_action_->isChecked() ? 1.0f : 0.0f,
                          rotate_y_action_->isChecked() ? 1.0f : 0.0f,
                          rotate_z_action_->isChecked() ? 1.0f : 0.0f);
  Redraw();
}

// --- OpenGL -----------------------------------------------------------------------

void TfrmMeshView::initializeGL() {
  StartPictures(texture_, light_);
  // A context made anew (the window moved to another screen) has lost the
  // image and the mesh; the buffers of the old one went with it.
  if (texture_turned_) upload_pending_ = true;
  drawing_.Release();
}

void TfrmMeshView::resizeGL(int width, int height) {
  // The projection stays identity and the viewport is the whole client area
  // (set for every picture); the model transform stays as it is.
}

void TfrmMeshView::paintGL() {
  glBindTexture(GL_TEXTURE_2D, 0);
  if (upload_pending_) {
    texture_.Upload();
    upload_pending_ = false;
  }
  const qreal ratio = devicePixelRatioF();
  LoadPictureMatrices(model_transform_, texture_turned_, static_cast<int>(width() * ratio),
                      static_cast<int>(height() * ratio));
  DrawOptions options;
  options.wireframe = wireframe_action_->isChecked();
  options.axes = origin_action_->isChecked();
  drawing_.Draw(model_, options);
}

// --- keyboard and mouse -----------------------------------------------------------

void TfrmMeshView::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const float a = modifiers.testFlag(Qt::ControlModifier) ? 6.0f : 2.0f;
  // The selected hardpoint's marker, one model unit per key.
  switch (key) {
    case Qt::Key_Left:
      model_.MoveSelectedHardpoint(-1, 0, 0);
      break;
    case Qt::Key_Right:
      model_.MoveSelectedHardpoint(1, 0, 0);
      break;
    case Qt::Key_Up:
      model_.MoveSelectedHardpoint(0, 1, 0);
      break;
    case Qt::Key_Down:
      model_.MoveSelectedHardpoint(0, -1, 0);
      break;
    case Qt::Key_PageUp:
      model_.MoveSelectedHardpoint(0, 0, -1);
      break;
    case Qt::Key_PageDown:
      model_.MoveSelectedHardpoint(0, 0, 1);
      break;
    default:
      break;
  }
  // Translations, by key code (with or without Shift).
  switch (key) {
    case Qt::Key_A:
      model_transform_.Translate(-0.1f * a, 0, 0);
      break;
    case Qt::Key_S:
      model_transform_.Translate(0.1f * a, 0, 0);
      break;
    case Qt::Key_W:
      model_transform_.Translate(0, 0.1f * a, 0);
      break;
    case Qt::Key_Y:
      model_transform_.Translate(0, -0.1f * a, 0);
      break;
    case Qt::Key_C:
      model_transform_.Translate(0, 0, 0.1f * a);
      break;
    case Qt::Key_X:
      model_transform_.Translate(0, 0, -0.1f * a);
      break;
    default:
      break;
  }
  // The numeric keypad (with Num Lock on): rotations, reset and scaling.
  if (modifiers.testFlag(Qt::KeypadModifier)) {
    switch (key) {
      case Qt::Key_8:
        model_transform_.Rotate(a, 1, 0, 0);
        break;
      case Qt::Key_2:
        model_transform_.Rotate(-a, 1, 0, 0);
        break;
      case Qt::Key_4:
        model_transform_.Rotate(a, 0, 1, 0);
        break;
      case Qt::Key_6:
        model_transform_.Rotate(-a, 0, 1, 0);
        break;
      case Qt::Key_7:
        model_transform_.Rotate(a, 0, 0, 1);
        break;
      case Qt::Key_9:
        model_transform_.Rotate(-a, 0, 0, 1);
        break;
      case Qt::Key_5:
        ResetRotation();
        break;
      case Qt::Key_Plus:
        model_transform_.Scale(0.525f * a, 0.525f * a, 0.525f * a);
        break;
      case Qt::Key_Minus:
        model_transform_.Scale(1.9f / a, 1.9f / a, 1.9f / a);
        break;
      default:
        break;
    }
  }
  Redraw();
}

void TfrmMeshView::keyPressEvent(QKeyEvent* event) {
  event->accept();
  Guard([&] { KeyDown(event->key(), event->modifiers()); });
}

void TfrmMeshView::mousePressEvent(QMouseEvent* event) {
  const Qt::KeyboardModifiers keys =
      event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
  rotate_drag_ = event->buttons() == Qt::LeftButton && keys == Qt::ControlModifier;
  drag_anchor_x_ = static_cast<float>(event->position().x());
  drag_anchor_y_ = static_cast<float>(event->position().y());
}

void TfrmMeshView::mouseMoveEvent(QMouseEvent* event) {
  if (!rotate_drag_) return;
  Guard([&] {
    // The anchor stays: the model keeps turning by one degree per move, about
    // an axis that follows the pointer's offset from where the drag began.
    model_transform_.Rotate(1, drag_anchor_y_ - static_cast<float>(event->position().y()),
                            drag_anchor_x_ - static_cast<float>(event->position().x()), 0);
    Redraw();
  });
}

void TfrmMeshView::mouseReleaseEvent(QMouseEvent* event) {
  rotate_drag_ = false;
  Guard([this] { Redraw(); });
}

void TfrmMeshView::contextMenuEvent(QContextMenuEvent* event) {
  hint_label_->hide();  // found: the tooltip keeps saying it
  context_menu_->popup(event->globalPos());
}

void TfrmMeshView::resizeEvent(QResizeEvent* event) {
  QOpenGLWidget::resizeEvent(event);
  const int margin = 6;
  const int text_width = std::max(1, width() - 2 * margin);
  const int text_height = hint_label_->heightForWidth(text_width);
  hint_label_->setGeometry(margin, height() - margin - text_height, text_width, text_height);
}

// --- window -----------------------------------------------------------------------

void TfrmMeshView::showEvent(QShowEvent* event) {
  QOpenGLWidget::showEvent(event);
  if (!event->spontaneous() && !restacking_) Guard([this] { ResetRotation(); });
}

bool TfrmMeshView::event(QEvent* event) {
  if (event->type() == QEvent::WindowBlocked) KeepBelowModal(true);
  if (event->type() == QEvent::WindowUnblocked) KeepBelowModal(false);
  return QOpenGLWidget::event(event);
}

void TfrmMeshView::KeepBelowModal(bool blocked) {
  // Changing the stay-on-top flag would make the window (and its OpenGL
  // context) anew; the viewer steps aside instead and comes back where it was.
  if (blocked && isVisible()) {
    hidden_for_modal_ = true;
    hide();
  } else if (!blocked && hidden_for_modal_) {
    hidden_for_modal_ = false;
    restacking_ = true;
    show();
    restacking_ = false;
  }
}

void TfrmMeshView::closeEvent(QCloseEvent* event) {
  // The viewer closes only through "Show Model".
  event->ignore();
}

}  // namespace zkv
