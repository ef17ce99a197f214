#include "models/viewer_link.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

#include "gamefile/file_access.h"
#include "gamefile/ini_file.h"
#include "models/mesh_model.h"
#include "models/mesh_view.h"
#include "qt/qt_text.h"
#include "ships/catalogue.h"

namespace zkv {

namespace {

constexpr int kDefaultLeft = 540;
constexpr int kDefaultTop = 100;
constexpr int kDefaultWidth = 220;  // the least; see DefaultViewerWidth
constexpr int kDefaultHeight = 220;

int StateNumber(Qt::WindowStates state) {
  if (state.testFlag(Qt::WindowMaximized)) return 2;
  if (state.testFlag(Qt::WindowMinimized)) return 1;
  return 0;
}

Qt::WindowState StateOf(int number) {
  switch (number) {
    case 1:
      return Qt::WindowMinimized;
    case 2:
      return Qt::WindowMaximized;
    default:
      return Qt::WindowNoState;
  }
}

}  // namespace

int DefaultViewerWidth() {
  // The caption of the largest mesh the viewer holds, in the application's
  // font (the title bar's is that or close to it), and the title bar's ends.
  const QString widest = QStringLiteral("Model Viewer: %1 faces, %2 vertices")
                             .arg(kMeshFaceCapacity)
                             .arg(kMeshVertexCapacity);
  const int caption = QFontMetrics(QApplication::font()).horizontalAdvance(widest);
  return std::max(kDefaultWidth, caption + 2 * kTitleBarEnd);
}

// Hides the viewer when the main window goes (the viewer refuses to close by
// itself, and a visible tool window would keep the program running).
class MeshViewerLink::OwnerWatcher : public QObject {
 public:
  explicit OwnerWatcher(MeshViewerLink& link) : link_(link) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && !event->spontaneous() && link_.view_) link_.view_->hide();
    return false;
  }

 private:
  MeshViewerLink& link_;
};

void SaveFormPlacement(IniFile& ini, const QWidget& form) {
  const std::string section = Ss(form.objectName());
  const int state = StateNumber(form.windowState());
  std::vector<std::pair<std::string, std::string>> keys;
  if (state != 2) {
    keys = {{settings::kLeft, std::to_string(form.x())},
            {settings::kTop, std::to_string(form.y())},
            {settings::kWidth, std::to_string(form.width())},
            {settings::kHeight, std::to_string(form.height())}};
  }
  keys.emplace_back(settings::kWindowState, std::to_string(state));
  ini.WriteStrings(section, keys);
}

void RestoreFormPlacement(const IniFile& ini, QWidget& form, int left, int top, int width,
                          int height) {
  const std::string section = Ss(form.objectName());
  const int state =
      ini.ReadInteger(section, settings::kWindowState, StateNumber(form.windowState()));
  const int x = ini.ReadInteger(section, settings::kLeft, left);
  const int y = ini.ReadInteger(section, settings::kTop, top);
  const int w = ini.ReadInteger(section, settings::kWidth, width);
  const int h = ini.ReadInteger(section, settings::kHeight, height);
  // Qt drops a maximised state when the window is moved or resized, so the
  // normal placement goes first and the state after it.
  form.move(x, y);
  form.resize(w, h);
  form.setWindowState(StateOf(state));
}

MeshViewerLink::MeshViewerLink(Editor& editor, QWidget* owner)
    : editor_(editor), owner_(owner), watcher_(std::make_unique<OwnerWatcher>(*this)) {
  if (owner_) owner_->installEventFilter(watcher_.get());
}

MeshViewerLink::~MeshViewerLink() {
  if (owner_) owner_->removeEventFilter(watcher_.get());
}

void MeshViewerLink::ShowModelToggled(bool down) {
  if (!editor_.session) return;  // before start-up opened the game
  if (down && !view_) Open();
  if (!down && view_) Close();
}

void MeshViewerLink::Open() {
  const GameDir& game = editor_.game();
  view_ = std::make_unique<TfrmMeshView>(editor_.dialogs(), owner_);
  view_->SetTextureDir(game.Path("mat\\"));
  view_->SetStartAngles(-30, 160, 0);
  RestoreFormPlacement(editor_.info(), *view_, kDefaultLeft, kDefaultTop, DefaultViewerWidth(),
                       kDefaultHeight);
  view_->show();
  if (have_ship_) {
    ShowShipModel(mesh_path_, current_ship_name_, mesh_name_, ship_name_);
  } else {
    // No ship was loaded yet: there is no mesh to show.
    view_->ShowLoadFailure("");
  }
}

void MeshViewerLink::Close() {
  SaveFormPlacement(editor_.info(), *view_);
  view_.reset();
}

void MeshViewerLink::SavePlacement() {
  if (view_) SaveFormPlacement(editor_.info(), *view_);
}

void MeshViewerLink::MarkHardpoint(const std::string& name, bool clear_first) {
  if (view_) view_->MarkHardpoint(name, clear_first);
}

std::string MeshViewerLink::MeshFileName() const {
  return view_ ? view_->model().mesh_file_name() : std::string();
}

void MeshViewerLink::LoadAndFit(const std::string& mesh_path, const std::string& ship_name) {
  if (!view_) return;
  view_->SetShipName(ship_name);
  view_->ResetModel();
  view_->LoadMesh(mesh_path);
  view_->FitModel();
}

void MeshViewerLink::ShowLoadFailure(const std::string& mesh_path) {
  if (view_) view_->ShowLoadFailure(mesh_path);
}

void MeshViewerLink::ReadHardpoints(const std::string& mesh_path) {
  if (view_) view_->ReadHardpoints(mesh_path);
}

void MeshViewerLink::ShowShipModel(const std::string& mesh_path,
                                   const std::string& current_ship_name,
                                   const std::string& mesh_name, const std::string& ship_name) {
  have_ship_ = true;
  mesh_path_ = mesh_path;
  current_ship_name_ = current_ship_name;
  mesh_name_ = mesh_name;
  ship_name_ = ship_name;

  if (!FileExists(mesh_path)) {
    if (view_) view_->ShowLoadFailure(mesh_path);
    return;
  }
  if (view_ && view_->model().mesh_file_name() != mesh_path) LoadAndFit(mesh_path, ship_name);
  // The same mesh may be another ship's: the pictures take this ship's name.
  if (view_) view_->SetShipName(ship_name);

  // A ship without a mesh in the catalogue gets this one, and the Mesh page
  // lists it. The key is the ship's name mapped through the switch table.
  if (EnterMissingMesh(*editor_.session, current_ship_name, mesh_name + ".iff") && editor_.host) {
    editor_.host->RefillMeshList();
  }
}

}  // namespace zkv
