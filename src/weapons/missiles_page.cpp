#include "weapons/missiles_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/badge_lists.h"
#include "app/number_edit.h"
#include "app/qt_text.h"
#include "weapons/field_input.h"
#include "weapons/missile_table.h"
#include "weapons/string_editor.h"
#include "weapons/weapon_defaults.h"
#include "weapons/weapon_page_util.h"

namespace zkv {

namespace {

constexpr int kEditWidth = 70;
constexpr int kDropDownWidth = 170;
constexpr const char* kSpawnMissileField = "Split up into missile";

QLineEdit* NewEdit(const char* name, int width, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setFixedWidth(width);
  return edit;
}

}  // namespace

MissilesPage::MissilesPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet3", parent) {
  SetHelpContext(this, 40000);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->setSpacing(6);

  combo_box5_ = new BadgeComboBox(editor_.align_source, "ComboBox5", this);
  combo_box5_->SetDropDownWidth(kDropDownWidth);
  combo_box5_->setMinimumWidth(220);
  auto* chooser = new QHBoxLayout;
  chooser->addWidget(MakeLabel(QStringLiteral("Select &a missile to edit:"), this, combo_box5_));
  chooser->addWidget(combo_box5_);
  chooser->addStretch(1);
  layout->addLayout(chooser);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(line);

  grid_ = new QGridLayout;
  grid_->setHorizontalSpacing(6);
  grid_->setVerticalSpacing(3);
  edit57_ = AddEdit("Edit57", QStringLiteral("Name:"), 0);
  button28_ = MakeStringEditorButton(editor_, "Button28", edit57_, this);
  // The button stands above the flags, so the labels keep their full width.
  grid_->addWidget(button28_, 0, 2, 1, 2, Qt::AlignLeft);
  edit42_ = AddEdit("Edit42", QStringLiteral("Lock Time (ms):"), 1);
  edit37_ = AddEdit("Edit37", QStringLiteral("Speed:"), 2);
  edit38_ = AddEdit("Edit38", QStringLiteral("Duration (ms):"), 3);
  edit39_ = AddEdit("Edit39", QStringLiteral("Range:"), 4);
  {
    // One label for two boxes: Y on the left, P on the right.
    const int half = (kEditWidth - 4) / 2;
    edit36_ = NewEdit("Edit36", half, this);
    edit35_ = NewEdit("Edit35", half, this);
    MakeNumberEdit(edit36_, dialogs());
    MakeNumberEdit(edit35_, dialogs());
    grid_->addWidget(MakeLabel(QStringLiteral("Y/P:"), this, edit36_), 5, 0);
    SetAccessibleFromCaption(edit36_, QStringLiteral("Y"));
    SetAccessibleFromCaption(edit35_, QStringLiteral("P"));
    auto* pair = new QHBoxLayout;
    pair->setSpacing(4);
    pair->addWidget(edit36_);
    pair->addWidget(edit35_);
    grid_->addLayout(pair, 5, 1);
  }
  edit40_ = AddEdit("Edit40", QStringLiteral("Acceleration:"), 6);
  edit41_ = AddEdit("Edit41", QStringLiteral("Damage:"), 7);
  edit46_ = AddEdit("Edit46", QStringLiteral("Spin rate:"), 8);
  edit43_ = AddEdit("Edit43", QStringLiteral("Refire delay (ms):"), 9);
  edit47_ = AddEdit("Edit47", QStringLiteral("Spoof probability:"), 10);
  grid_->setRowStretch(11, 1);
  grid_->setColumnMinimumWidth(2, 10);
  grid_->setColumnStretch(2, 1);

