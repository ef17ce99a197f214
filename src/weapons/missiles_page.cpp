/*
 * Lays out the controls for one missile record and moves values between them, the missile table
 * and the recorded defaults. The numbers, the flags and the split-up settings are built in three
 * separate blocks, but all are bound to fields_ under their row in kMissileFields, so showing and
 * reading treat them alike. A save starts from the stored record, lays the page's values over it,
 * writes the result and loads it again. The defaults pass only between the page and the session,
 * with the flags packed into a single number on the way.
 */
#include "weapons/missiles_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/badge_lists.h"
#include "app/number_edit.h"
#include "qt/qt_text.h"
#include "session/read_only.h"
#include "weapons/missile_table.h"
#include "weapons/string_editor.h"
#include "weapons/weapon_defaults.h"
#include "weapons/weapon_page_util.h"

namespace zkv {

namespace {

// A field shows five digits whole, also each of the pair on the "Y/P:" line.
constexpr int kPairWidth = 44;
// Two pair fields plus the 4 pixel gap between them: 2 * 44 + 4 = 92, so the Y/P line ends flush
// with the fields above and below. The gap must match the spacing of yp_pair_.
constexpr int kEditWidth = 2 * kPairWidth + 4;

QLineEdit* NewEdit(int width, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setFixedWidth(width);
  return edit;
}

}  // namespace

MissilesPage::MissilesPage(Editor& editor, QWidget* parent)
    : WeaponPage(editor, "TabSheet3", parent), fields_(kMissileFields) {
  SetHelpContext(this, 40000);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->setSpacing(6);

  AddChooserRow(layout, "ComboBox5", QStringLiteral("Select &a missile to edit:"),
                QStringLiteral("Missile fields"));

  grid_ = new QGridLayout;
  grid_->setHorizontalSpacing(6);
  grid_->setVerticalSpacing(3);
  // The numbers, one line each; Y and P share the line "Y/P:", Y on the left.
  int grid_row = 0;
  for (int row = missile::kNameNumber; row <= missile::kSpoof; ++row) {
    const FieldRow& field = kMissileFields[static_cast<std::size_t>(row)];
    const bool pair = row == missile::kY || row == missile::kP;
    QLineEdit* edit = NewEdit(pair ? kPairWidth : kEditWidth, this);
    MakeNumberEdit(edit, dialogs());
    fields_.Bind(static_cast<std::size_t>(row), edit);
    // Y comes directly before P in the row order, so the shared layout exists by the time P is
    // added. The grid line advances only after P.
    if (row == missile::kY) {
      grid_->addWidget(MakeLabel(QStringLiteral("Y/P:"), this, edit), grid_row, 0);
      yp_pair_ = new QHBoxLayout;
      yp_pair_->setSpacing(4);
      grid_->addLayout(yp_pair_, grid_row, 1);
    }
    if (pair) {
      // The visible label "Y/P:" is attached to the Y field alone, so each field of the pair gets
      // a spoken name of its own.
      edit->setAccessibleName(row == missile::kY ? QStringLiteral("Yaw") : QStringLiteral("Pitch"));
      yp_pair_->addWidget(edit);
      if (row == missile::kP) ++grid_row;
      continue;
    }
    grid_->addWidget(MakeLabel(QString::fromLatin1(field.label) + QLatin1Char(':'), this, edit),
                     grid_row, 0);
    grid_->addWidget(edit, grid_row, 1);
    if (row == missile::kNameNumber) {
      stredit_button_ = MakeStringEditorButton(editor_, "Button28", edit, this);
      // The button stands above the flags, so the labels keep their full width.
      grid_->addWidget(stredit_button_, grid_row, 2, 1, 2, Qt::AlignLeft);
    }
    ++grid_row;
  }
  grid_->setRowStretch(11, 1);
  grid_->setColumnMinimumWidth(2, 10);
  grid_->setColumnStretch(2, 1);

  auto* flags_box = new QGroupBox(QStringLiteral("Flags"), this);
  flags_box->setObjectName(QStringLiteral("GroupBoxFlags"));
  auto* flags_layout = new QVBoxLayout(flags_box);
  flags_layout->setContentsMargins(8, 4, 8, 4);
  flags_layout->setSpacing(0);
  // The flag rows are consecutive, which ShowMissileFlags() and MissileFlagsFromPage() rely on
  // when they address box k as kFlag1 + k.
  for (int row = missile::kFlag1; row <= missile::kFlag12; ++row) {
    auto* box = new QCheckBox(
        QString::fromLatin1(kMissileFields[static_cast<std::size_t>(row)].label), flags_box);
    fields_.Bind(static_cast<std::size_t>(row), box);
    flags_layout->addWidget(box);
  }
  grid_->addWidget(flags_box, 1, 3, 11, 1, Qt::AlignTop);
  layout->addLayout(grid_);

  auto* split = new QHBoxLayout;
  split->setSpacing(10);
  split_box_ = new QCheckBox(QStringLiteral("Split &up"), this);
  split_box_->setObjectName(QStringLiteral("CheckBox3"));
  split->addWidget(split_box_, 0, Qt::AlignTop);
  split_group_ = new QGroupBox(this);
  split_group_->setObjectName(QStringLiteral("GroupBox9"));
  split_group_->setAccessibleName(QStringLiteral("Split-up"));
  auto* spawn = new QGridLayout(split_group_);
  spawn->setContentsMargins(8, 4, 8, 4);
  spawn->setHorizontalSpacing(6);
  spawn->setVerticalSpacing(3);
  QLineEdit* every = NewEdit(kEditWidth, split_group_);
  QLineEdit* into = NewEdit(kEditWidth, split_group_);
  MakeNumberEdit(every, dialogs());
  MakeNumberEdit(into, dialogs());
  split_missile_chooser_ = new BadgeComboBox(editor_.align_source, "ComboBox7", split_group_);
  split_missile_chooser_->setMinimumWidth(150);
  spawn->addWidget(MakeLabel(QStringLiteral("every"), split_group_, every), 0, 0);
  spawn->addWidget(every, 0, 1, 1, 1, Qt::AlignLeft);
  spawn->addWidget(new QLabel(QStringLiteral("ms"), split_group_), 0, 2);
  spawn->addWidget(MakeLabel(QStringLiteral("into"), split_group_, into), 1, 0);
  spawn->addWidget(into, 1, 1, 1, 1, Qt::AlignLeft);
  spawn->addWidget(split_missile_chooser_, 1, 2, 1, 2);
  spawn->setColumnStretch(3, 1);
  // The labels of the group read as a sentence; the fields are named by their rows.
  fields_.Bind(missile::kSpawnDelay, every);
  fields_.Bind(missile::kSpawnCount, into);
  fields_.Bind(missile::kSpawnMissile, split_missile_chooser_);
  AddUnseenLabel(split_missile_chooser_,
                 QString::fromLatin1(kMissileFields[missile::kSpawnMissile].label));
  QSizePolicy keep = split_group_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);  // the page does not jump when it shows
  split_group_->setSizePolicy(keep);
  // The box starts unchecked and toggled fires only on a change, so the matching hidden state has
  // to be set by hand.
  split_group_->setVisible(false);
  split->addWidget(split_group_, 1);
  layout->addLayout(split);
  layout->addStretch(1);

