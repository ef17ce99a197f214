#include "weapons/guns_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/badge_lists.h"
#include "app/number_edit.h"
#include "app/qt_text.h"
#include "gamefile/settings_keys.h"
#include "weapons/gun_table.h"
#include "weapons/string_editor.h"
#include "weapons/weapon_defaults.h"
#include "weapons/weapon_page_util.h"

namespace zkv {

namespace {

constexpr int kEditWidth = 90;
constexpr int kDropDownWidth = 170;

}  // namespace

GunsPage::GunsPage(Editor& editor, QWidget* parent)
    : Page(editor, "TabSheet2", parent), fields_(kGunFields) {
  SetHelpContext(this, 30000);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(8);

  chooser_ = new BadgeComboBox(editor_.align_source, "ComboBox4", this);
  chooser_->SetDropDownWidth(kDropDownWidth);
  chooser_->setMinimumWidth(220);
  auto* chooser = new QHBoxLayout;
  chooser->addWidget(MakeLabel(QStringLiteral("Select &a gun to edit:"), this, chooser_));
  chooser->addWidget(chooser_);
  chooser->addStretch(1);
  layout->addLayout(chooser);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setAccessibleName(QStringLiteral("Gun fields"));
  layout->addWidget(line);

  grid_ = new QGridLayout;
  grid_->setHorizontalSpacing(8);
  grid_->setVerticalSpacing(5);
  grid_->setColumnMinimumWidth(0, 120);
  // One line per field, in the order of the field table.
  for (int row = 0; row < gun::kCount; ++row) {
    const FieldRow& field = kGunFields[static_cast<std::size_t>(row)];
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

  save_button_ = new QPushButton(QStringLiteral("Save Modifications"), this);
  save_button_->setObjectName(QStringLiteral("Button7"));
  save_button_->setEnabled(false);  // until a gun loads
  set_defaults_button_ = new QPushButton(QStringLiteral("SetDefaults"), this);
  set_defaults_button_->setObjectName(QStringLiteral("Button32"));
  set_defaults_button_->setVisible(false);
  restore_defaults_button_ = new QPushButton(QStringLiteral("Restore Defaults"), this);
  restore_defaults_button_->setObjectName(QStringLiteral("Button30"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_button_);
  buttons->addStretch(1);
  buttons->addWidget(set_defaults_button_);
  buttons->addWidget(restore_defaults_button_);
  layout->addLayout(buttons);

  EnterMovesFocusInside(this);

  connect(chooser_, &QComboBox::currentIndexChanged, this, [this](int index) {
    ChooseRecord([this, index] {
      if (!chooser_->currentText().isEmpty()) LoadGun(index);
    });
  });
  connect(save_button_, &QPushButton::clicked, this, [this] { Guard([this] { SaveGun(); }); });
  connect(set_defaults_button_, &QPushButton::clicked, this,
          [this] { Guard([this] { SetGunDefaults(); }); });
  connect(restore_defaults_button_, &QPushButton::clicked, this,
          [this] { Guard([this] { RestoreGunDefaults(); }); });
  RecordTracking tracking;
  tracking.chooser = chooser_;
  tracking.save_buttons = {save_button_};
  tracking.save = [this] { SaveGun(); };
  tracking.reload = [this] { StartUpLoad(); };
  TrackRecord(std::move(tracking));
}

void GunsPage::FillLists(const ShipLists& lists) { RefillChooser(chooser_, lists.guns); }

void GunsPage::StartUpSelect() {
  if (chooser_->count() > 0) {
    const QSignalBlocker blocker(chooser_);
    chooser_->setCurrentIndex(0);
  }
  ShowStringEditorButton(stredit_button_, editor_.game());
  set_defaults_button_->setVisible(
      editor_.info().ReadBool(settings::kInfo, settings::kShowSetDefaults, false));
}

void GunsPage::StartUpLoad() {
  // An empty gun list has nothing to show (and no name to record defaults under).
  if (chooser_->currentIndex() >= 0) LoadGun(chooser_->currentIndex());
}

void GunsPage::LoadGun(int number) {
  const Loading loading(*this);
  GunValues values;
  try {
    values = ReadGunValues(editor_.game(), number);
  } catch (...) {
    // Nothing of another gun may stand for this one, and nothing be saved into it.
    fields_.Clear();
    save_button_->setEnabled(false);
    throw;
  }
  fields_.Show(values);
  save_button_->setEnabled(true);
  if (!GunDefaultsRecorded(editor_.session->gun_defaults, SelectedName(chooser_))) {
    SetGunDefaults();
  }
}

void GunsPage::SaveGun() {
  const int number = chooser_->currentIndex();
  if (number < 0 || !save_button_->isEnabled()) return;
  GunValues values{};
  fields_.Read(values);
  SaveGunValues(editor_.game(), number, values);
  LoadGun(number);
}

void GunsPage::SetGunDefaults() {
  const std::string gun = SelectedName(chooser_);
  if (gun.empty()) return;
  RecordGunDefaults(editor_.session->gun_defaults, gun, DefaultsFromPage());
}

void GunsPage::RestoreGunDefaults() {
  const auto values = RecordedGunDefaults(editor_.session->gun_defaults, SelectedName(chooser_));
  if (!values) {
    dialogs().Message(kNoDefaultsMessage);
    return;
  }
  for (const auto& [text, row] : kGunDefaultTexts) fields_.Edit(row)->setText(Qs(*values.*text));
  fields_.Check(gun::kNeedsAmmo)->setChecked(values->needs_ammo);
}

GunDefaults GunsPage::DefaultsFromPage() const {
  GunDefaults values;
  for (const auto& [text, row] : kGunDefaultTexts) values.*text = Ss(fields_.Text(row));
  values.needs_ammo = fields_.Check(gun::kNeedsAmmo)->isChecked();
  return values;
}

}  // namespace zkv
