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
#include "weapons/gun_table.h"
#include "weapons/string_editor.h"
#include "weapons/weapon_defaults.h"
#include "weapons/weapon_page_util.h"

namespace zkv {

namespace {

constexpr int kEditWidth = 90;
constexpr int kDropDownWidth = 170;

}  // namespace

GunsPage::GunsPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet2", parent) {
  SetHelpContext(this, 30000);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(8);

  combo_box4_ = new BadgeComboBox(editor_.align_source, "ComboBox4", this);
  combo_box4_->SetDropDownWidth(kDropDownWidth);
  combo_box4_->setMinimumWidth(220);
  auto* chooser = new QHBoxLayout;
  chooser->addWidget(MakeLabel(QStringLiteral("Select &a gun to edit:"), this, combo_box4_));
  chooser->addWidget(combo_box4_);
  chooser->addStretch(1);
  layout->addLayout(chooser);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(line);

  grid_ = new QGridLayout;
  grid_->setHorizontalSpacing(8);
  grid_->setVerticalSpacing(5);
  grid_->setColumnMinimumWidth(0, 120);
  edit56_ = AddEdit("Edit56", QStringLiteral("Name:"), 0);
  button27_ = MakeStringEditorButton(editor_, "Button27", edit56_, this);
  grid_->addWidget(button27_, 0, 2, Qt::AlignLeft);
  edit30_ = AddEdit("Edit30", QStringLiteral("Speed:"), 1);
  edit31_ = AddEdit("Edit31", QStringLiteral("Range:"), 2);
  edit44_ = AddEdit("Edit44", QStringLiteral("Charging time (ms):"), 3);
  edit32_ = AddEdit("Edit32", QStringLiteral("Energy:"), 4);
  edit33_ = AddEdit("Edit33", QStringLiteral("Damage:"), 5);
  edit34_ = AddEdit("Edit34", QStringLiteral("Refire delay (ms):"), 6);
  needs_ammo_ = new QCheckBox(QStringLiteral("needs ammo"), this);
  needs_ammo_->setObjectName(QStringLiteral("CheckBoxNeedAmmo"));
  grid_->addWidget(needs_ammo_, 7, 1, 1, 2);
  grid_->setColumnStretch(3, 1);
  layout->addLayout(grid_);
  layout->addStretch(1);

