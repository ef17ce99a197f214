// The Ship Switcher page (TabSheet6): two lists of the catalogue's ships,
// exchanged ones as name + " = " + mapped name, and "< Swap >" between them,
// which exchanges the data of the two selected ships or undoes an exchange.
#pragma once

#include <string>
#include <vector>

#include "app/page.h"

class QListWidget;
class QPushButton;

namespace zkv {

class SwitcherPage : public Page {
  Q_OBJECT

 public:
  explicit SwitcherPage(Editor& editor, QWidget* parent = nullptr);

  // Fills both lists; the left one selects its first item, the right one its second.
  void FillLists(const ShipLists& lists) override;
  // Shows the model of the ship selected on the left.
  void PageChanged() override;

  // "< Swap >" (Button10).
  void SwapShips();
  // The click of ListBox4 or ListBox5: the viewer, when open, shows the model
  // the selected ship now has in the game.
  void PreviewSwitchedShip(QListWidget* list);

 private:
  QListWidget* left_list_ = nullptr;
  QListWidget* right_list_ = nullptr;
  QPushButton* swap_button_ = nullptr;  // "< Swap >"
  std::vector<std::string> ships_;      // the catalogue names, in the lists' order
};

}  // namespace zkv
