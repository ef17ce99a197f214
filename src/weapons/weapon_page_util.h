// What the two weapon pages share: their frame around the fields of one
// weapon, and small helpers.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "app/page.h"

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace zkv {

class BadgeComboBox;

// Refills a chooser; the selected position stays when the new list still has
// it. No change signal is sent.
void RefillChooser(QComboBox* chooser, const std::vector<std::string>& names);

// The name of the selected weapon: its defaults section.
std::string SelectedName(const QComboBox* chooser);

// A page that shows one weapon of a table at a time: the chooser row and a
// separator line above the weapon's fields, the row "Save Modifications",
// "SetDefaults", "Restore Defaults" below them. The page's constructor adds
// the chooser row, its fields (with stredit_button_ beside the name number),
// the button row, in this order (the tab order follows it), and ends with
// ConnectFrame.
class WeaponPage : public Page {
  Q_OBJECT

 public:
  // The first weapon chosen without a change signal; the stredit button shown
  // as the game allows, SetDefaults by the ShowSetDefaults setting.
  void StartUpSelect() override;
  // Loads the chosen weapon. An empty list has nothing to show (and no name
  // to record defaults under).
  void StartUpLoad() override;

 protected:
  // What the frame's controls run.
  struct Handlers {
    std::function<void(int)> load;  // the weapon of that number
    std::function<void()> save;
    std::function<void()> set_defaults;
    std::function<void()> restore_defaults;
    const char* table_file;     // the table the weapons lie in
    const char* defaults_file;  // the file SetDefaults writes ("Game\\bullet.def")
  };

  WeaponPage(Editor& editor, const char* object_name, QWidget* parent);

  // The chooser with its label, then the separator line, which screen
  // readers call `fields_name`.
  void AddChooserRow(QVBoxLayout* layout, const char* chooser_name, const QString& caption,
                     const QString& fields_name);
  // The buttons; Save stays disabled until a weapon loads, SetDefaults hidden
  // until StartUpSelect.
  void AddButtonRow(QVBoxLayout* layout, const char* save_name, const char* set_defaults_name,
                    const char* restore_defaults_name);
  // Enter moves the focus inside the page; the chooser and the buttons run
  // the handlers, and the page tracks the weapon shown. `untracked` are the
  // page's inputs that are no part of the weapon.
  void ConnectFrame(Handlers handlers, std::vector<QWidget*> untracked = {});

  BadgeComboBox* chooser_ = nullptr;
  QPushButton* stredit_button_ = nullptr;           // "&stredit"
  QPushButton* save_button_ = nullptr;              // "Save Modifications"
  QPushButton* set_defaults_button_ = nullptr;      // "SetDefaults"
  QPushButton* restore_defaults_button_ = nullptr;  // "Restore Defaults"

 private:
  Handlers handlers_;
};

}  // namespace zkv
