/*
 * Builds the gun page from the rows of kGunFields and moves values between its controls, the gun
 * table and the recorded defaults. Each control is bound under its row's index, so loading, saving
 * and the defaults code all reach a field by that index. A save goes from the controls through
 * GunValues into the table and ends in a fresh load. Defaults travel only between the controls and
 * the session, so restoring them changes nothing in the table until a save.
 */
#include "weapons/guns_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/badge_lists.h"
#include "app/number_edit.h"
#include "qt/qt_text.h"
#include "session/read_only.h"
#include "weapons/gun_table.h"
#include "weapons/string_editor.h"
#include "weapons/weapon_defaults.h"
#include "weapons/weapon_page_util.h"

namespace zkv {

namespace {

constexpr int kEditWidth = 90;

}  // namespace

GunsPage::GunsPage(Editor& editor, QWidget* parent)
    : WeaponPage(editor, "TabSheet2", parent), fields_(kGunFields) {
  SetHelpContext(this, 30000);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(8);

  AddChooserRow(layout, "ComboBox4", QStringLiteral("Select &a gun to edit:"),
                QStringLiteral("Gun fields"));

  grid_ = new QGridLayout;
  grid_->setHorizontalSpacing(8);
  grid_->setVerticalSpacing(5);
  grid_->setColumnMinimumWidth(0, 120);
  // One line per field, in the order of the field table.
  for (int row = 0; row < gun::kCount; ++row) {
    const FieldRow& field = kGunFields[static_cast<std::size_t>(row)];
    // A check box carries its own caption, so it starts in column 1 and leaves the label column
    // empty.
    if (field.type == FieldType::kBool) {
      auto* box = new QCheckBox(QString::fromLatin1(field.label), this);
      fields_.Bind(static_cast<std::size_t>(row), box);
      grid_->addWidget(box, row, 1, 1, 2);
      continue;
    }
    auto* edit = new QLineEdit(this);
    edit->setFixedWidth(kEditWidth);
    MakeNumberEdit(edit, dialogs());
    fields_.Bind(static_cast<std::size_t>(row), edit);
    grid_->addWidget(MakeLabel(QString::fromLatin1(field.label) + QLatin1Char(':'), this, edit),
                     row, 0);
    grid_->addWidget(edit, row, 1);
    if (row == gun::kNameNumber) {
      stredit_button_ = MakeStringEditorButton(editor_, "Button27", edit, this);
      grid_->addWidget(stredit_button_, row, 2, Qt::AlignLeft);
    }
  }
  grid_->setColumnStretch(3, 1);
  layout->addLayout(grid_);
  layout->addStretch(1);

  AddButtonRow(layout, "Button7", "Button32", "Button30");
  ConnectFrame({.load = [this](int number) { LoadGun(number); },
                .save = [this] { SaveGun(); },
                .set_defaults = [this] { SetGunDefaults(); },
                .restore_defaults = [this] { RestoreGunDefaults(); },
                .table_file = kGunTable.file,
                .defaults_file = "Game\\bullet.def"});
}

void GunsPage::FillLists(const ShipLists& lists) { RefillChooser(chooser_, lists.guns); }

void GunsPage::LoadGun(int number) {
  const Loading loading(*this);
  GunValues values;
  try {
    values = ReadGunValues(editor_.game(), number);
  } catch (...) {
    // Nothing of another gun may stand for this one, and nothing be saved into it.
    fields_.Clear();
    save_button_->setEnabled(false);
    // Rethrowing also skips the defaults step below, so the emptied fields are not recorded as
    // this gun's defaults.
    throw;
  }
  fields_.Show(values);
  save_button_->setEnabled(true);
  // This has to follow Show(): SetGunDefaults() takes its texts from the controls, not from
  // `values`.
  if (MayKeep(*editor_.session, editor_.session->gun_defaults.FileName()) &&
      !GunDefaultsRecorded(editor_.session->gun_defaults, SelectedName(chooser_))) {
    SetGunDefaults();
  }
}

void GunsPage::SaveGun() {
  const int number = chooser_->currentIndex();
  // The index is -1 when no gun is selected; a disabled Save button means the last load failed and
  // the fields are empty.
  if (number < 0 || !save_button_->isEnabled()) return;
  GunValues values{};
  fields_.Read(values);
  SaveGunValues(editor_.game(), number, values);
  // The reload shows what the file now holds: 250 ms is stored as 0.25 seconds and comes back as
  // 250.
  LoadGun(number);
}

void GunsPage::SetGunDefaults() {
  const std::string gun = SelectedName(chooser_);
  // Defaults are filed under the gun's name, so without a selected name there is nothing to file
  // them under.
  if (gun.empty()) return;
  RecordGunDefaults(editor_.session->gun_defaults, gun, DefaultsFromPage());
}

void GunsPage::RestoreGunDefaults() {
  const auto values = RecordedGunDefaults(editor_.session->gun_defaults, SelectedName(chooser_));
  if (!values) {
    dialogs().Message(kNoDefaultsMessage);
    return;
  }
  // The same pairs of member and row serve DefaultsFromPage(), which keeps both directions in
  // step; the check box has no text and is handled separately.
  for (const auto& [text, row] : kGunDefaultTexts) fields_.Edit(row)->setText(Qs(*values.*text));
  fields_.Check(gun::kNeedsAmmo)->setChecked(values->needs_ammo);
}

GunDefaults GunsPage::DefaultsFromPage() const {
  GunDefaults values;
  // The texts are taken as they stand in the fields, without the number parsing a save performs.
  for (const auto& [text, row] : kGunDefaultTexts) values.*text = Ss(fields_.Text(row));
  values.needs_ammo = fields_.Check(gun::kNeedsAmmo)->isChecked();
  return values;
}

}  // namespace zkv
