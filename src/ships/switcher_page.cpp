// The Ship Switcher page: the two lists side by side, "< Swap >" between them.
#include "ships/switcher_page.h"

#include <QPushButton>

#include "app/badge_lists.h"
#include "app/number_edit.h"
#include "app/qt_text.h"
#include "gamefile/file_access.h"
#include "ships/catalogue.h"
#include "ships/ship_swap.h"
#include "ships/ships_page.h"

namespace zkv {

namespace {

void SelectRow(QListWidget* list, int row) {
  const QSignalBlocker block(list);
  list->setCurrentRow(row >= 0 && row < list->count() ? row : -1);
}

}  // namespace

SwitcherPage::SwitcherPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet6", parent) {
  SetHelpContext(this, 50000);
  list_box4_ = new BadgeListBox(editor_.align_source, "ListBox4", this);
  // The button between the lists is wide enough for its caption.
  list_box4_->setGeometry(4, 6, 190, 388);
  list_box4_->setAccessibleName(QStringLiteral("Ship to swap"));
  button10_ = new QPushButton(QStringLiteral("< Swap >"), this);
  button10_->setObjectName(QStringLiteral("Button10"));
  button10_->setGeometry(196, 187, 60, 25);
  list_box5_ = new BadgeListBox(editor_.align_source, "ListBox5", this);
  list_box5_->setGeometry(258, 6, 190, 388);
  list_box5_->setAccessibleName(QStringLiteral("Ship to swap with"));

  connect(button10_, &QPushButton::clicked, this, [this] { Guard([this] { SwapShips(); }); });
  // A click previews also the item that is selected already (a new selection
  // by mouse or key previews once; the second call finds the model shown).
  for (QListWidget* list : {list_box4_, list_box5_}) {
    connect(list, &QListWidget::currentRowChanged, this,
            [this, list] { Guard([this, list] { PreviewSwitchedShip(list); }); });
    connect(list, &QListWidget::itemClicked, this,
            [this, list] { Guard([this, list] { PreviewSwitchedShip(list); }); });
  }
  EnterMovesFocusInside(this);
}

void SwitcherPage::FillLists(const ShipLists& lists) {
  ships_ = lists.ships;
  for (QListWidget* list : {list_box4_, list_box5_}) {
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(QsList(lists.switcher));
    // An exchanged item may be wider than the list.
    for (int i = 0; i < list->count(); ++i) list->item(i)->setToolTip(list->item(i)->text());
  }
  SelectRow(list_box4_, 0);
  SelectRow(list_box5_, 1);
}

void SwitcherPage::PageChanged() { PreviewSwitchedShip(list_box4_); }

void SwitcherPage::SwapShips() {
  const int left = list_box4_->currentRow();
  const int right = list_box5_->currentRow();
  if (left < 0 || right < 0 || static_cast<std::size_t>(left) >= ships_.size() ||
      static_cast<std::size_t>(right) >= ships_.size()) {
    dialogs().Message(kNoShipSelectedMessage);
    return;
  }
  switch (CheckSwap(left, right, Ss(list_box4_->item(left)->text()),
                    Ss(list_box5_->item(right)->text()))) {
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
  zkv::SwapShips(session.game, session.info, session.switches,
                 ships_[static_cast<std::size_t>(left)], ships_[static_cast<std::size_t>(right)]);
  editor_.host->RefillLists();
  SelectRow(list_box4_, left);
  SelectRow(list_box5_, right);
  editor_.ships->SelectShip();
}

void SwitcherPage::PreviewSwitchedShip(QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  if (!item) return;
  const std::string name = SwappedItemLeftName(Ss(item->text()));
  const std::string mesh =
      CatalogueMesh(editor_.info(), MappedShip(editor_.session->switches, name, ""));
  const std::string path = editor_.game().Path("mesh\\" + mesh);
  ModelViewerLink& viewer = *editor_.viewer;
  if (!viewer.IsOpen() || viewer.MeshFileName() == path) return;
  if (FileExists(path)) {
    viewer.LoadAndFit(path);
  } else {
    viewer.ShowLoadFailure(path);
  }
}

}  // namespace zkv
