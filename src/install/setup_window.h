// TFormSetup: the installer's dialog. It offers three install types (for the
// base game, for the add-on, or an independent copy in a folder of the user's
// choice), installs what Setup.ini lists, makes the shortcuts and starts the
// installed editor.
#pragma once

#include <QDialog>
#include <string>

#include "install/setup_config.h"
#include "install/shortcuts.h"
#include "session/dialogs.h"
#include "session/launcher.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zkv {

class ElidedPathEdit;

// What the dialog finds at its creation.
struct SetupPlaces {
  std::string setup_folder;        // the folder of the running program, ending with a separator
  std::string vorune_folder;       // the base game's folder; empty when not registered
  std::string umbrex_folder;       // the add-on's folder; empty when not registered
  std::string independent_folder;  // proposed for an independent copy
  std::string search_place;        // where the game folders were looked for (GameSearchPlace)
};

// The places of this system: the registry's game folders and the default
// independent folder.
SetupPlaces FindSetupPlaces(const std::string& setup_folder);

class TFormSetup : public QDialog {
  Q_OBJECT

 public:
  TFormSetup(SetupPlaces places, Dialogs& dialogs, Launcher& launcher, TShellShortCut& shortcuts,
             QWidget* parent = nullptr);

  // ComboBoxInstallType's click: field, description, section and "Install".
  void InstallTypeChanged();
  // "Install".
  void RunInstall();
  // "Browse...": a folder dialog for the independent copy's folder.
  void BrowseInstallFolder();

 private:
  class Progress;

  InstallType SelectedType() const;

  SetupPlaces places_;
  Dialogs& dialogs_;
  Launcher& launcher_;
  TShellShortCut& shortcuts_;
  std::string section_;

  QComboBox* combo_box_install_type_;
  ElidedPathEdit* edit_install_to_;
  QLabel* description_label_;
  QLabel* status_label_;
  QProgressBar* progress_bar_;
  QPushButton* install_button_;
  QPushButton* cancel_button_;
  QPushButton* browse_;  // "Browse..."
};

}  // namespace zkv
