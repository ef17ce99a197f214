// The Ships page's ship: choosing, loading and showing it, saving it, and
// the catalogue actions (add, remove, show its file and mesh).
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/badge_lists.h"
#include "gamefile/file_access.h"
#include "gamefile/numbers.h"
#include "gamefile/save_history.h"
#include "qt/qt_text.h"
#include "session/read_only.h"
#include "ships/booster_dialog.h"
#include "ships/catalogue.h"
#include "ships/mount_lines.h"
#include "ships/ship_saver.h"
#include "ships/ships_page.h"

namespace zkv {

namespace {

constexpr int kListWidthFull = 142;
constexpr int kListWidthReduced = 192;

// Sets a flag for the lifetime of the object, also when an error ends it.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

void FillList(QListWidget* list, const std::vector<std::string>& lines) {
  const QSignalBlocker block(list);
  list->clear();
  list->addItems(QsList(lines));
}

}  // namespace

void ShipsPage::SelectShip() {
  const Loading loading(*this);
  ShipRecord& ship = editor_.ship;
  if (ship_chooser_->count() == 0) {  // an empty catalogue: nothing to choose
    ClearShip();
    return;
  }
  const std::string shown = Ss(ship_chooser_->currentText());
  // A ship without a switch entry (a game that cannot be written has no
  // switch table made at start-up) is itself.
  ship.CurrentShipName = MappedShip(editor_.session->switches, shown, shown);
  ship.CurrentShipFile = CatalogueShipFile(editor_.info(), ship.CurrentShipName);
  const std::string path = ShipFilePath(editor_.game(), ship.CurrentShipFile);
  if (!FileExists(path)) {
    dialogs().Message(ship.CurrentShipFile.empty() ? "Couldn't find file for " + shown
                                                   : "Couldn't find file " + path);
    const int next = ship_chooser_->currentIndex() + 1;
    if (next < ship_chooser_->count()) {
      const QSignalBlocker block(ship_chooser_);
      ship_chooser_->setCurrentIndex(next);
    }
    ShowShipLoaded(false);
    return;
  }
  if (!shown.empty()) LoadShip(ship.CurrentShipName);
  ShowShipLoaded(true);
}

void ShipsPage::ShowShipLoaded(bool loaded) {
  // What the page shows belongs to the chosen ship only once it loaded:
  // until then nothing saves, exports or imports it, and the values are greyed.
  for (QWidget* w : std::initializer_list<QWidget*>{
           save_button_, export_button_, import_button_, restore_defaults_button_, flight_group_,
           armour_group_, guns_group_, missiles_group_, mass_group_, decoys_group_}) {
    w->setEnabled(loaded);
  }
  booster_button_->setEnabled(loaded && booster_box_->isChecked());
  autoslide_box_->setEnabled(loaded);
  booster_box_->setEnabled(loaded);
}

void ShipsPage::LoadShip(const std::string& key) {
  const std::string name = key;
  const std::string file = CatalogueShipFile(editor_.info(), key);
  const FlagScope loading(editor_.ShipLoading);
  // An error names the ship as the chooser shows it, as zkv names it.
  const ErrorAction doing("loading " + Ss(ship_chooser_->currentText()));
  editor_.gun_slots.count = 0;  // the gun slot table belongs to the ship loaded before
  LoadedShip loaded;
  try {
    loaded = ReadShipFile(ShipFilePath(editor_.game(), file));
  } catch (...) {
    // Nothing of a file that does not load is shown, and nothing can be saved into it.
    ClearShip();
    editor_.ship.CurrentShipName = name;
    editor_.ship.CurrentShipFile = file;
    throw;
  }
  loaded.ship.CurrentShipName = name;
  loaded.ship.CurrentShipFile = file;
  editor_.ship = loaded.ship;
  editor_.ReducedEditing = loaded.ReducedEditing;
  ShowLoadedShip(loaded);
  const ShipRecord& ship = editor_.ship;
  editor_.viewer->ShowShipModel(editor_.game().Path("mesh\\" + ship.MeshName + ".iff"),
                                ship.CurrentShipName, ship.MeshName,
                                Ss(ship_chooser_->currentText()));
  // The first loaded state of every ship is kept as its defaults.
  const std::string defaults = DefaultsFilePath(editor_.game(), file);
  if (MayKeep(*editor_.session, defaults) && !FileExists(defaults)) ExportShip(defaults);
}

void ShipsPage::ShowLoadedShip(const LoadedShip& loaded) {
  const ShipRecord& ship = loaded.ship;
  const bool full = !loaded.ReducedEditing;
  for (QWidget* w : std::initializer_list<QWidget*>{
           booster_box_, autoslide_box_, value_edits_[kGunEnergy], value_edits_[kGunRechargeMin],
           value_edits_[kGunRechargeNormal], value_edits_[kGunRechargeMax], energy_label_,
           recharge_label_}) {
    w->setVisible(full);
  }
  gun_mounts_->resize(full ? kListWidthFull : kListWidthReduced, gun_mounts_->height());
  autoslide_box_->setChecked(ship.AutoslideInFile);

  armour_group_->setVisible(Present(ship.HitpOffset));
  const bool shields = Present(ship.FshdOffset);
  for (QWidget* w : std::initializer_list<QWidget*>{
           value_edits_[kShieldRear], value_edits_[kShieldFront], value_edits_[kShieldRechargeMin],
           value_edits_[kShieldRechargeStd], value_edits_[kShieldRechargeMax], shields_label_,
           shield_recharge_label_}) {
    w->setVisible(shields);
  }
  // Edits of absent items keep their text.
  for (std::size_t v = 0; v < value_edits_.size(); ++v) {
    if (Present(ItemOffset(ship, kShipValueFields[v].item))) {
      value_edits_[v]->setText(QString::number(loaded.values[v]));
    }
  }

  FillList(gun_mounts_, GunLines(ship, guns_));
  guns_group_->setVisible(!ship.GunTurrets.empty() || Present(ship.GunsOffset));
  booster_box_->setChecked(ship.BoosterInFile);
  booster_button_->setEnabled(ship.BoosterInFile);

  FillList(missile_mounts_, MissileLines(ship, missiles_));
  decoys_group_->setVisible(Present(ship.MissOffset));
  // A decoy count that is never saved (no DECY chunk, or reduced editing) cannot be edited;
  // without a DECY chunk there is none to show.
  value_edits_[kDecoys]->setEnabled(ValueSaved(ship, kDecoys, loaded.ReducedEditing));
  if (!Present(ship.DecyOffset)) value_edits_[kDecoys]->setText(QStringLiteral("0"));
  missiles_group_->setVisible(!ship.MissileTurrets.empty() || Present(ship.MissOffset));

  {
    const QSignalBlocker block_guns(gun_chooser_), block_missiles(missile_chooser_);
    gun_chooser_->setCurrentIndex(gun_chooser_->count() > 0 ? 0 : -1);
    missile_chooser_->setCurrentIndex(missile_chooser_->count() > 0 ? 0 : -1);
  }
  for (QListWidget* list : {gun_mounts_, missile_mounts_}) {
    const QSignalBlocker block(list);
    list->setCurrentRow(list->count() > 0 ? 0 : -1);
  }
  ShowGunMount();
  ShowMissileMount();
}

void ShipsPage::ClearShip() {
  editor_.ship = ShipRecord{};
  editor_.ReducedEditing = false;
  FillList(gun_mounts_, {});
  FillList(missile_mounts_, {});
  ShowShipLoaded(false);
}

ShipValues ShipsPage::ValuesFromPage() const {
  ShipValues values{};
  for (std::size_t v = 0; v < value_edits_.size(); ++v) {
    if (ValueSaved(editor_.ship, static_cast<ShipValue>(v), editor_.ReducedEditing)) {
      // A number beyond 32 bits is refused by the save, which names the field.
      const std::string text = Ss(value_edits_[v]->text());
      const std::optional<std::int64_t> value = TryParseWhole(text);
      if (!value) throw ConvertError(text);
      values[v] = *value;
    }
  }
  return values;
}

void ShipsPage::SaveShip() {
  if (!save_button_->isEnabled()) return;
  // Every text is checked before the first byte is written.
  const ShipValues values = ValuesFromPage();
  zkv::SaveShip(editor_.game(), editor_.ship, editor_.ReducedEditing, values,
                autoslide_box_->isChecked());
  SelectShip();
}

void ShipsPage::AddShip() {
  if (!ConfirmLeave(true)) return;  // every page loads again
  FileDialogOptions options;
  options.title = "Select File";
  options.folder = editor_.game().Path("Ships\\");
  options.filters = {{"Ship File (*.iff)", "*.iff"}, {"All Files (*.*)", "*.*"}};
  options.must_exist = true;
  const std::optional<std::string> chosen = dialogs().OpenFile(options);
  if (!chosen) return;
  AddShipPrompt(*editor_.session, FileNamePart(*chosen));
  // The lists are refilled and every chooser starts again at its first entry,
  // which is loaded, so that every page shows what its chooser shows.
  editor_.host->RefillLists();
  editor_.host->RestartPages();
}

void ShipsPage::RemoveCurrentShip(bool delete_file) {
  const std::string name = editor_.ship.CurrentShipName;
  const std::string file = editor_.ship.CurrentShipFile;
  if (name.empty()) return;  // no ship is chosen
  const std::string path =
      delete_file && !file.empty() ? ShipFilePath(editor_.game(), file) : std::string();
  if (!dialogs().Question(RemoveShipQuestion(name, path))) return;
  RemoveShipEntries(*editor_.session, name);
  editor_.host->RefillLists();
  StartUpSelect();
  Guarded(dialogs(), [this] { SelectShip(); });
  if (!path.empty()) {
    if (editor_.history) editor_.history->BeforeDelete(path);  // the history keeps it
    DeleteFileIfExists(path);
  }
}

void ShipsPage::ShowShipFile() { dialogs().Message(editor_.ship.CurrentShipFile); }

void ShipsPage::ShowMeshName() { dialogs().Message(editor_.ship.MeshName); }

void ShipsPage::ShowBoosterDialog() {
  TForm3 dialog(editor_.ship.BoosterValues, dialogs(), this);
  editor_.host->RunModal(dialog);
}

}  // namespace zkv
