// The main window's side of the model viewer: it lives as long as the main
// window, opens and closes the viewer window for "Show Model", and passes the
// calls of the pages on to the viewer while it is open. The catalogue step of
// showing a ship's model runs also while the viewer is closed.
#pragma once

#include <memory>
#include <string>

#include "app/editor.h"

class QWidget;

namespace zkv {

class IniFile;
class TfrmMeshView;

// Section "frmMeshView" (the form's object name): Left, Top, Width, Height
// unless the window is maximised, and always WindowState (0 normal,
// 1 minimised, 2 maximised).
void SaveFormPlacement(IniFile& ini, const QWidget& form);
// Reads WindowState (default: the form's state), Left, Top, Width and Height
// (with the given defaults), in this order, and applies them.
void RestoreFormPlacement(const IniFile& ini, QWidget& form, int left, int top, int width,
                          int height);

// Room a title bar keeps at each end of its caption.
inline constexpr int kTitleBarEnd = 24;
// The viewer's width when no placement is stored: enough for the caption of
// the largest mesh ("Model Viewer: 2049 faces, 2049 vertices"), at least 220.
int DefaultViewerWidth();

class MeshViewerLink : public ModelViewerLink {
 public:
  // The viewer window becomes a tool window of `owner` (the main window).
  MeshViewerLink(Editor& editor, QWidget* owner);
  ~MeshViewerLink() override;

  bool IsOpen() const override { return view_ != nullptr; }
  void MarkHardpoint(const std::string& name, bool clear_first) override;
  void ShowShipModel(const std::string& mesh_path, const std::string& current_ship_name,
                     const std::string& mesh_name, const std::string& ship_name) override;
  std::string MeshFileName() const override;
  void LoadAndFit(const std::string& mesh_path, const std::string& ship_name) override;
  void ShowLoadFailure(const std::string& mesh_path) override;
  void ReadHardpoints(const std::string& mesh_path) override;

  // "Show Model" went down (open the viewer and show the current ship) or up
  // (save the placement and close it).
  void ShowModelToggled(bool down);
  // The main window closes: the viewer's placement, when it is open.
  void SavePlacement();

  TfrmMeshView* view() const { return view_.get(); }

 private:
  class OwnerWatcher;
  void Open();
  void Close();

  Editor& editor_;
  QWidget* owner_;
  std::unique_ptr<OwnerWatcher> watcher_;
  std::unique_ptr<TfrmMeshView> view_;
  // The ship last shown, for a viewer opened later.
  bool have_ship_ = false;
  std::string mesh_path_, current_ship_name_, mesh_name_, ship_name_;
};

}  // namespace zkv
