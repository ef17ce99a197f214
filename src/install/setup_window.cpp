/*
 * Runs the installer's dialog. The constructor builds the widgets and picks a first install type;
 * InstallTypeChanged then derives section_, the path field and the enabled buttons from places_.
 * RunInstall takes the path from the field and hands it with section_ to InstallEntries, whose
 * reports come back through Progress to the bar, the status label and the archive window. Once
 * that returns, it starts the installed program and closes the dialog. All of this happens on one
 * thread, inside the click handler.
 */
#include "install/setup_window.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/elided_edit.h"
#include "app/page.h"
#include "install/backup_window.h"
#include "platform/game_registry.h"
#include "qt/qt_text.h"

namespace zkv {

SetupPlaces FindSetupPlaces(const std::string& setup_folder) {
  // Matched to the fields of SetupPlaces by position, so the order here must follow that struct.
  // An empty registered folder stands for a game that is not installed.
  return {setup_folder, RegisteredGameFolder(kVoruneKey), RegisteredGameFolder(kUmbrexKey),
          DefaultIndependentFolder(), GameSearchPlace()};
}

// The dialog's side of an installation: the bar, Label4 and the progress
// window of the archives.
class TFormSetup::Progress : public InstallProgress {
 public:
  // Holds references only, so the form and the archive window must outlive this object.
  Progress(TFormSetup& form, TFormBackup& archive_window)
      : form_(form), archive_window_(archive_window) {}

  void SetMaximum(std::int32_t maximum) override {
    form_.progress_bar_->setRange(0, maximum);
    form_.progress_bar_->setValue(0);
    form_.progress_bar_->show();
  }
  void EntryStarted(std::int32_t index, const std::string& target) override {
    form_.progress_bar_->setValue(index);
    form_.status_label_->setText(Qs(target));
    // The installation does not return to the event loop between entries, so without this call the
    // new text and bar position would not be painted.
    QApplication::processEvents();
  }
  // One window serves all archives of a run; its Begin clears what the previous one left.
  BackupProgress& ArchiveProgress() override { return archive_window_; }

