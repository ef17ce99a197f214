// The Ship Switcher page: the two lists side by side, "< Swap >" between them.
#include "ships/switcher_page.h"

#include <QPushButton>

#include "app/badge_lists.h"
#include "app/number_edit.h"
#include "gamefile/file_access.h"
#include "gamefile/save_history.h"
#include "qt/qt_text.h"
#include "ships/catalogue.h"
#include "ships/ship_saver.h"
#include "ships/ship_swap.h"
#include "ships/ships_page.h"

namespace zkv {

namespace {

// Signals are blocked, so a selection made by code does not run the preview connected to
// currentRowChanged. A row outside the list clears the current row: with a single ship, row 1
// becomes -1.
void SelectRow(QListWidget* list, int row) {
  const QSignalBlocker block(list);
  list->setCurrentRow(row >= 0 && row < list->count() ? row : -1);
}

}  // namespace

SwitcherPage::SwitcherPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet6", parent) {
  SetHelpContext(this, 50000);
  left_list_ = new BadgeListBox(editor_.align_source, "ListBox4", this);
  // The button between the lists is wide enough for its caption.
  left_list_->setGeometry(4, 6, 190, 388);
  left_list_->setAccessibleName(QStringLiteral("Ship to swap"));
  swap_button_ = new QPushButton(QStringLiteral("< Swap >"), this);
  swap_button_->setObjectName(QStringLiteral("Button10"));
  swap_button_->setGeometry(196, 187, 60, 25);
  right_list_ = new BadgeListBox(editor_.align_source, "ListBox5", this);
  right_list_->setGeometry(258, 6, 190, 388);
  right_list_->setAccessibleName(QStringLiteral("Ship to swap with"));

  connect(swap_button_, &QPushButton::clicked, this, [this] { Guard([this] { SwapShips(); }); });
  // Both ship files (in Ships\), the work file that keeps a copy, the swap table.
  MarkWriting({swap_button_}, [] {
    return std::vector<std::string>{std::string("Ships\\") + kWorkFileName, "Ships\\switch.dat"};
  });
  // A click previews also the item that is selected already (a new selection
  // by mouse or key previews once; the second call finds the model shown).
  for (QListWidget* list : {left_list_, right_list_}) {
    connect(list, &QListWidget::currentRowChanged, this,
            [this, list] { Guard([this, list] { PreviewSwitchedShip(list); }); });
    connect(list, &QListWidget::itemClicked, this,
            [this, list] { Guard([this, list] { PreviewSwitchedShip(list); }); });
  }
  EnterMovesFocusInside(this);
}

// ships_ and the two lists are filled from the same ShipLists, so a row number means the same ship
// in all three. SwapShips depends on this, because the text of an exchanged item holds two names
// and cannot serve as a catalogue name.
void SwitcherPage::FillLists(const ShipLists& lists) {
  ships_ = lists.ships;
  for (QListWidget* list : {left_list_, right_list_}) {
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(QsList(lists.switcher));
    // An exchanged item may be wider than the list.
    for (int i = 0; i < list->count(); ++i) list->item(i)->setToolTip(list->item(i)->text());
  }
  // Two different rows are selected, so the page starts with a pair that can be swapped.
  SelectRow(left_list_, 0);
  SelectRow(right_list_, 1);
}

void SwitcherPage::PageChanged() { PreviewSwitchedShip(left_list_); }

void SwitcherPage::SwapShips() {
  const int left = left_list_->currentRow();
  const int right = right_list_->currentRow();
  if (left < 0 || right < 0 || static_cast<std::size_t>(left) >= ships_.size() ||
      static_cast<std::size_t>(right) >= ships_.size()) {
    dialogs().Message(kNoShipSelectedMessage);
    return;
  }
  switch (CheckSwap(left, right, Ss(left_list_->item(left)->text()),
                    Ss(right_list_->item(right)->text()))) {
    case SwapCheck::kSameShip:
      dialogs().Message(kSameShipMessage);
      return;
    case SwapCheck::kAlreadySwapped:
      dialogs().Message(kAlreadySwappedMessage);
      return;
    case SwapCheck::kGoesAhead:
      break;
  }
  GameSession& session = *editor_.session;
  const std::string& a = ships_[static_cast<std::size_t>(left)];
  const std::string& b = ships_[static_cast<std::size_t>(right)];
  {
    // The history names the two ships whose files the exchange changes.
    const SaveHistory::Record named(editor_.history, {a, b});
    zkv::SwapShips(session.game, session.info, session.switches, a, b);
  }
  editor_.host->RefillLists();
  SelectRow(left_list_, left);
  SelectRow(right_list_, right);
  editor_.ships->SelectShip();
}

void SwitcherPage::PreviewSwitchedShip(QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  if (!item) return;
  const std::string name = SwappedItemLeftName(Ss(item->text()));
  const std::string mesh =
      CatalogueMesh(editor_.info(), MappedShip(editor_.session->switches, name, name));
  const std::string path = editor_.game().Path("mesh\\" + mesh);
  ModelViewerLink& viewer = *editor_.viewer;
  if (!viewer.IsOpen() || viewer.MeshFileName() == path) return;
  if (FileExists(path)) {
    viewer.LoadAndFit(path, name);
  } else {
    viewer.ShowLoadFailure(path);
  }
}

}  // namespace zkv
