// The Guns page (TabSheet2): one gun of the gun table at a time. The controls
// are the working copy; the table is the store, and every save is followed by
// a reload from it.
#pragma once

#include "app/page.h"
#include "weapons/weapon_page_util.h"

class QCheckBox;
class QGridLayout;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zkv {

class BadgeComboBox;
struct GunDefaults;
struct GunRecord;

class GunsPage : public Page {
  Q_OBJECT

 public:
  explicit GunsPage(Editor& editor, QWidget* parent = nullptr);

  void FillLists(const ShipLists& lists) override;
  void StartUpSelect() override;
  void StartUpLoad() override;

  // Shows gun `number` and records its defaults when it has none yet. A gun
  // number beyond 255 is a range error before anything is read.
  void LoadGun(int number);
  // Button7: writes the page into the selected gun, then reloads it. A field
  // that does not parse stops the save before anything is written.
  void SaveGun();
  // Button32, and LoadGun for a gun without defaults.
  void SetGunDefaults();
  // Button30: the recorded values back into the page (not into the table).
  void RestoreGunDefaults();

 private:
  void ShowGun(const GunRecord& gun);
  GunRecord GunFromPage() const;
  GunDefaults DefaultsFromPage() const;
  void ClearFields();
  QLineEdit* AddEdit(const char* name, const QString& caption, int row);

  BadgeComboBox* combo_box4_ = nullptr;
  QLineEdit* edit56_ = nullptr;  // Name: string number
  QLineEdit* edit30_ = nullptr;  // Speed
  QLineEdit* edit31_ = nullptr;  // Range
  QLineEdit* edit44_ = nullptr;  // Charging time (ms)
  QLineEdit* edit32_ = nullptr;  // Energy
  QLineEdit* edit33_ = nullptr;  // Damage
  QLineEdit* edit34_ = nullptr;  // Refire delay (ms)
  QCheckBox* needs_ammo_ = nullptr;
  QPushButton* button27_ = nullptr;  // "&stredit"
  QPushButton* button7_ = nullptr;   // "Save Modifications"
  QPushButton* button32_ = nullptr;  // "SetDefaults"
  QPushButton* button30_ = nullptr;  // "Restore Defaults"
  QGridLayout* grid_ = nullptr;
};

}  // namespace zkv