 private:
  TFormSetup& form_;
  TFormBackup& archive_window_;
};

TFormSetup::TFormSetup(SetupPlaces places, Dialogs& dialogs, Launcher& launcher,
                       TShellShortCut& shortcuts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint),
      places_(std::move(places)),
      dialogs_(dialogs),
      launcher_(launcher),
      shortcuts_(shortcuts) {
  setObjectName(QStringLiteral("FormSetup"));
  setWindowTitle(QStringLiteral("Setup ZKVEdit"));
  setFixedSize(249, 201);
  QFont compact = font();
  compact.setPixelSize(11);
  setFont(compact);

  combo_box_install_type_ = new QComboBox(this);
  combo_box_install_type_->setObjectName(QStringLiteral("ComboBoxInstallType"));
  // The order must match the values of InstallType: the constructor casts the enum to an index,
  // and SelectedType turns the index back into the enum.
  combo_box_install_type_->addItems(
      {QStringLiteral("Vorune"), QStringLiteral("Umbrex"), QStringLiteral("independent")});
  edit_install_to_ = new ElidedPathEdit(this);
  edit_install_to_->setObjectName(QStringLiteral("EditInstallTo"));
  auto* type_label = MakeLabel(QStringLiteral("Type of install:"), this, combo_box_install_type_);
  type_label->setObjectName(QStringLiteral("Label1"));
  auto* path_label = MakeLabel(QStringLiteral("install path:"), this, edit_install_to_);
  path_label->setObjectName(QStringLiteral("Label2"));
  description_label_ = new QLabel(this);
  description_label_->setObjectName(QStringLiteral("Label3"));
  description_label_->setWordWrap(true);
  description_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  status_label_ = new QLabel(this);
  status_label_->setObjectName(QStringLiteral("Label4"));
  // A long target path is cut off instead of widening the layout of the fixed-size dialog.
  status_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  progress_bar_ = new QProgressBar(this);
  progress_bar_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_bar_->setTextVisible(false);
  progress_bar_->setFixedHeight(14);
  progress_bar_->setAccessibleName(QStringLiteral("Installation progress"));
  // Stays hidden until SetMaximum shows it at the start of an installation.
  progress_bar_->hide();
  install_button_ = new QPushButton(QStringLiteral("Install"), this);
  install_button_->setObjectName(QStringLiteral("Button1"));
  install_button_->setDefault(true);
  cancel_button_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_button_->setObjectName(QStringLiteral("Button2"));
  browse_ = new QPushButton(QStringLiteral("Browse\u2026"), this);
  browse_->setObjectName(QStringLiteral("ButtonBrowse"));
  browse_->setAccessibleName(QStringLiteral("Browse for the install path"));
  // As wide as its caption needs: the field beside it gets the rest.
  browse_->setFixedWidth(browse_->fontMetrics().horizontalAdvance(browse_->text()) + 16);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(4);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(6);
  grid->addWidget(type_label, 0, 0);
  grid->addWidget(combo_box_install_type_, 0, 1);
  grid->addWidget(path_label, 1, 0, 1, 2);
  layout->addLayout(grid);
  // The path gets the dialog's whole width, beside its "Browse..." button.
  auto* path_row = new QHBoxLayout;
  path_row->setSpacing(4);
  path_row->addWidget(edit_install_to_, 1);
  path_row->addWidget(browse_);
  layout->addLayout(path_row);
  layout->addWidget(description_label_, 1);
  layout->addWidget(status_label_);
  layout->addWidget(progress_bar_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(install_button_);
  buttons->addWidget(cancel_button_);
  layout->addLayout(buttons);

  // activated fires only when the user picks an item, not on setCurrentIndex, which is why the
  // constructor calls InstallTypeChanged itself.
  connect(combo_box_install_type_, &QComboBox::activated, this,
          [this] { Guarded(dialogs_, [this] { InstallTypeChanged(); }); });
  connect(install_button_, &QPushButton::clicked, this,
          [this] { Guarded(dialogs_, [this] { RunInstall(); }); });
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
  connect(browse_, &QPushButton::clicked, this,
          [this] { Guarded(dialogs_, [this] { BrowseInstallFolder(); }); });

  // The later test wins: with both games registered Umbrex is chosen, with neither the independent
  // copy.
  InstallType first = InstallType::kIndependent;
  if (!places_.vorune_folder.empty()) first = InstallType::kVorune;
  if (!places_.umbrex_folder.empty()) first = InstallType::kUmbrex;
  combo_box_install_type_->setCurrentIndex(static_cast<int>(first));
  // Cannot raise the "not installed" message here, since a game type is preselected only when its
  // folder is known.
  InstallTypeChanged();
}

InstallType TFormSetup::SelectedType() const {
  switch (combo_box_install_type_->currentIndex()) {
    case 0:
      return InstallType::kVorune;
    case 1:
      return InstallType::kUmbrex;
    // Also covers -1, which the box reports when nothing is selected.
    default:
      return InstallType::kIndependent;
  }
}

void TFormSetup::InstallTypeChanged() {
  const InstallType type = SelectedType();
  // Set before the independent branch returns early, so that RunInstall finds the section of the
  // current type on either path.
  section_ = SetupSection(type);
  if (type == InstallType::kIndependent) {
    edit_install_to_->setText(Qs(places_.independent_folder));
    edit_install_to_->setReadOnly(false);
    description_label_->setText(
        QStringLiteral("Installs an independent copy of ZKVEdit into a directory of your choice."));
    install_button_->setEnabled(true);
    browse_->setEnabled(true);
    return;
  }
  const bool vorune = type == InstallType::kVorune;
  const std::string& folder = vorune ? places_.vorune_folder : places_.umbrex_folder;
  edit_install_to_->setText(Qs(folder));
  // A game's folder comes from the registration and is not to be typed; switching to the
  // independent type makes the field editable again.
  edit_install_to_->setReadOnly(true);
  description_label_->setText(vorune ? QStringLiteral("Installs ZKVEdit for Vorune.")
                                     : QStringLiteral("Installs ZKVEdit for Umbrex."));
  browse_->setEnabled(false);
  if (folder.empty()) {
    std::string message = vorune ? "Vorune not installed!" : "Umbrex not installed!";
    if (!places_.search_place.empty()) message += "\nSearched " + places_.search_place + ".";
    dialogs_.Message(message);
  }
  // Together with the read-only field this keeps RunInstall from being started for a game without
  // a folder.
  install_button_->setEnabled(!folder.empty());
}

void TFormSetup::BrowseInstallFolder() {
  FileDialogOptions options;
  options.title = "Install path";
  // The dialog is handed the path now in the field as its folder.
  options.folder = Ss(edit_install_to_->text());
  options.folder_only = true;
  const std::optional<std::string> chosen = dialogs_.OpenFile(options);
  // A cancelled dialog returns nothing and leaves the field as it was. A chosen folder gets its
  // trailing separator here.
  if (chosen) edit_install_to_->setText(Qs(InstallFolderFromText(*chosen)));
}

void TFormSetup::RunInstall() {
  const std::string typed = Ss(edit_install_to_->text());
  // Only the independent type can arrive with an empty field, as a game type without a folder has
  // its Install button disabled.
  if (typed.empty()) {
    dialogs_.Message("Please input an install directory!");
    return;
  }
  const std::string target = InstallFolderFromText(typed);
  // Shows the path really used, with "~/" expanded and the separator added; InstallRequest
  // requires that separator.
  edit_install_to_->setText(Qs(target));

  // Declared before progress, which refers to it. It lives on the stack although the dialog is its
  // parent: its destructor takes it off the parent's list, so it is not deleted twice.
  TFormBackup archive_window(this);
  Progress progress(*this, archive_window);
  // If this raises, the lines below do not run, and the dialog stays open without "Complete!".
  // Entries that were merely skipped or failed to copy do not raise.
  const std::string program =
      InstallEntries({places_.setup_folder, target, section_}, progress, shortcuts_, dialogs_);
  status_label_->setText(QStringLiteral("Complete!"));
  dialogs_.Message("Installation complete! Click OK to run ZKVEdit.");
  // Called only after the message has been answered, and before accept ends the dialog; an empty
  // Run starts nothing.
  StartInstalledProgram(launcher_, dialogs_, program, target);
  accept();
}

}  // namespace zkv
