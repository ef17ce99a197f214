// The Ships page's controls: a dense, fixed layout in the 11-pixel window
// font, flight dynamics top left, armour and shields top right, the guns and
// missiles below them, then mass, decoys and the buttons.
#include "ships/ships_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/badge_lists.h"
#include "app/number_edit.h"
#include "gamefile/numbers.h"
#include "qt/qt_text.h"
#include "ships/ship_saver.h"
#include "ships/up_down.h"

namespace zkv {

namespace {

// Shared with the up-down beside a count edit, so that both have the same height.
constexpr int kEditHeight = 19;
// Width of the gun list, which leaves room at its right for the energy and recharge column: 6 +
// 142 + 4 puts that column at 152, and its 62-pixel edits end at 214 inside the 220-pixel group.
constexpr int kListWidthFull = 142;

// The geometry is in the parent's coordinates, while whatever is later placed in the group counts
// from the group's own corner, so a group can move without its contents being laid out again.
QGroupBox* MakeGroup(const QString& title, const char* name, int help_context,
                     const QRect& geometry, QWidget* parent) {
  auto* group = new QGroupBox(title, parent);
  group->setObjectName(QString::fromLatin1(name));
  group->setGeometry(geometry);
  SetHelpContext(group, help_context);
  return group;
}

QRect EditAt(int x, int y, int width) { return QRect(x, y, width, kEditHeight); }

}  // namespace

// The order matters: the Build methods create the controls and fill the member pointers, and
// ConnectHandlers and TrackRecord then take those pointers as they stand. A control built after
// them would be passed on as null.
ShipsPage::ShipsPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet1", parent) {
  SetHelpContext(this, 20000);

  ship_chooser_ = new BadgeComboBox(editor_.align_source, "ComboBox1", this);
  ship_chooser_->setGeometry(36, 3, 188, 21);
  AddLabel(this, QStringLiteral("Ship:"), QRect(6, 6, 30, 15), ship_chooser_);

  autoslide_box_ = new QCheckBox(QStringLiteral("Autos&lide"), this);
  autoslide_box_->setObjectName(QStringLiteral("CheckBox1"));
  autoslide_box_->setGeometry(234, 5, 74, 17);
  booster_box_ = new QCheckBox(QStringLiteral("&Booster"), this);
  booster_box_->setObjectName(QStringLiteral("CheckBox2"));
  booster_box_->setGeometry(310, 5, 64, 17);
  booster_button_ = new QPushButton(QStringLiteral("Edit B&ooster"), this);
  booster_button_->setObjectName(QStringLiteral("Button11"));
  booster_button_->setGeometry(374, 2, 76, 23);
  // Matches the unticked booster box. The toggled handler runs on a change of the box, so it does
  // not set this first state.
  booster_button_->setEnabled(false);

  BuildFlightDynamics();
  BuildArmourShields();
  BuildGuns();
  BuildMissiles();
  BuildBottom();
  ConnectHandlers();
  EnterMovesFocusInside(this);
  // The booster's values live in a dialog, outside the page's controls.
  const auto booster_values = [this] {
    // Joins the values into one text that can be compared as a whole. The space keeps neighbours
    // apart: 1 and 23 give "1 23", while 12 and 3 give "12 3".
    QStringList values;
    for (const std::int32_t v : editor_.ship.BoosterValues) values << QString::number(v);
    return values.join(QLatin1Char(' '));
  };
  // The callbacks capture the page and read editor_.ship when they are called, so they work on the
  // ship held at that moment and not on the one held during construction.
  TrackRecord({.chooser = ship_chooser_,
               .save_buttons = {save_button_},
               .save = [this] { SaveShip(); },
               .reload = [this] { SelectShip(); },
               // The mount choosers and edits show the selected line; the lines hold the mounts.
               .untracked = {gun_chooser_, missile_chooser_, ammo_edit_, missile_count_edit_},
               .outside_state = booster_values,
               .files = [this] { return ShipFiles(editor_.ship); }});
  // A new ship goes into the catalogue and the swap table.
  MarkWriting({add_ship_button_}, [this] {
    // The catalogue's name is read from the session when the callback runs; the session pointer
    // must be valid by then.
    return std::vector<std::string>{editor_.session->info_file_name, "Ships\\switch.dat"};
  });
}