  AddButtonRow(layout, "Button8", "Button34", "Button33");
  // The signal also fires when code changes the box, so loading or restoring a missile shows or
  // hides the group as well.
  connect(split_box_, &QCheckBox::toggled, split_group_, &QWidget::setVisible);
  // "Split up" only shows the group; nothing of it is stored.
  ConnectFrame({.load = [this](int number) { LoadMissile(number); },
                .save = [this] { SaveMissile(); },
                .set_defaults = [this] { SetMissileDefaults(); },
                .restore_defaults = [this] { RestoreMissileDefaults(); },
                .table_file = kMissileTable.file,
                .defaults_file = "Game\\missile.def"},
               {split_box_});
}

void MissilesPage::FillLists(const ShipLists& lists) {
  RefillChooser(chooser_, lists.missiles);
  // Both choosers get the same list in the same order, so a position means the same missile number
  // in either.
  RefillChooser(split_missile_chooser_, lists.missiles);
}

void MissilesPage::LoadMissile(int number) {
  const Loading loading(*this);
  MissileValues values;
  try {
    values = ReadMissileValues(editor_.game(), number);
  } catch (...) {
    // Nothing of another missile may stand for this one, and nothing be saved into it.
    fields_.Clear();
    // Unchecking also hides the split-up group through the toggled connection.
    split_box_->setChecked(false);
    save_button_->setEnabled(false);
    throw;
  }
  fields_.Show(values);
  // The box is derived from the count: 0 leaves it unchecked, 3 checks it. Unchecking it by hand
  // leaves the count in its field, so a missile stops splitting only when the count itself is
  // saved as 0.
  split_box_->setChecked(values[missile::kSpawnCount] != 0);
  save_button_->setEnabled(true);
  // The controls must already show this missile, split box included, because SetMissileDefaults()
  // records what is on the page.
  if (MayKeep(*editor_.session, editor_.session->missile_defaults.FileName()) &&
      !MissileDefaultsRecorded(editor_.session->missile_defaults, SelectedName(chooser_))) {
    SetMissileDefaults();
  }
}

