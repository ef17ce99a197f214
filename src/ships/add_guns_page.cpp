// The Add Guns page: the ship chooser and the slot list on the left, the
// explanation in the "Info" box on the right, the buttons under them.
#include "ships/add_guns_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/badge_lists.h"
#include "app/number_edit.h"
#include "gamefile/file_access.h"
#include "qt/qt_text.h"
#include "ships/gun_slots.h"
#include "ships/ship_file.h"
#include "ships/ship_saver.h"
#include "ships/ships_page.h"

namespace zkv {

namespace {

constexpr const char* kLastGunMessage = "Last gun cannot be removed";

// The numbered steps quote the captions of the buttons built below, so a changed caption has to be
// changed here too.
const char* const kInfoText =
    "To add a gun slot, choose a ship in the list above: the list on the left then shows the "
    "ship's gun slots.\n\n"
    "The name of a slot says where the gun sits on the ship. The names are different from one "
    "ship to the next, and a slot always keeps its place on the ship. \"Copy\" adds another slot "
    "at the place of the chosen one, \"Delete\" removes the chosen slot.\n\n"
    "An example:\n"
    "1. Choose a ship in the list.\n"
    "2. Choose one of its gun slots.\n"
    "3. Press \"Copy\": a new slot is added at the end of the list.\n"
    "4. Press \"Save Modifications\".\n"
    "5. On the Ships page, give the ship's last gun the type you want.";

QPushButton* MakeButton(const QString& caption, const char* name, const QRect& geometry,
                        QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(geometry);
  return button;
}

}  // namespace

// Builds the widgets first and connects them afterwards, since the handlers and the TrackRecord
// entry use the members set here. Choosing a ship leads to ShipChosen, and the buttons work on the
// slot table in the editor, which ShowSlots then copies into the list.
AddGunsPage::AddGunsPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet5", parent) {
  ship_chooser_ = new BadgeComboBox(editor_.align_source, "ComboBox6", this);
  ship_chooser_->setGeometry(36, 3, 188, 21);
  MakeLabel(QStringLiteral("Ship:"), this, ship_chooser_)->setGeometry(6, 6, 30, 15);

  slot_list_ = new QListWidget(this);
  slot_list_->setObjectName(QStringLiteral("ListBox3"));
  slot_list_->setGeometry(6, 46, 218, 312);
  MakeLabel(QStringLiteral("&Gun slots:"), this, slot_list_)->setGeometry(6, 30, 120, 14);

  copy_button_ = MakeButton(QStringLiteral("&Copy"), "Button13", QRect(6, 366, 72, 25), this);
  delete_button_ = MakeButton(QStringLiteral("&Delete"), "Button12", QRect(84, 366, 72, 25), this);
  save_button_ =
      MakeButton(QStringLiteral("&Save Modifications"), "Button14", QRect(326, 366, 124, 25), this);

  group_info_ = new QGroupBox(QStringLiteral("Info"), this);
  group_info_->setObjectName(QStringLiteral("GroupBoxInfo"));
  group_info_->setGeometry(232, 2, 216, 356);
  help_memo_ = new QPlainTextEdit(Qs(kInfoText), group_info_);
  help_memo_->setObjectName(QStringLiteral("Memo1"));
  help_memo_->setGeometry(8, 16, 202, 334);
  help_memo_->setReadOnly(true);
  help_memo_->setAccessibleName(QStringLiteral("Info"));

  // QComboBox emits activated for a choice by the user only, not for setCurrentIndex, so code that
  // moves the chooser has to call ShipChosen itself, as PageChanged does.
  connect(ship_chooser_, &QComboBox::activated, this,
          [this] { ChooseRecord([this] { ShipChosen(); }); });
  // Unlike activated, currentRowChanged also fires when code moves the row; ShowSlots blocks it
  // for that reason.
  connect(slot_list_, &QListWidget::currentRowChanged, this,
          [this] { Guard([this] { SlotClicked(); }); });
  connect(copy_button_, &QPushButton::clicked, this, [this] { Guard([this] { CopyGunSlot(); }); });
  connect(delete_button_, &QPushButton::clicked, this,
          [this] { Guard([this] { DeleteGunSlot(); }); });
  connect(save_button_, &QPushButton::clicked, this, [this] { Guard([this] { SaveGunSlots(); }); });
  EnterMovesFocusInside(this);
  // Saving and reloading through the tracked record run the same methods as the button and the
  // chooser, so both ways have the same effect.
  TrackRecord(
      {.chooser = ship_chooser_,
       .save_buttons = {save_button_},
       .save = [this] { SaveGunSlots(); },
       .reload = [this] { ShipChosen(); },
       .files = [this] { return ShipFiles(editor_.ship); },
       // The save stays enabled for every ship: the folder decides.
       .writes = [] { return std::vector<std::string>{std::string("Ships\\") + kWorkFileName}; }});
}

void AddGunsPage::FillLists(const ShipLists& lists) {
  // A refill keeps the chooser's entry where it is still listed.
  RefillKeepingChoice(ship_chooser_, lists.ships);
}

// Only puts the chooser on its first entry, or on none when the list is empty. No ship is loaded
// and no slots are read here.
void AddGunsPage::StartUpSelect() {
  const QSignalBlocker block(ship_chooser_);
  ship_chooser_->setCurrentIndex(ship_chooser_->count() > 0 ? 0 : -1);
}