// The edit starts with "0" and gets its text before ConnectHandlers has run, so the first text
// does not set off an apply.
QLineEdit* ShipsPage::AddEdit(QWidget* parent, const char* name, const QRect& geometry,
                              const QString& accessible_name) {
  auto* edit = new QLineEdit(QStringLiteral("0"), parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(geometry);
  edit->setAccessibleName(accessible_name);
  MakeNumberEdit(edit, dialogs());
  return edit;
}

// The value is the index of both its table row and its place in value_edits_. The Build methods
// together add each ShipValue once; a new value needs an edit here too or its pointer stays null,
// and adding one twice would lose the pointer to the first edit.
QLineEdit* ShipsPage::AddValueEdit(QWidget* parent, ShipValue value, const QRect& geometry) {
  const ShipValueField& row = kShipValueFields[value];
  QLineEdit* edit = AddEdit(parent, row.control, geometry, QString::fromLatin1(row.label));
  // The limits depend on the row: the decoy count gets the full 32-bit range, the singles a
  // slightly smaller maximum.
  SetNumberRange(edit, ShipValueMinimum(value), ShipValueMaximum(value));
  value_edits_[value] = edit;
  return edit;
}

// The buddy may be null when the label is made before its field; the caller then sets it once the
// edit exists. Without a name the label keeps an empty object name.
QLabel* ShipsPage::AddLabel(QWidget* parent, const QString& caption, const QRect& geometry,
                            QWidget* buddy, const char* name) {
  QLabel* label = MakeLabel(caption, parent, buddy);
  label->setGeometry(geometry);
  if (name) label->setObjectName(QString::fromLatin1(name));
  return label;
}

// Lays the group out from a table of captions and values. The seven rows start at 29 and step by
// 20, so the last one starts at 149 and ends at 168, inside the group's height of 174. Another row
// would need a taller group.
void ShipsPage::BuildFlightDynamics() {
  flight_group_ = MakeGroup(QStringLiteral("Flight Dynamics"), "GroupBox1", 21000,
                            QRect(4, 28, 224, 174), this);
  QWidget* g = flight_group_;
  // Each field shows five digits whole; the group is a little wider than the
  // one below it for that.
  const int columns[] = {95, 137, 179};
  // One pixel less than the 42-pixel column step, so neighbouring edits do not touch; the last
  // column ends at 179 + 41 = 220 in a group 224 wide.
  const int width = 41;
  struct Row {
    const char* caption;
    std::vector<ShipValue> values;
  };
  // A row holds at most three values, because each value takes its x from the three entries of
  // columns. The order within a row is the order on screen, so yaw comes before pitch although
  // pitch lies first in the file.
  const Row rows[] = {
      {"Speed:", {kSpeedMax, kSpeedStd, kSpeedMin}}, {"Acceleration:", {kAcceleration}},
      {"Aftb. Speed:", {kAfterburnerSpeed}},         {"Aftb. Accell.:", {kAfterburnerAccel}},
      {"Aftb. Fuel:", {kAfterburnerFuel}},           {"Y/P/R:", {kYaw, kPitch, kRoll}},
      {"Rate of change:", {kRateOfChange}},
  };
  // Column heads of the speed row.
  const char* heads[] = {"Max", "Std.", "Min"};
  // The heads are shifted by two pixels against the edits below them, and end at 15 + 13 = 28,
  // just above the first row at 29.
  for (int c = 0; c < 3; ++c) {
    AddLabel(g, QString::fromLatin1(heads[c]), QRect(columns[c] + 2, 15, width, 13));
  }
  int y = 29;
  for (const Row& row : rows) {
    // From 6, so that "Rate of change:" ends clear of its field.
    QLabel* label = AddLabel(g, QString::fromLatin1(row.caption), QRect(6, y + 2, 88, 15));
    for (std::size_t i = 0; i < row.values.size(); ++i) {
      QLineEdit* edit = AddValueEdit(g, row.values[i], EditAt(columns[i], y, width));
      // The label exists before its edits, so its buddy is set here; with several fields in the
      // row it belongs to the first.
      if (i == 0) label->setBuddy(edit);
    }
    y += 20;
  }
}

void ShipsPage::BuildArmourShields() {
  armour_group_ = MakeGroup(QStringLiteral("Armor/Shields"), "GroupBox4", 22000,
                            QRect(232, 28, 216, 174), this);
  QWidget* g = armour_group_;
  // Four columns, 51 pixels apart for edits 46 wide, which leaves gaps of 5; the last ends at 161
  // + 46 = 207 in a group 216 wide.
  const int columns[] = {8, 59, 110, 161};
  const int width = 46;
  // Sits in the third column so that the caption, which runs from 8 to 108, ends before the edit
  // at 110.
  QLineEdit* hit_points = AddValueEdit(g, kHitPoints, EditAt(columns[2], 17, width));
  AddLabel(g, QStringLiteral("Hitpoints:"), QRect(8, 19, 100, 15), hit_points);

  QLabel* armour_label =
      AddLabel(g, QStringLiteral("Armor (front/rear/left/right):"), QRect(8, 42, 200, 15));
  // The order has to follow the caption, which is the visible key to which edit is which.
  const ShipValue armour[] = {kArmourFront, kArmourRear, kArmourLeft, kArmourRight};
  for (int i = 0; i < 4; ++i) {
    QLineEdit* edit = AddValueEdit(g, armour[i], EditAt(columns[i], 58, width));
    if (i == 0) armour_label->setBuddy(edit);
  }

  shields_label_ = AddLabel(g, QStringLiteral("Shields (front/rear):"), QRect(8, 84, 200, 15),
                            nullptr, "Label17");
  QLineEdit* front = AddValueEdit(g, kShieldFront, EditAt(columns[0], 100, width));
  AddValueEdit(g, kShieldRear, EditAt(columns[1], 100, width));
  // The label was made first with no buddy, since the front edit did not exist yet.
  shields_label_->setBuddy(front);

  shield_recharge_label_ = AddLabel(g, QStringLiteral("Recharge rate (min/std/max):"),
                                    QRect(8, 126, 200, 15), nullptr, "Label20");
  // Shown as min, std, max to match the caption, although the file holds them the other way round
  // (0x28, 0x24, 0x20). The table supplies each displacement, so the order here affects the screen
  // alone.
  const ShipValue recharge[] = {kShieldRechargeMin, kShieldRechargeStd, kShieldRechargeMax};
  for (int i = 0; i < 3; ++i) {
    QLineEdit* edit = AddValueEdit(g, recharge[i], EditAt(columns[i], 142, width));
    if (i == 0) shield_recharge_label_->setBuddy(edit);
  }
}

// What tells the two mount groups apart.
struct ShipsPage::MountGroupPlan {
  // The plans are written with designated initializers, which must name the fields in this order,
  // so moving a field means changing both callers.
  const char* title;
  const char* group;
  int help_context;
  int x;
  // The plain fields list, chooser, count, up_down and change hold object names; the matching
  // fields ending in _name hold the wording for accessibility.
  const char* list;
  const char* list_name;
  int list_width;
  const char* chooser;
  const char* chooser_name;
  int drop_down_width = 0;  // 0: the chooser's own
  const char* count;
  const char* count_name;
  const char* up_down;
  // How far one press of the up-down moves the count: 10 for ammunition, 1 for missiles.
  int step;
  const char* change;
  const char* change_name;
};

// Builds the same set of controls for either weapon kind and hands back the pointers; the caller
// must copy them into its own members, which the handlers use. The group owns the controls as
// their Qt parent, so the returned struct can be dropped.
ShipsPage::MountControls ShipsPage::BuildMountGroup(const MountGroupPlan& plan,
                                                    void (ShipsPage::*apply)()) {
  MountControls c;
  c.group = MakeGroup(QString::fromLatin1(plan.title), plan.group, plan.help_context,
                      QRect(plan.x, 206, 220, 142), this);
  QWidget* g = c.group;
  c.mounts = new BadgeListBox(editor_.align_source, plan.list, g);
  c.mounts->setGeometry(6, 17, plan.list_width, 72);
  c.mounts->setAccessibleName(QString::fromLatin1(plan.list_name));
  // A horizontal bar would take height from the 72-pixel list; entries wider than the list are cut
  // off instead.
  c.mounts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c.chooser = new BadgeComboBox(editor_.align_source, plan.chooser, g);
  c.chooser->setGeometry(6, 93, plan.list_width, 21);
  if (plan.drop_down_width > 0) c.chooser->SetDropDownWidth(plan.drop_down_width);
  AddUnseenLabel(c.chooser, QString::fromLatin1(plan.chooser_name));
  // The field starts where "Ammo:" (and "Count:" beside it) ends, with room.
  const QString count_name = QString::fromLatin1(plan.count_name);
  // One word serves twice: plain as the edit's accessible name, and with a colon as the visible
  // label.
  c.count = AddEdit(g, plan.count, EditAt(50, 118, 52), count_name);
  AddLabel(g, count_name + QLatin1Char(':'), QRect(8, 120, 41, 15), c.count);
  c.up_down = new UpDown(c.count, 0, 32767, plan.step, plan.up_down, g);
  // Starts where the edit ends, at 50 + 52 = 102, so the two look like one control.
  c.up_down->setGeometry(102, 118, 15, kEditHeight);
  auto* change = new QPushButton(QStringLiteral("Change"), g);
  change->setObjectName(QString::fromLatin1(plan.change));
  change->setAccessibleName(QString::fromLatin1(plan.change_name));
  // Hidden but still connected, so a click sent from code runs the apply method.
  change->setVisible(false);
  // apply is captured by value because the parameter is gone by the time the button is clicked.
  connect(change, &QPushButton::clicked, this,
          [this, apply] { Guard([this, apply] { (this->*apply)(); }); });
  return c;
}

void ShipsPage::BuildGuns() {
  const MountControls guns = BuildMountGroup({.title = "Guns",
                                              .group = "GroupBox2",
                                              .help_context = 23000,
                                              .x = 4,
                                              .list = "ListBox1",
                                              .list_name = "Gun mounts",
                                              .list_width = kListWidthFull,
                                              .chooser = "ComboBox2",
                                              .chooser_name = "Gun",
                                              .drop_down_width = 170,
                                              .count = "Edit28",
                                              .count_name = "Ammo",
                                              .up_down = "UpDown3",
                                              .step = 10,
                                              .change = "Button3",
                                              .change_name = "Change gun mount"},
                                             &ShipsPage::ApplyGunMount);
  // The handlers connected later work through these members, so they must be set before
  // ConnectHandlers runs.
  guns_group_ = guns.group;
  gun_mounts_ = guns.mounts;
  gun_chooser_ = guns.chooser;
  ammo_edit_ = guns.count;
  ammo_up_down_ = guns.up_down;

  QWidget* g = guns_group_;
  const int x = 6 + kListWidthFull + 4;
  energy_label_ = AddLabel(g, QStringLiteral("Energy:"), QRect(x, 15, 62, 14), nullptr, "Label15");
  energy_label_->setBuddy(AddValueEdit(g, kGunEnergy, EditAt(x, 29, 62)));
  recharge_label_ =
      AddLabel(g, QStringLiteral("Recharge:"), QRect(x, 51, 62, 14), nullptr, "Label16");
  const ShipValue recharge[] = {kGunRechargeMin, kGunRechargeNormal, kGunRechargeMax};
  // The edits start at 65, 86 and 107; the last ends at 126, inside the group's height of 142.
  for (int i = 0; i < 3; ++i) {
    QLineEdit* edit = AddValueEdit(g, recharge[i], EditAt(x, 65 + 21 * i, 62));
    if (i == 0) recharge_label_->setBuddy(edit);
  }
}

void ShipsPage::BuildMissiles() {
  // No drop-down width is given, so it stays 0 and the chooser keeps its own. The list can be 208
  // wide, since nothing stands beside it: 6 + 208 leaves the same margin of 6 at the right.
  const MountControls missiles = BuildMountGroup({.title = "Missiles",
                                                  .group = "GroupBox3",
                                                  .help_context = 24000,
                                                  .x = 228,
                                                  .list = "ListBox2",
                                                  .list_name = "Missile mounts",
                                                  .list_width = 208,
                                                  .chooser = "ComboBox3",
                                                  .chooser_name = "Missile",
                                                  .count = "Edit9",
                                                  .count_name = "Count",
                                                  .up_down = "UpDown1",
                                                  .step = 1,
                                                  .change = "Button4",
                                                  .change_name = "Change missile mount"},
                                                 &ShipsPage::ApplyMissileMount);
  missiles_group_ = missiles.group;
  missile_mounts_ = missiles.mounts;
  missile_chooser_ = missiles.chooser;
  missile_count_edit_ = missiles.count;
  missile_count_up_down_ = missiles.up_down;
}

void ShipsPage::BuildBottom() {
  // Mass and Decoys share one help context.
  mass_group_ = MakeGroup(QStringLiteral("Mass"), "GroupBox6", 25000, QRect(4, 352, 80, 44), this);
  AddValueEdit(mass_group_, kMass, EditAt(8, 18, 64));
  decoys_group_ =
      MakeGroup(QStringLiteral("Decoys"), "GroupBox5", 25000, QRect(88, 352, 80, 44), this);
  AddValueEdit(decoys_group_, kDecoys, EditAt(8, 18, 64));

  // Two rows of buttons beside Mass and Decoys: the exchange and defaults
  // files above, adding a ship and saving below.
  const auto add_button = [this](const QString& caption, const char* name, const QRect& geometry) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    return button;
  };
  export_button_ = add_button(QStringLiteral("&Export..."), "Button6", QRect(174, 351, 66, 22));
  import_button_ = add_button(QStringLiteral("&Import..."), "Button5", QRect(244, 351, 66, 22));
  restore_defaults_button_ =
      add_button(QStringLiteral("&Restore Defaults"), "Button9", QRect(314, 351, 134, 22));
  add_ship_button_ =
      add_button(QStringLiteral("Add ship..."), "Button22", QRect(174, 374, 136, 22));
  save_button_ =
      add_button(QStringLiteral("&Save Modifications"), "Button2", QRect(314, 374, 134, 22));
  // No ship is loaded yet, so there is nothing to save.
  save_button_->setEnabled(false);
}