  auto* flags_box = new QGroupBox(QStringLiteral("Flags"), this);
  flags_box->setObjectName(QStringLiteral("GroupBoxFlags"));
  auto* flags_layout = new QVBoxLayout(flags_box);
  flags_layout->setContentsMargins(8, 4, 8, 4);
  flags_layout->setSpacing(0);
  for (std::size_t k = 0; k < flags_.size(); ++k) {
    flags_[k] = new QCheckBox(QString::fromLatin1(kMissileFlags[k].caption), flags_box);
    flags_[k]->setObjectName(QStringLiteral("Flag%1").arg(k + 1));
    flags_layout->addWidget(flags_[k]);
  }
  grid_->addWidget(flags_box, 1, 3, 11, 1, Qt::AlignTop);
  layout->addLayout(grid_);

  auto* split = new QHBoxLayout;
  split->setSpacing(10);
  check_box3_ = new QCheckBox(QStringLiteral("Split &up"), this);
  check_box3_->setObjectName(QStringLiteral("CheckBox3"));
  split->addWidget(check_box3_, 0, Qt::AlignTop);
  group_box9_ = new QGroupBox(this);
  group_box9_->setObjectName(QStringLiteral("GroupBox9"));
  auto* spawn = new QGridLayout(group_box9_);
  spawn->setContentsMargins(8, 4, 8, 4);
  spawn->setHorizontalSpacing(6);
  spawn->setVerticalSpacing(3);
  edit48_ = NewEdit("Edit48", kEditWidth, group_box9_);
  edit49_ = NewEdit("Edit49", kEditWidth, group_box9_);
  MakeNumberEdit(edit48_, dialogs());
  MakeNumberEdit(edit49_, dialogs());
  combo_box7_ = new BadgeComboBox(editor_.align_source, "ComboBox7", group_box9_);
  combo_box7_->setMinimumWidth(150);
  spawn->addWidget(MakeLabel(QStringLiteral("every"), group_box9_, edit48_), 0, 0);
  spawn->addWidget(edit48_, 0, 1, 1, 1, Qt::AlignLeft);
  spawn->addWidget(new QLabel(QStringLiteral("ms"), group_box9_), 0, 2);
  spawn->addWidget(MakeLabel(QStringLiteral("into"), group_box9_, edit49_), 1, 0);
  spawn->addWidget(edit49_, 1, 1, 1, 1, Qt::AlignLeft);
  spawn->addWidget(combo_box7_, 1, 2, 1, 2);
  spawn->setColumnStretch(3, 1);
  SetAccessibleFromCaption(edit48_, QStringLiteral("Split up every (ms)"));
  SetAccessibleFromCaption(edit49_, QStringLiteral("Split up into"));
  SetAccessibleFromCaption(combo_box7_, QString::fromLatin1(kSpawnMissileField));
  QSizePolicy keep = group_box9_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);  // the page does not jump when it shows
  group_box9_->setSizePolicy(keep);
  group_box9_->setVisible(false);
  split->addWidget(group_box9_, 1);
  layout->addLayout(split);
  layout->addStretch(1);

  button8_ = new QPushButton(QStringLiteral("Save Modifications"), this);
  button8_->setObjectName(QStringLiteral("Button8"));
  button34_ = new QPushButton(QStringLiteral("SetDefaults"), this);
  button34_->setObjectName(QStringLiteral("Button34"));
  button34_->setVisible(false);
  button33_ = new QPushButton(QStringLiteral("Restore Defaults"), this);
  button33_->setObjectName(QStringLiteral("Button33"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(button8_);
  buttons->addStretch(1);
  buttons->addWidget(button34_);
  buttons->addWidget(button33_);
  layout->addLayout(buttons);

  EnterMovesFocusInside(this);

  connect(combo_box5_, &QComboBox::currentIndexChanged, this, [this](int index) {
    ChooseRecord([this, index] {
      if (!combo_box5_->currentText().isEmpty()) LoadMissile(index);
    });
  });
  connect(check_box3_, &QCheckBox::toggled, group_box9_, &QWidget::setVisible);
  connect(button8_, &QPushButton::clicked, this, [this] { Guard([this] { SaveMissile(); }); });
  connect(button34_, &QPushButton::clicked, this,
          [this] { Guard([this] { SetMissileDefaults(); }); });
  connect(button33_, &QPushButton::clicked, this,
          [this] { Guard([this] { RestoreMissileDefaults(); }); });
  // "Split up" only shows the group; nothing of it is stored.
  RecordTracking tracking;
  tracking.chooser = combo_box5_;
  tracking.save_buttons = {button8_};
  tracking.save = [this] { SaveMissile(); };
  tracking.reload = [this] { StartUpLoad(); };
  tracking.untracked = {check_box3_};
  TrackRecord(std::move(tracking));
}

QLineEdit* MissilesPage::AddEdit(const char* name, const QString& caption, int row) {
  QLineEdit* edit = NewEdit(name, kEditWidth, this);
  MakeNumberEdit(edit, dialogs());
  grid_->addWidget(MakeLabel(caption, this, edit), row, 0);
  grid_->addWidget(edit, row, 1);
  return edit;
}

void MissilesPage::FillLists(const ShipLists& lists) {
  RefillChooser(combo_box5_, lists.missiles);
  RefillChooser(combo_box7_, lists.missiles);
}

void MissilesPage::StartUpSelect() {
  if (combo_box5_->count() > 0) {
    const QSignalBlocker blocker(combo_box5_);
    combo_box5_->setCurrentIndex(0);
  }
  ShowStringEditorButton(button28_, editor_.game());
  button34_->setVisible(editor_.info().ReadBool("Info", "ShowSetDefaults", false));
}

void MissilesPage::StartUpLoad() {
  // An empty missile list has nothing to show (and no name to record defaults under).
  if (combo_box5_->currentIndex() >= 0) LoadMissile(combo_box5_->currentIndex());
}

void MissilesPage::LoadMissile(int number) {
  const Loading loading(*this);
  CheckWeaponNumber(number);
  TableRecord record;
  try {
    record = FindWeaponRecord(editor_.game(), kMissileTable, number);
  } catch (const WeaponTableError&) {
    ClearFields();  // nothing of another missile may stand for this one
    throw;
  }
  ShowMissile(ReadMissileRecord(record));
  if (!MissileDefaultsRecorded(editor_.session->missile_defaults, SelectedName(combo_box5_))) {
    SetMissileDefaults();
  }
}

void MissilesPage::SaveMissile() {
  const int number = combo_box5_->currentIndex();
  if (number < 0) return;
  const TableRecord record = FindWeaponRecord(editor_.game(), kMissileTable, number);
  WriteMissileRecord(record, MissileFromPage());
  LoadMissile(number);
}

void MissilesPage::SetMissileDefaults() {
  const std::string missile = SelectedName(combo_box5_);
  if (missile.empty()) return;
  RecordMissileDefaults(editor_.session->missile_defaults, missile, DefaultsFromPage());
}

void MissilesPage::RestoreMissileDefaults() {
  const MissileDefaults v =
      RecordedMissileDefaults(editor_.session->missile_defaults, SelectedName(combo_box5_));
  edit42_->setText(Qs(v.lock_time));
  edit37_->setText(Qs(v.speed));
  edit38_->setText(Qs(v.duration));
  edit39_->setText(Qs(v.range));
  edit36_->setText(Qs(v.y));
  edit35_->setText(Qs(v.p));
  edit46_->setText(Qs(v.spin_rate));
  edit40_->setText(Qs(v.acceleration));
  edit43_->setText(Qs(v.delay));
  edit41_->setText(Qs(v.damage));
  edit47_->setText(Qs(v.spoof));
  edit57_->setText(Qs(v.name));
  check_box3_->setChecked(v.spawn);
  edit48_->setText(Qs(v.spawn_delay));
  edit49_->setText(Qs(v.spawn_count));
  SelectSpawnMissile(v.spawn_missile);
  ShowMissileFlags(v.flags);
}

void MissilesPage::ShowMissileFlags(std::int64_t flags) {
  const MissileFlagBoxes boxes = FlagBoxesOf(flags);
  for (std::size_t k = 0; k < flags_.size(); ++k) flags_[k]->setChecked(boxes[k]);
}

std::uint16_t MissilesPage::MissileFlagsFromPage() const {
  MissileFlagBoxes boxes{};
  for (std::size_t k = 0; k < flags_.size(); ++k) boxes[k] = flags_[k]->isChecked();
  return FlagsOfBoxes(boxes);
}

void MissilesPage::SelectSpawnMissile(std::int64_t position) {
  // A number without a list entry leaves the chooser without a selection.
  combo_box7_->setCurrentIndex(
      position >= 0 && position < combo_box7_->count() ? static_cast<int>(position) : -1);
}

void MissilesPage::ShowMissile(const MissileRecord& m) {
  const auto show = [](QLineEdit* edit, std::int64_t value) {
    edit->setText(QString::number(value));
  };
  show(edit42_, m.lock_time);
  show(edit37_, m.speed);
  show(edit38_, m.duration);
  show(edit39_, m.range);
  show(edit36_, m.y);
  show(edit35_, m.p);
  show(edit40_, m.acceleration);
  show(edit41_, m.damage);
  show(edit46_, m.spin_rate);
  show(edit43_, m.delay);
  show(edit47_, m.spoof);
  show(edit49_, m.spawn_count);
  check_box3_->setChecked(m.spawn_count != 0);
  show(edit48_, m.spawn_delay);
  SelectSpawnMissile(m.spawn_missile.value_or(0));
  show(edit57_, m.name);
  ShowMissileFlags(m.flags);
}

MissileRecord MissilesPage::MissileFromPage() const {
  MissileRecord m;
  m.lock_time = ParseEdit(edit42_);
  m.speed = ParseEdit(edit37_);
  m.duration = ParseEdit(edit38_);
  m.range = ParseEdit(edit39_);
  m.y = ParseEdit(edit36_);
  m.p = ParseEdit(edit35_);
  m.acceleration = ParseEdit(edit40_);
  m.damage = ParseEdit(edit41_);
  m.spin_rate = ParseEdit(edit46_);
  m.delay = ParseEdit(edit43_);
  m.spoof = ParseEdit(edit47_);
  m.spawn_count = ParseByteEdit(edit49_);
  m.spawn_delay = ParseEdit(edit48_);
  // With entries but none chosen (the stored number has no entry), the stored
  // number stays; an empty chooser cannot name any missile.
  const int spawn = combo_box7_->currentIndex();
  if (combo_box7_->count() == 0 || spawn >= 0) {
    m.spawn_missile = CheckBytePosition(kSpawnMissileField, spawn);
  }
  m.name = ParseEdit(edit57_);
  m.flags = MissileFlagsFromPage();
  return m;
}

MissileDefaults MissilesPage::DefaultsFromPage() const {
  MissileDefaults v;
  v.lock_time = Ss(edit42_->text());
  v.speed = Ss(edit37_->text());
  v.duration = Ss(edit38_->text());
  v.range = Ss(edit39_->text());
  v.y = Ss(edit36_->text());
  v.p = Ss(edit35_->text());
  v.spin_rate = Ss(edit46_->text());
  v.acceleration = Ss(edit40_->text());
  v.delay = Ss(edit43_->text());
  v.damage = Ss(edit41_->text());
  v.spoof = Ss(edit47_->text());
  v.name = Ss(edit57_->text());
  v.spawn = check_box3_->isChecked();
  v.spawn_delay = Ss(edit48_->text());
  v.spawn_count = Ss(edit49_->text());
  v.spawn_missile = combo_box7_->currentIndex();
  v.flags = MissileFlagsFromPage();
  return v;
}

void MissilesPage::ClearFields() {
  for (QLineEdit* edit : {edit57_, edit42_, edit37_, edit38_, edit39_, edit36_, edit35_, edit40_,
                          edit41_, edit46_, edit43_, edit47_, edit48_, edit49_}) {
    edit->clear();
  }
  ShowMissileFlags(0);
  check_box3_->setChecked(false);
  combo_box7_->setCurrentIndex(-1);
}

}  // namespace zkv
