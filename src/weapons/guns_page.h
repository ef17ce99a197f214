// The Guns page (TabSheet2): one gun of the gun table at a time. The controls
// are the working copy; the table is the store, and every save is followed by
// a reload from it.
#pragma once

#include "app/field_controls.h"
#include "weapons/weapon_page_util.h"

class QGridLayout;

namespace zkv {

struct GunDefaults;

class GunsPage : public WeaponPage {
  Q_OBJECT

 public:
  explicit GunsPage(Editor& editor, QWidget* parent = nullptr);

  void FillLists(const ShipLists& lists) override;

  // Shows gun `number` and records its defaults when it has none yet. A gun
  // number beyond 255 is a range error before anything is read. A gun that
  // cannot be loaded leaves the fields empty and Save disabled until one
  // loads.
  void LoadGun(int number);
  // Button7: writes the page into the selected gun, then reloads it. A field
  // that does not parse stops the save before anything is written.
  void SaveGun();
  // Button32, and LoadGun for a gun without defaults.
  void SetGunDefaults();
  // Button30: the recorded values back into the page (not into the table).
  void RestoreGunDefaults();

 private:
  GunDefaults DefaultsFromPage() const;

  FieldControls fields_;  // one control per row of kGunFields
  QGridLayout* grid_ = nullptr;
};

}  // namespace zkv