// Runs once, after the controls exist; a second call would connect each handler twice and run its
// action twice.
void ShipsPage::ConnectHandlers() {
  // activated comes from a choice by the user, not from an index set in code, so filling the
  // chooser does not load a ship by itself.
  connect(ship_chooser_, &QComboBox::activated, this,
          [this] { ChooseRecord([this] { SelectShip(); }); });
  connect(save_button_, &QPushButton::clicked, this, [this] { Guard([this] { SaveShip(); }); });
  connect(add_ship_button_, &QPushButton::clicked, this, [this] { Guard([this] { AddShip(); }); });
  connect(export_button_, &QPushButton::clicked, this,
          [this] { Guard([this] { ChooseExportFile(); }); });
  connect(import_button_, &QPushButton::clicked, this,
          [this] { Guard([this] { ChooseImportFile(); }); });
  connect(restore_defaults_button_, &QPushButton::clicked, this,
          [this] { Guard([this] { RestoreShipDefaults(); }); });
  connect(booster_button_, &QPushButton::clicked, this,
          [this] { Guard([this] { ShowBoosterDialog(); }); });
  // toggled also fires when code changes the box, so the record's flag and the button follow it in
  // either case. Setting the state it already has fires nothing.
  connect(booster_box_, &QCheckBox::toggled, this, [this](bool checked) {
    editor_.ship.BoosterWanted = checked;
    booster_button_->setEnabled(checked);
  });

  // Follows the current row however it changes, by mouse, keyboard or code.
  connect(gun_mounts_, &QListWidget::currentRowChanged, this,
          [this] { Guard([this] { ShowGunMount(); }); });
  // Opens the weapon chooser for the mount; picking an entry there then applies it through the
  // activated handler.
  connect(gun_mounts_, &QListWidget::itemDoubleClicked, this,
          [this] { gun_chooser_->showPopup(); });
  connect(gun_chooser_, &QComboBox::activated, this, [this] {
    if (!updating_) Guard([this] { ApplyGunMount(); });
  });
  // A count that is no 32-bit number yet (typing, or too long) waits for
  // the check on leaving the edit, which says what is wrong once.
  connect(ammo_edit_, &QLineEdit::textChanged, this, [this] {
    // textChanged fires for each edit of the text and for a text set in code. Typing 12 therefore
    // applies the mount twice, first with 1 and then with 12.
    if (TryStrToInt(Ss(ammo_edit_->text()))) Guard([this] { ApplyGunMount(); });
  });

  connect(missile_mounts_, &QListWidget::currentRowChanged, this,
          [this] { Guard([this] { ShowMissileMount(); }); });
  connect(missile_mounts_, &QListWidget::itemDoubleClicked, this,
          [this] { missile_chooser_->showPopup(); });
  connect(missile_chooser_, &QComboBox::activated, this, [this] {
    if (!updating_) Guard([this] { ApplyMissileMount(); });
  });
  // Works as the ammunition edit does: a text that parses is applied at once, any other leaves the
  // mount as it was.
  connect(missile_count_edit_, &QLineEdit::textChanged, this, [this] {
    if (TryStrToInt(Ss(missile_count_edit_->text()))) Guard([this] { ApplyMissileMount(); });
  });
}