void MissilesPage::SaveMissile() {
  const int number = chooser_->currentIndex();
  // No selection gives -1, and Save stays disabled after a failed load, when the fields hold
  // nothing worth writing.
  if (number < 0 || !save_button_->isEnabled()) return;
  // A split-up missile without a list entry is not chosen in ComboBox7; the
  // stored number then stays, so the stored values come first.
  MissileValues values = ReadMissileValues(editor_.game(), number);
  // A field that does not parse throws here, before the table is touched.
  fields_.Read(values);
  SaveMissileValues(editor_.game(), number, values);
  LoadMissile(number);
}

void MissilesPage::SetMissileDefaults() {
  const std::string missile = SelectedName(chooser_);
  // Defaults are filed under the missile's name, so nothing is recorded while none is selected.
  if (missile.empty()) return;
  RecordMissileDefaults(editor_.session->missile_defaults, missile, DefaultsFromPage());
}

void MissilesPage::RestoreMissileDefaults() {
  const MissileDefaults v =
      RecordedMissileDefaults(editor_.session->missile_defaults, SelectedName(chooser_));
  for (const auto& [text, row] : kMissileDefaultTexts) fields_.Edit(row)->setText(Qs(v.*text));
  // This restores the recorded state of the box itself; unlike in LoadMissile(), it is not worked
  // out from the count.
  split_box_->setChecked(v.spawn);
  // The recorded position may be -1, or may lie beyond a list that is shorter now. With ten
  // missiles, 0 to 9 are selected and 10 clears the selection.
  split_missile_chooser_->setCurrentIndex(
      v.spawn_missile >= 0 && v.spawn_missile < split_missile_chooser_->count() ? v.spawn_missile
                                                                                : -1);
  ShowMissileFlags(v.flags);
}

// Sets every box, so flags left from another missile are cleared too. By the masks in
// kMissileFields, 0x810 checks Flag1 (0x800) and Flag8 (0x010) and unchecks the other ten.
void MissilesPage::ShowMissileFlags(std::int64_t flags) {
  const MissileFlagBoxes boxes = FlagBoxesOf(flags);
  for (int k = 0; k < missile::kFlagCount; ++k) {
    fields_.Check(static_cast<std::size_t>(missile::kFlag1 + k))
        ->setChecked(boxes[static_cast<std::size_t>(k)]);
  }
}

// The reverse of ShowMissileFlags(): Flag9 (0x008) and Flag12 (0x001) alone give 9. Bits 12 to 15
// have no box, so a value such as 0x1001 comes back as 0x0001.
std::uint16_t MissilesPage::MissileFlagsFromPage() const {
  MissileFlagBoxes boxes{};
  for (int k = 0; k < missile::kFlagCount; ++k) {
    boxes[static_cast<std::size_t>(k)] =
        fields_.Check(static_cast<std::size_t>(missile::kFlag1 + k))->isChecked();
  }
  return FlagsOfBoxes(boxes);
}

MissileDefaults MissilesPage::DefaultsFromPage() const {
  MissileDefaults v;
  for (const auto& [text, row] : kMissileDefaultTexts) v.*text = Ss(fields_.Text(row));
  v.spawn = split_box_->isChecked();
  // This is a list position, -1 when no missile is chosen; RestoreMissileDefaults() accepts that
  // value.
  v.spawn_missile = split_missile_chooser_->currentIndex();
  v.flags = MissileFlagsFromPage();
  return v;
}

}  // namespace zkv
