// The Add Guns page (TabSheet5): the gun slots of the ship chosen in
// ComboBox6, which can be copied and deleted and then saved into the ship
// file. The slot table itself is the main window's (Editor::gun_slots).
#pragma once

#include "app/page.h"

class QComboBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace zkv {

class BadgeComboBox;

class AddGunsPage : public Page {
  Q_OBJECT

 public:
  explicit AddGunsPage(Editor& editor, QWidget* parent = nullptr);

  void FillLists(const ShipLists& lists) override;
  // Chooses the ship selected on the Ships page and reads its slots.
  void PageChanged() override;
  void StartUpSelect() override;

  // ComboBox6's change: the same position is chosen in ComboBox1 and loaded
  // by the Ships page, then the slots of that ship are read.
  void ShipChosen();
  // The ListBox3 click: marks the slot's hardpoint in the model viewer.
  void SlotClicked();
  // "&Copy", "&Delete" and "&Save Modifications".
  void CopyGunSlot();
  void DeleteGunSlot();
  void SaveGunSlots();

 private:
  // Reads the loaded ship's slots into the table and the list (none in
  // reduced editing or without a GUNS form).
  void ReadGunSlots();
  // Shows the table's names; `selected` is the line to select (-1: none).
  void ShowSlots(int selected);
  // Shows why the table can't be changed or saved; true when it can.
  bool MayChangeSlots();
  QComboBox* ShipChooser() const;  // ComboBox1 on the Ships page

  BadgeComboBox* ship_chooser_ = nullptr;
  QListWidget* slot_list_ = nullptr;      // the slot names
  QPushButton* copy_button_ = nullptr;    // "&Copy"
  QPushButton* delete_button_ = nullptr;  // "&Delete"
  QPushButton* save_button_ = nullptr;    // "&Save Modifications"
  QGroupBox* group_info_ = nullptr;       // "Info"
  QPlainTextEdit* help_memo_ = nullptr;   // how to add a gun slot
};

}  // namespace zkv
