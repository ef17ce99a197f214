// The Ships page (TabSheet1): one ship at a time, chosen in ComboBox1, with
// its flight values, armour and shields, weapon mounts and turrets, mass,
// decoys, autoslide and booster. The controls are the working copy; "&Save
// Modifications" writes them back and reloads the ship.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/page.h"
#include "ships/ship_exchange.h"
#include "ships/ship_file.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zkv {

class BadgeComboBox;
class BadgeListBox;
class UpDown;

class ShipsPage : public Page {
  Q_OBJECT

 public:
  explicit ShipsPage(Editor& editor, QWidget* parent = nullptr);

  void FillLists(const ShipLists& lists) override;
  void PageChanged() override;
  void StartUpSelect() override;
  void StartUpLoad() override;

  // The ship chooser (ComboBox1), which other pages follow.
  QComboBox* ship_chooser() const;

  // ComboBox1's change: the chosen entry is mapped through the switch table
  // to its ship, whose file is loaded.
  void SelectShip();
  // "&Save Modifications" (Button2).
  void SaveShip();
  // "Add ship..." (Button22).
  void AddShip();
  // Ctrl+D removes the current ship from the catalogue; Ctrl+K also deletes
  // its ship file.
  void RemoveCurrentShip(bool delete_file);
  // Ctrl+I and Ctrl+B.
  void ShowShipFile();
  void ShowMeshName();

  // The weapon lists (ListBox1, ListBox2) and their choosers.
  void ShowGunMount();
  void ApplyGunMount();
  void ShowMissileMount();
  void ApplyMissileMount();

  // "Edit B&ooster" (Button11).
  void ShowBoosterDialog();

  // Exchange and defaults files. ExportShip writes the page's values and the
  // ship's mounts to path; ImportShip reads them into the page and the ship
  // record (the ship file changes only with a save). Both check everything
  // before they change anything.
  void ExportShip(const std::string& path);
  void ImportShip(const std::string& path);
  // "&Export..." (Button6) and "&Import..." (Button5): the file dialogs.
  void ChooseExportFile();
  void ChooseImportFile();
  // "&Restore Defaults" (Button9): imports the shown ship's defaults file.
  void RestoreShipDefaults();

 private:
  void BuildFlightDynamics();
  void BuildArmourShields();
  void BuildGuns();
  void BuildMissiles();
  // The parts the guns and the missiles groups share: the group, its mount
  // list, the weapon chooser under it, the count edit with its up-down, and
  // the hidden "Change" button, which runs `apply`.
  struct MountGroupPlan;
  struct MountControls {
    QGroupBox* group = nullptr;
    BadgeListBox* mounts = nullptr;
    BadgeComboBox* chooser = nullptr;
    QLineEdit* count = nullptr;
    UpDown* up_down = nullptr;
  };
  MountControls BuildMountGroup(const MountGroupPlan& plan, void (ShipsPage::*apply)());
  void BuildBottom();
  QLineEdit* AddEdit(QWidget* parent, const char* name, const QRect& geometry,
                     const QString& accessible_name);
  // The edit of a value row, named by the row's control and label.
  QLineEdit* AddValueEdit(QWidget* parent, ShipValue value, const QRect& geometry);
  QLabel* AddLabel(QWidget* parent, const QString& caption, const QRect& geometry,
                   QWidget* buddy = nullptr, const char* name = nullptr);
  void ConnectHandlers();

  void LoadShip(const std::string& key);
  void ShowLoadedShip(const LoadedShip& loaded);
  void ClearShip();
  // Enables what acts on the shown ship (save, export, import, defaults, the
  // values) once it loaded; disables it while the page holds no loaded ship.
  void ShowShipLoaded(bool loaded);
  ShipValues ValuesFromPage() const;
  ExchangeValues ExchangeFromPage() const;
  void MarkHardpoint(const std::string& name, bool clear_first);
  std::string GunName(int number) const;
  std::string MissileName(int number) const;

  BadgeComboBox* ship_chooser_ = nullptr;
  QGroupBox* flight_group_ = nullptr;       // "Flight Dynamics"
  QGroupBox* armour_group_ = nullptr;       // "Armor/Shields"
  QGroupBox* guns_group_ = nullptr;         // "Guns"
  QGroupBox* missiles_group_ = nullptr;     // "Missiles"
  QGroupBox* decoys_group_ = nullptr;       // "Decoys"
  QGroupBox* mass_group_ = nullptr;         // "Mass"
  BadgeListBox* gun_mounts_ = nullptr;      // gun mounts and turrets
  BadgeListBox* missile_mounts_ = nullptr;  // missile mounts and turrets
  BadgeComboBox* gun_chooser_ = nullptr;
  BadgeComboBox* missile_chooser_ = nullptr;
  QLineEdit* ammo_edit_ = nullptr;  // ammunition
  QLineEdit* missile_count_edit_ = nullptr;
  UpDown* ammo_up_down_ = nullptr;
  UpDown* missile_count_up_down_ = nullptr;
  QLabel* energy_label_ = nullptr;                  // "Energy:"
  QLabel* recharge_label_ = nullptr;                // "Recharge:"
  QLabel* shields_label_ = nullptr;                 // the shields row
  QLabel* shield_recharge_label_ = nullptr;         // "Recharge rate (min/std/max):"
  QCheckBox* autoslide_box_ = nullptr;              // "Autos&lide"
  QCheckBox* booster_box_ = nullptr;                // "&Booster"
  QPushButton* save_button_ = nullptr;              // "&Save Modifications"
  QPushButton* booster_button_ = nullptr;           // "Edit B&ooster"
  QPushButton* add_ship_button_ = nullptr;          // "Add ship..."
  QPushButton* export_button_ = nullptr;            // "&Export..."
  QPushButton* import_button_ = nullptr;            // "&Import..."
  QPushButton* restore_defaults_button_ = nullptr;  // "&Restore Defaults"
  // The value edits, one per row of kShipValueFields.
  std::array<QLineEdit*, kShipValueCount> value_edits_{};

  std::vector<std::string> guns_;      // gun names in gun-number order
  std::vector<std::string> missiles_;  // missile names in missile-number order
  bool updating_ = false;              // the choosers are being filled from the ship
};

}  // namespace zkv
