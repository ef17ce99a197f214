// The Ships page's exchange and defaults files: "&Export...", "&Import..."
// and "&Restore Defaults". Import and restore change only the page and the
// ship record; the ship file changes when the ship is saved.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/badge_lists.h"
#include "gamefile/file_access.h"
#include "gamefile/numbers.h"
#include "qt/qt_text.h"
#include "ships/mount_lines.h"
#include "ships/ships_page.h"

namespace zkv {

namespace {

FileDialogOptions ExchangeDialog(const GameDir& game, const char* title) {
  FileDialogOptions options;
  options.title = title;
  options.folder = game.Path("ships\\");
  options.filters = {{"Zelkar Ship (*.zks)", "*.zks"}};
  options.default_suffix = "zks";
  return options;
}

void FillList(QListWidget* list, const std::vector<std::string>& lines) {
  const QSignalBlocker block(list);
  list->clear();
  list->addItems(QsList(lines));
  list->setCurrentRow(-1);
}

}  // namespace

ExchangeValues ShipsPage::ExchangeFromPage() const {
  ExchangeValues page;
  for (std::size_t v = 0; v < value_edits_.size(); ++v) {
    page.values[v] = StrToInt(Ss(value_edits_[v]->text()));
  }
  page.autoslide = autoslide_box_->isChecked();
  page.booster = booster_box_->isChecked();
  return page;
}

void ShipsPage::ExportShip(const std::string& path) {
  // Every text is read before anything is written; the file is replaced in one step.
  WriteShipExchange(path, ExchangeFromPage(), editor_.ship);
}

void ShipsPage::ImportShip(const std::string& path) {
  const ImportedShip imported = ReadShipExchange(path, ExchangeFromPage(), editor_.ship);
  for (std::size_t v = 0; v < value_edits_.size(); ++v) {
    value_edits_[v]->setText(QString::number(imported.page.values[v]));
  }
  autoslide_box_->setChecked(imported.page.autoslide);
  booster_box_->setChecked(imported.page.booster);
  ShipRecord& ship = editor_.ship;
  ship.BoosterWanted = imported.page.booster;
  booster_button_->setEnabled(imported.page.booster);
  ship.GunMounts = imported.ship.GunMounts;
  ship.GunTurrets = imported.ship.GunTurrets;
  ship.MissileMounts = imported.ship.MissileMounts;
  FillList(gun_mounts_, ImportedGunLines(ship, guns_));
  FillList(missile_mounts_, MissileLines(ship, missiles_));
}

void ShipsPage::ChooseExportFile() {
  FileDialogOptions options = ExchangeDialog(editor_.game(), "Export Ship");
  options.confirm_overwrite = true;
  const std::optional<std::string> chosen = dialogs().SaveFile(options);
  if (!chosen) return;
  const std::string path = ExportFilePath(*chosen);
  // The dialog asked about the name as typed; the lower-case name may be
  // another file on a case-sensitive file system.
  if (path != *chosen && FileExists(path) &&
      !dialogs().Question(FileNamePart(path) + " already exists.\nDo you want to replace it?")) {
    return;
  }
  ExportShip(path);
}

void ShipsPage::ChooseImportFile() {
  FileDialogOptions options = ExchangeDialog(editor_.game(), "Import Ship");
  options.must_exist = true;
  const std::optional<std::string> chosen = dialogs().OpenFile(options);
  // The file is read as chosen: the dialog found it under that name.
  if (chosen) ImportShip(*chosen);
}

void ShipsPage::RestoreShipDefaults() {
  const std::string file =
      DefaultsShipFile(editor_.info(), editor_.session->switches, editor_.ship.CurrentShipName);
  const std::string path = DefaultsFilePath(editor_.game(), file);
  if (!FileExists(path)) {
    dialogs().Message(kNoDefaultFileMessage);
    return;
  }
  ImportShip(path);
}

}  // namespace zkv