  button7_ = new QPushButton(QStringLiteral("Save Modifications"), this);
  button7_->setObjectName(QStringLiteral("Button7"));
  button32_ = new QPushButton(QStringLiteral("SetDefaults"), this);
  button32_->setObjectName(QStringLiteral("Button32"));
  button32_->setVisible(false);
  button30_ = new QPushButton(QStringLiteral("Restore Defaults"), this);
  button30_->setObjectName(QStringLiteral("Button30"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(button7_);
  buttons->addStretch(1);
  buttons->addWidget(button32_);
  buttons->addWidget(button30_);
  layout->addLayout(buttons);

  EnterMovesFocusInside(this);

  connect(combo_box4_, &QComboBox::currentIndexChanged, this, [this](int index) {
    ChooseRecord([this, index] {
      if (!combo_box4_->currentText().isEmpty()) LoadGun(index);
    });
  });
  connect(button7_, &QPushButton::clicked, this, [this] { Guard([this] { SaveGun(); }); });
  connect(button32_, &QPushButton::clicked, this, [this] { Guard([this] { SetGunDefaults(); }); });
  connect(button30_, &QPushButton::clicked, this,
          [this] { Guard([this] { RestoreGunDefaults(); }); });
  RecordTracking tracking;
  tracking.chooser = combo_box4_;
  tracking.save_buttons = {button7_};
  tracking.save = [this] { SaveGun(); };
  tracking.reload = [this] { StartUpLoad(); };
  TrackRecord(std::move(tracking));
}

QLineEdit* GunsPage::AddEdit(const char* name, const QString& caption, int row) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setFixedWidth(kEditWidth);
  MakeNumberEdit(edit, dialogs());
  grid_->addWidget(MakeLabel(caption, this, edit), row, 0);
  grid_->addWidget(edit, row, 1);
  return edit;
}

void GunsPage::FillLists(const ShipLists& lists) { RefillChooser(combo_box4_, lists.guns); }

void GunsPage::StartUpSelect() {
  if (combo_box4_->count() > 0) {
    const QSignalBlocker blocker(combo_box4_);
    combo_box4_->setCurrentIndex(0);
  }
  ShowStringEditorButton(button27_, editor_.game());
  button32_->setVisible(editor_.info().ReadBool("Info", "ShowSetDefaults", false));
}

void GunsPage::StartUpLoad() {
  // An empty gun list has nothing to show (and no name to record defaults under).
  if (combo_box4_->currentIndex() >= 0) LoadGun(combo_box4_->currentIndex());
}

void GunsPage::LoadGun(int number) {
  const Loading loading(*this);
  CheckWeaponNumber(number);
  TableRecord record;
  try {
    record = FindWeaponRecord(editor_.game(), kGunTable, number);
  } catch (const WeaponTableError&) {
    ClearFields();  // nothing of another gun may stand for this one
    throw;
  }
  ShowGun(ReadGunRecord(record));
  if (!GunDefaultsRecorded(editor_.session->gun_defaults, SelectedName(combo_box4_))) {
    SetGunDefaults();
  }
}

void GunsPage::SaveGun() {
  const int number = combo_box4_->currentIndex();
  if (number < 0) return;
  const TableRecord record = FindWeaponRecord(editor_.game(), kGunTable, number);
  WriteGunRecord(record, GunFromPage());
  LoadGun(number);
}

void GunsPage::SetGunDefaults() {
  const std::string gun = SelectedName(combo_box4_);
  if (gun.empty()) return;
  RecordGunDefaults(editor_.session->gun_defaults, gun, DefaultsFromPage());
}

void GunsPage::RestoreGunDefaults() {
  const auto values = RecordedGunDefaults(editor_.session->gun_defaults, SelectedName(combo_box4_));
  if (!values) {
    dialogs().Message(kNoDefaultsMessage);
    return;
  }
  edit30_->setText(Qs(values->speed));
  edit31_->setText(Qs(values->range));
  edit34_->setText(Qs(values->delay));
  edit32_->setText(Qs(values->energy));
  edit33_->setText(Qs(values->damage));
  edit56_->setText(Qs(values->name));
  needs_ammo_->setChecked(values->needs_ammo);
}

void GunsPage::ShowGun(const GunRecord& gun) {
  const auto show = [](QLineEdit* edit, std::int64_t value) {
    edit->setText(QString::number(value));
  };
  show(edit30_, gun.speed);
  show(edit31_, gun.range);
  show(edit32_, gun.energy);
  show(edit33_, gun.damage);
  show(edit34_, gun.delay);
  show(edit44_, gun.charge_time);
  needs_ammo_->setChecked(gun.needs_ammo);
  show(edit56_, gun.name);
}

GunRecord GunsPage::GunFromPage() const {
  GunRecord gun;
  gun.speed = ParseEdit(edit30_);
  gun.range = ParseEdit(edit31_);
  gun.energy = ParseEdit(edit32_);
  gun.damage = ParseEdit(edit33_);
  gun.delay = ParseEdit(edit34_);
  gun.charge_time = ParseEdit(edit44_);
  gun.needs_ammo = needs_ammo_->isChecked();
  gun.name = ParseEdit(edit56_);
  return gun;
}

GunDefaults GunsPage::DefaultsFromPage() const {
  GunDefaults values;
  values.speed = Ss(edit30_->text());
  values.range = Ss(edit31_->text());
  values.delay = Ss(edit34_->text());
  values.energy = Ss(edit32_->text());
  values.damage = Ss(edit33_->text());
  values.name = Ss(edit56_->text());
  values.needs_ammo = needs_ammo_->isChecked();
  return values;
}

void GunsPage::ClearFields() {
  for (QLineEdit* edit : {edit56_, edit30_, edit31_, edit44_, edit32_, edit33_, edit34_}) {
    edit->clear();
  }
  needs_ammo_->setChecked(false);
}

}  // namespace zkv
