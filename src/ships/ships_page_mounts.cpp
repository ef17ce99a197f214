// The Ships page's weapon lists: a line shows a mount or turret of the ship;
// the choosers and the count edits change it in the ship record (the file
// changes only with "&Save Modifications").
#include <QLineEdit>
#include <QListWidget>

#include "app/badge_lists.h"
#include "gamefile/errors.h"
#include "gamefile/numbers.h"
#include "qt/qt_text.h"
#include "ships/mount_lines.h"
#include "ships/ships_page.h"
#include "ships/up_down.h"

namespace zkv {

namespace {

// The chooser's selection as a weapon number: 0..255, else a range error.
std::uint8_t ChosenNumber(const QComboBox* chooser) {
  // With nothing selected the index is -1, which the check must refuse before the cast would turn
  // it into 255.
  return static_cast<std::uint8_t>(CheckRange(chooser->currentIndex(), 0, 255));
}

// Selects line `number` of the chooser, or nothing when it has no such line.
void Choose(QComboBox* chooser, int number) {
  chooser->setCurrentIndex(number < chooser->count() ? number : -1);
}

// Sets the update guard and gives it back its earlier value.
class UpdateGuard {
 public:
  // The earlier value is read before the flag is set, so a guard made while the flag is already
  // true leaves it true at its end.
  explicit UpdateGuard(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  ~UpdateGuard() { flag_ = saved_; }
  UpdateGuard(const UpdateGuard&) = delete;
  UpdateGuard& operator=(const UpdateGuard&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

// The index must lie within both the fixed capacity and the present size: with 3 items, index 3 is
// an error even when the capacity is larger. The result is a reference, so callers write straight
// into the ship record.
template <typename T>
T& At(std::vector<T>& items, std::size_t index, std::size_t capacity) {
  if (index >= capacity || index >= items.size()) throw RangeError();
  return items[index];
}

// The row must exist; both callers pass the list's current row, which they have checked is not
// negative.
void ReplaceLine(QListWidget* list, int row, const std::string& text) {
  list->item(row)->setText(Qs(text));
  list->setCurrentRow(row);
}

}  // namespace

std::string ShipsPage::GunName(int number) const {
  return WeaponName(guns_, static_cast<std::uint8_t>(number), "Gun");
}

std::string ShipsPage::MissileName(int number) const {
  return WeaponName(missiles_, static_cast<std::uint8_t>(number), "Missile");
}

// While a ship loads, its lists are shown before its model is handed to the viewer, so marks asked
// for then are dropped.
void ShipsPage::MarkHardpoint(const std::string& name, bool clear_first) {
  if (editor_.viewer->IsOpen() && !editor_.ShipLoading) {
    editor_.viewer->MarkHardpoint(name, clear_first);
  }
}

void ShipsPage::ShowGunMount() {
  if (gun_mounts_->count() == 0) return;
  // ApplyGunMount returns at once while this flag is set. Without it, a change of the chooser
  // could be stored together with the ammo text of the mount shown before.
  const UpdateGuard guard(updating_);
  ShipRecord& ship = editor_.ship;
  const int p = gun_mounts_->currentRow();
  const int g = static_cast<int>(ship.GunMounts.size());
  if (p < 0) return;
  // The list holds the gun mounts first and the turrets after them: with 4 mounts, row 3 is the
  // last mount and row 5 is turret 1.
  if (p >= g) {
    const GunTurret& turret = At(ship.GunTurrets, static_cast<std::size_t>(p - g), kMaxTurrets);
    ammo_edit_->setEnabled(false);
    ammo_edit_->setText(QStringLiteral("0"));
    ammo_up_down_->setEnabled(false);
    MarkHardpoint(turret.TurretName, true);
    Choose(gun_chooser_, turret.GunType);
  } else {
    const GunMount& mount = At(ship.GunMounts, static_cast<std::size_t>(p), kMaxMounts);
    ammo_edit_->setEnabled(true);
    ammo_up_down_->setEnabled(true);
    MarkHardpoint(mount.HardpointName, true);
    Choose(gun_chooser_, mount.GunType);
    ammo_edit_->setText(QString::number(mount.Ammo));
  }
}

void ShipsPage::ApplyGunMount() {
  // An import leaves the list without a current row, so nothing is stored until a line is
  // selected.
  if (updating_ || gun_mounts_->currentRow() < 0) return;
  ShipRecord& ship = editor_.ship;
  const int p = gun_mounts_->currentRow();
  const int g = static_cast<int>(ship.GunMounts.size());
  const std::uint8_t c = ChosenNumber(gun_chooser_);
  if (p < g) {
    GunMount& mount = At(ship.GunMounts, static_cast<std::size_t>(p), kMaxMounts);
    // The text is converted before either field is assigned, so an error here leaves both the type
    // and the ammo as they were.
    const std::int32_t ammo = StrToInt(Ss(ammo_edit_->text()));
    mount.GunType = c;
    mount.Ammo = ammo;
    ReplaceLine(gun_mounts_, p, GunMountLine(GunName(c), ammo));
  } else {
    // A turret takes only the type; the "0" in the disabled ammo edit is never read for it.
    At(ship.GunTurrets, static_cast<std::size_t>(p - g), kMaxTurrets).GunType = c;
    ReplaceLine(gun_mounts_, p, TurretLine(GunName(c)));
  }
}

void ShipsPage::ShowMissileMount() {
  if (missile_mounts_->count() == 0) return;
  const UpdateGuard guard(updating_);
  ShipRecord& ship = editor_.ship;
  const int p = missile_mounts_->currentRow();
  const int m = static_cast<int>(ship.MissileMounts.size());
  if (p < 0) return;
  // Rows split as in the gun list: with 2 mounts, row 2 is turret 0.
  if (p >= m) {
    const MissileTurret& turret =
        At(ship.MissileTurrets, static_cast<std::size_t>(p - m), kMaxTurrets);
    missile_count_edit_->setEnabled(false);
    missile_count_edit_->setText(QStringLiteral("0"));
    missile_count_up_down_->setEnabled(false);
    MarkHardpoint(turret.TurretName, true);
    Choose(missile_chooser_, turret.MissileType);
  } else {
    const MissileMount& mount = At(ship.MissileMounts, static_cast<std::size_t>(p), kMaxMounts);
    missile_count_edit_->setEnabled(true);
    missile_count_up_down_->setEnabled(true);
    missile_count_edit_->setText(QString::number(mount.Count));
    Choose(missile_chooser_, mount.MissileType);
    // A missile mount lights up every missile hardpoint of the ship.
    MarkHardpoint("", true);
    // These calls pass false so that each name adds to the marks; the call before them has already
    // asked for the old ones to be cleared.
    for (const std::string& name : ship.MissileHardpointNames) MarkHardpoint(name, false);
  }
}

// Works as ApplyGunMount does, with the count in place of the ammo: the chooser and the count are
// both read before the record changes, and the line is then rebuilt from the stored values.
void ShipsPage::ApplyMissileMount() {
  if (updating_ || missile_mounts_->currentRow() < 0) return;
  ShipRecord& ship = editor_.ship;
  const int p = missile_mounts_->currentRow();
  const int m = static_cast<int>(ship.MissileMounts.size());
  const std::uint8_t c = ChosenNumber(missile_chooser_);
  if (p < m) {
    MissileMount& mount = At(ship.MissileMounts, static_cast<std::size_t>(p), kMaxMounts);
    const std::int32_t count = StrToInt(Ss(missile_count_edit_->text()));
    mount.MissileType = c;
    mount.Count = count;
    ReplaceLine(missile_mounts_, p, MissileMountLine(MissileName(c), count));
  } else {
    At(ship.MissileTurrets, static_cast<std::size_t>(p - m), kMaxTurrets).MissileType = c;
    ReplaceLine(missile_mounts_, p, TurretLine(MissileName(c)));
  }
}

}  // namespace zkv