void AddGunsPage::PageChanged() {
  QComboBox* ships = ShipChooser();
  {
    const QSignalBlocker block(ship_chooser_);
    // The two choosers are matched by position. A position past the end of this list, such as 10
    // with ten entries, gives -1, and ShipChosen then leaves the slot list empty.
    ship_chooser_->setCurrentIndex(
        ships->currentIndex() < ship_chooser_->count() ? ships->currentIndex() : -1);
  }
  ShipChosen();
}

QComboBox* AddGunsPage::ShipChooser() const { return editor_.ships->ship_chooser(); }

// Carries the choice over to the Ships page, has that page load the ship, then reads the slots
// from the record it filled. Both choosers must list the ships in the same order, because only the
// position is passed on.
void AddGunsPage::ShipChosen() {
  const Loading loading(*this);
  // Whatever happens below, the list shows no slots of another ship.
  editor_.gun_slots.count = 0;
  editor_.gun_slots.ship_file.clear();
  ShowSlots(-1);
  const int position = ship_chooser_->currentIndex();
  if (position < 0) return;
  QComboBox* ships = ShipChooser();
  {
    // The signals are held back while the position is set; the load comes from the one explicit
    // SelectShip call below.
    const QSignalBlocker block(ships);
    ships->setCurrentIndex(position);
  }
  editor_.ships->SelectShip();
  // This has to follow SelectShip: the file name and the GUNS offset are taken from editor_.ship.
  ReadGunSlots();
}

void AddGunsPage::ReadGunSlots() {
  const Loading loading(*this);
  GunSlots& table = editor_.gun_slots;
  // The table is emptied here as well because SaveGunSlots calls this method without going through
  // ShipChosen.
  table.count = 0;
  table.ship_file.clear();
  const ShipRecord& ship = editor_.ship;
  const std::string path = ShipFilePath(editor_.game(), ship.CurrentShipFile);
  // A ship that did not load (its file is missing) has nothing to list.
  if (editor_.ReducedEditing || ship.CurrentShipFile.empty() || !FileExists(path) ||
      !Present(ship.GunsOffset)) {
    ShowSlots(-1);
    return;
  }
  try {
    // The zkv:: prefix is needed: inside the class the plain name would find the member function,
    // not the one that fills the table.
    zkv::ReadGunSlots(path, ship.GunsOffset, table);
  } catch (...) {
    ShowSlots(-1);  // the slots read so far stay listed
    throw;
  }
  // Row 0 is asked for even if no slot was found; ShowSlots turns that into no selection.
  ShowSlots(0);
}

// Rebuilds the list from the table, so row i is entry i. Copy and delete depend on this, as they
// pass the current row on as the slot to work on.
void AddGunsPage::ShowSlots(int selected) {
  const GunSlots& table = editor_.gun_slots;
  // Without the block, clearing and reselecting would run SlotClicked and mark hardpoints that
  // nobody clicked.
  const QSignalBlocker block(slot_list_);
  slot_list_->clear();
  for (std::size_t i = 0; i < table.count; ++i) slot_list_->addItem(Qs(table.entries[i].name));
  // A row past the end selects nothing: with three slots, 2 is the last valid row and 3 becomes
  // -1.
  slot_list_->setCurrentRow(selected < slot_list_->count() ? selected : -1);
}

void AddGunsPage::SlotClicked() {
  QListWidgetItem* item = slot_list_->currentItem();
  // There is no current item when nothing is selected, and nothing to mark while the viewer is
  // closed.
  if (!item || !editor_.viewer->IsOpen()) return;
  editor_.viewer->MarkHardpoint(Ss(item->text()), true);
}

// An empty refusal means the change is allowed. Copy, delete and save ask again each time, since
// the answer depends on the ship and table of that moment.
bool AddGunsPage::MayChangeSlots() {
  const std::string refusal =
      GunSlotsRefusal(editor_.game(), editor_.ship, editor_.ReducedEditing, editor_.gun_slots);
  if (refusal.empty()) return true;
  dialogs().Message(refusal);
  return false;
}

// Changes the table in memory only; the ship file is not touched until SaveGunSlots. The list is
// rebuilt with nothing selected.
void AddGunsPage::CopyGunSlot() {
  if (!MayChangeSlots()) return;
  zkv::CopyGunSlot(editor_.gun_slots, slot_list_->currentRow());
  ShowSlots(-1);
}

void AddGunsPage::DeleteGunSlot() {
  // The list mirrors the table, so its row count stands for the number of slots. At least one has
  // to remain, and an empty list stops here too.
  if (slot_list_->count() <= 1) {
    dialogs().Message(kLastGunMessage);
    return;
  }
  if (!MayChangeSlots()) return;
  // The table function returns the row to select after the removal, which ShowSlots checks against
  // the shortened list.
  const int selected = zkv::DeleteGunSlot(editor_.gun_slots, slot_list_->currentRow());
  ShowSlots(selected);
}

void AddGunsPage::SaveGunSlots() {
  if (!MayChangeSlots()) return;
  // If this throws, the reload below is skipped and the edited table stays as it is.
  zkv::SaveGunSlots(editor_.game(), editor_.ship, editor_.ReducedEditing, editor_.gun_slots,
                    editor_.info());
  // The ship is loaded again with its new offsets, and so are its slots, so
  // that the list shows what the file now holds.
  editor_.ships->SelectShip();
  ReadGunSlots();
}

}  // namespace zkv
