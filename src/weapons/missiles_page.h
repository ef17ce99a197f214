// The Missiles page (TabSheet3): one missile of the missile table at a time,
// with its twelve behaviour flags and its split-up settings. The controls are
// the working copy; the table is the store, and every save is followed by a
// reload from it.
#pragma once

#include <array>
#include <cstdint>

#include "app/field_controls.h"
#include "weapons/weapon_page_util.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;

namespace zkv {

class BadgeComboBox;
struct MissileDefaults;

class MissilesPage : public WeaponPage {
  Q_OBJECT

 public:
  explicit MissilesPage(Editor& editor, QWidget* parent = nullptr);

  void FillLists(const ShipLists& lists) override;

  // Shows missile `number` and records its defaults when it has none yet. A
  // missile number beyond 255 is a range error before anything is read. A
  // missile that cannot be loaded leaves the fields empty and Save disabled
  // until one loads.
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
  MissileDefaults DefaultsFromPage() const;

  FieldControls fields_;              // one control per row of kMissileFields
  QHBoxLayout* yp_pair_ = nullptr;    // the Y and P edits
  QCheckBox* split_box_ = nullptr;    // "Split &up": shows the group, checked when it splits
  QGroupBox* split_group_ = nullptr;  // the split-up settings
  BadgeComboBox* split_missile_chooser_ = nullptr;  // ... into this missile
  QGridLayout* grid_ = nullptr;
};

}  // namespace zkv