QComboBox* ShipsPage::ship_chooser() const { return ship_chooser_; }

// Keeps copies of the weapon names, whose positions are the weapon numbers. The choosers are
// filled in the same order, so a chooser's index is also the weapon number; sorting either one
// would break that.
void ShipsPage::FillLists(const ShipLists& lists) {
  guns_ = lists.guns;
  missiles_ = lists.missiles;
  // The former state is kept and put back at the end, so a refill inside another update does not
  // clear the flag too early.
  const bool was_updating = std::exchange(updating_, true);
  // A refill keeps the chosen ship where it is still listed, and the chosen
  // weapon number (a weapon list may hold one name twice).
  RefillKeepingChoice(ship_chooser_, lists.ships);
  const std::pair<QComboBox*, const std::vector<std::string>*> weapon_choosers[] = {
      {gun_chooser_, &lists.guns}, {missile_chooser_, &lists.missiles}};
  for (const auto& [chooser, entries] : weapon_choosers) {
    // Clearing and filling would otherwise signal index changes for passing states; the block ends
    // with each turn of the loop.
    const QSignalBlocker block(chooser);
    // Must be read before clear(), which resets the index to -1.
    const int number = chooser->currentIndex();
    chooser->clear();
    chooser->addItems(QsList(*entries));
    // Number 5 stays chosen in a list of 8, falls back to 0 in a list of 4, and becomes -1 in an
    // empty one. The same number may stand for another name after the refill.
    chooser->setCurrentIndex(
        number >= 0 && number < chooser->count() ? number : (chooser->count() > 0 ? 0 : -1));
  }
  updating_ = was_updating;
}

void ShipsPage::PageChanged() { SelectShip(); }

// Only picks the first ship, or none in an empty list. The signals are blocked so that nothing
// connected to the chooser reacts yet; StartUpLoad does the loading as a separate step and relies
// on this choice.
void ShipsPage::StartUpSelect() {
  const QSignalBlocker block(ship_chooser_);
  ship_chooser_->setCurrentIndex(ship_chooser_->count() > 0 ? 0 : -1);
}

void ShipsPage::StartUpLoad() { SelectShip(); }

}  // namespace zkv
