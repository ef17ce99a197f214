// The Missiles page (TabSheet3): one missile of the missile table at a time,
// with its twelve behaviour flags and its split-up settings. The controls are
// the working copy; the table is the store, and every save is followed by a
// reload from it.
#pragma once

#include <array>
#include <cstdint>

#include "app/page.h"
#include "weapons/weapon_page_util.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zkv {

class BadgeComboBox;
struct MissileDefaults;
struct MissileRecord;

class MissilesPage : public Page {
  Q_OBJECT

 public:
  explicit MissilesPage(Editor& editor, QWidget* parent = nullptr);

  void FillLists(const ShipLists& lists) override;
  void StartUpSelect() override;
  void StartUpLoad() override;

  // Shows missile `number` and records its defaults when it has none yet. A
  // missile number beyond 255 is a range error before anything is read.
  void LoadMissile(int number);
  // Button8: writes the page into the selected missile, then reloads it. A
  // field that does not parse or does not fit stops the save before anything
  // is written.
  void SaveMissile();
  // Button34, and LoadMissile for a missile without defaults.
  void SetMissileDefaults();
  // Button33: the recorded values back into the page (not into the table).
  void RestoreMissileDefaults();

  // The twelve flag boxes from a flags value, and the value they make.
  void ShowMissileFlags(std::int64_t flags);
  std::uint16_t MissileFlagsFromPage() const;

 private:
  void ShowMissile(const MissileRecord& missile);
  MissileRecord MissileFromPage() const;
  MissileDefaults DefaultsFromPage() const;
  void SelectSpawnMissile(std::int64_t position);
  void ClearFields();
  QLineEdit* AddEdit(const char* name, const QString& caption, int row);

  BadgeComboBox* combo_box5_ = nullptr;
  QLineEdit* edit57_ = nullptr;  // Name: string number
  QLineEdit* edit42_ = nullptr;  // Lock Time (ms)
  QLineEdit* edit37_ = nullptr;  // Speed
  QLineEdit* edit38_ = nullptr;  // Duration (ms)
  QLineEdit* edit39_ = nullptr;  // Range
  QLineEdit* edit36_ = nullptr;  // Y (left box of Y/P)
  QLineEdit* edit35_ = nullptr;  // P (right box of Y/P)
  QLineEdit* edit40_ = nullptr;  // Acceleration
  QLineEdit* edit41_ = nullptr;  // Damage
  QLineEdit* edit46_ = nullptr;  // Spin rate
  QLineEdit* edit43_ = nullptr;  // Refire delay (ms)
  QLineEdit* edit47_ = nullptr;  // Spoof probability (percent)
  std::array<QCheckBox*, 12> flags_{};
  QCheckBox* check_box3_ = nullptr;  // "Split &up"
  QGroupBox* group_box9_ = nullptr;
  QLineEdit* edit48_ = nullptr;          // split every ... ms
  QLineEdit* edit49_ = nullptr;          // split into ... missiles
  BadgeComboBox* combo_box7_ = nullptr;  // ... of this missile
  QPushButton* button28_ = nullptr;      // "&stredit"
  QPushButton* button8_ = nullptr;       // "Save Modifications"
  QPushButton* button34_ = nullptr;      // "SetDefaults"
  QPushButton* button33_ = nullptr;      // "Restore Defaults"
  QGridLayout* grid_ = nullptr;
};

}  // namespace zkv
