// The Mesh page's controls: the ship chooser and "Make &new shipfile" on top,
// the hardpoints below them and the engine flames at the bottom, each a list
// with the X, Y, Z edits and the "Change" and "Save" buttons beside it.
#include "models/mesh_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/badge_lists.h"
#include "app/number_edit.h"
#include "gamefile/file_access.h"
#include "gamefile/numbers.h"
#include "models/new_ship_file.h"
#include "qt/qt_text.h"
#include "ships/ship_saver.h"
#include "ships/ships_page.h"

namespace zkv {

namespace {

// The question before a ship file is made anew names the ship it belongs to.
std::string NewShipQuestion(const std::string& ship_name) {
  return "Are you sure that you want to delete the old shipfile of the ship \"" + ship_name +
         "\" and create a new one?";
}

// Pixels inside a group: the list starts at 8 and ends at 326, the column beside it runs from 332
// to 438, which leaves 6 before the right edge at 444.
constexpr int kGroupWidth = 444;  // clear of the page's frame
constexpr int kListWidth = 318;
constexpr int kColumn = 332;  // the edits and buttons beside a list
constexpr int kButtonWidth = 106;
constexpr int kButtonHeight = 23;

// The signals are blocked so that emptying and refilling the list does not run the row handlers
// halfway through. The edits are therefore not updated from here; FillHardpointList and
// FillFlameList call ClearEntry afterwards.
void FillList(QListWidget* list, const std::vector<std::string>& lines) {
  const QSignalBlocker block(list);
  list->clear();
  list->addItems(QsList(lines));
}

// Selects a row again after a reload, when the list still has it.
void Reselect(QListWidget* list, int row) {
  // Signals are not blocked here, unlike in FillList: the row change runs ShowHardpoint or
  // ShowFlame, which fills the edits and enables "Change" again. A row of -1, meaning nothing was
  // selected, is passed over.
  if (row >= 0 && row < list->count()) list->setCurrentRow(row);
}

}  // namespace

MeshPage::MeshPage(Editor& editor, QWidget* parent)
    : Page(editor, "TabSheet7", parent),
      hard_fields_(kHardpointFields, FieldControls::Errors::kPlain),
      cone_fields_(kFlameFields, FieldControls::Errors::kPlain) {
  ship_chooser_ = new BadgeComboBox(editor_.align_source, "ComboBox8", this);
  ship_chooser_->setGeometry(62, 6, 190, 21);
  mesh_file_label_ = MakeLabel(QStringLiteral("&Meshfile:"), this, ship_chooser_);
  mesh_file_label_->setObjectName(QStringLiteral("Label48"));
  mesh_file_label_->setGeometry(8, 9, 54, 15);

  new_ship_file_button_ = new QPushButton(QStringLiteral("Make &new shipfile"), this);
  new_ship_file_button_->setObjectName(QStringLiteral("Button19"));
  new_ship_file_button_->setGeometry(kGroupWidth + 4 - kButtonWidth - 16, 5, kButtonWidth + 16,
                                     kButtonHeight);

  no_hardpoints_label_ = new QLabel(QStringLiteral("No hardpoints for this ship!"), this);
  no_hardpoints_label_->setObjectName(QStringLiteral("Label77"));
  QFont bold = no_hardpoints_label_->font();
  bold.setBold(true);
  no_hardpoints_label_->setFont(bold);
  no_hardpoints_label_->setGeometry(8, 42, 300, 16);
  no_hardpoints_label_->setVisible(false);

  hards_ = BuildGroup(QStringLiteral("Hardpoints"), "GroupBox11", "ListBoxHards", hard_fields_,
                      "Button17", "Button16", QRect(4, 34, kGroupWidth, 214), 186);
  cones_ = BuildGroup(QStringLiteral("Engine Flames"), "GroupBox12", "ListBoxCones", cone_fields_,
                      "Button15", "Button18", QRect(4, 252, kGroupWidth, 144), 116);
  hards_.list->setAccessibleName(QStringLiteral("Hardpoints"));
  cones_.list->setAccessibleName(QStringLiteral("Engine flames"));
  // Each group has a "Change" and a "Save": the names say which.
  hards_.change->setAccessibleName(QStringLiteral("Change hardpoint"));
  hards_.save->setAccessibleName(QStringLiteral("Save hardpoints"));
  cones_.change->setAccessibleName(QStringLiteral("Change flame"));
  cones_.save->setAccessibleName(QStringLiteral("Save flames"));

  ConnectHandlers();
  // The X, Y, Z edits show the selected line; the lines hold the positions.
  std::vector<QWidget*> coordinates;
  for (const EntryGroup* group : {&hards_, &cones_}) {
    for (std::size_t axis = 0; axis < 3; ++axis) coordinates.push_back(group->fields->Edit(axis));
  }
  TrackRecord(
      {.chooser = ship_chooser_,
       .save_buttons = {hards_.save, cones_.save},
       .save = [this] { SaveBothTables(); },
       .reload = [this] { LoadMeshPage(); },
       .untracked = coordinates,
       .files =
           [this] {
             std::vector<std::string> files;
             for (const std::string* path : {&files_.MeshFile, &files_.ShipFile}) {
               if (!path->empty()) files.push_back(GameRelative(*path));
             }
             return files;
           },
       // The saves stay enabled for every ship: the folders decide.
       .writes =
           [] {
             return std::vector<std::string>{"mesh\\", std::string("Ships\\") + kWorkFileName};
           }});
  // A new ship file, in Ships\.
  MarkWriting({new_ship_file_button_},
              [] { return std::vector<std::string>{std::string("Ships\\") + kWorkFileName}; });
  EnterMovesFocusInside(this);
}

// Builds one of the two groups from the same layout; only names, geometry and list height differ.
// The widgets belong to their Qt parents, so the returned EntryGroup merely points to them and can
// be copied freely.
MeshPage::EntryGroup MeshPage::BuildGroup(const QString& title, const char* group_name,
                                          const char* list_name, FieldControls& fields,
                                          const char* change_name, const char* save_name,
                                          const QRect& geometry, int list_height) {
  EntryGroup g;
  // Kept as a pointer, so the FieldControls passed in must live as long as the group; both are
  // members of the page.
  g.fields = &fields;
  g.group = new QGroupBox(title, this);
  g.group->setObjectName(QString::fromLatin1(group_name));
  g.group->setGeometry(geometry);
  g.list = new QListWidget(g.group);
  g.list->setObjectName(QString::fromLatin1(list_name));
  g.list->setGeometry(8, 18, kListWidth, list_height);
  const char* axes[] = {"X", "Y", "Z"};
  // The edits start at 18, 40 and 62 and are 19 high, so the last ends at 81, just above "Change"
  // at 86.
  for (int i = 0; i < 3; ++i) {
    auto* edit = new QLineEdit(g.group);
    edit->setGeometry(kColumn + 16, 18 + 22 * i, kButtonWidth - 16, 19);
    MakeNumberEdit(edit, dialogs());
    QLabel* label = MakeLabel(QString::fromLatin1(axes[i]), g.group, edit);
    label->setGeometry(kColumn, 20 + 22 * i, 14, 15);
    fields.Bind(static_cast<std::size_t>(i), edit);  // named by its row: "Hardpoint X"
  }
  g.change = new QPushButton(QStringLiteral("Change"), g.group);
  g.change->setObjectName(QString::fromLatin1(change_name));
  g.change->setGeometry(kColumn, 86, kButtonWidth, kButtonHeight);
  // Stays disabled until ShowCoords has put an entry's position into the edits.
  g.change->setEnabled(false);
  g.save = new QPushButton(QStringLiteral("Save"), g.group);
  g.save->setObjectName(QString::fromLatin1(save_name));
  // Measured from the bottom of the group: at 183 in the hardpoints group and at 113 in the flames
  // group, where "Change" ends at 109. A lower flames group would make the two buttons overlap.
  g.save->setGeometry(kColumn, geometry.height() - 8 - kButtonHeight, kButtonWidth, kButtonHeight);
  return g;
}

void MeshPage::ConnectHandlers() {
  // Qt emits activated only for a choice made by the user, so filling the chooser or setting its
  // index in code does not load a mesh through this connection.
  connect(ship_chooser_, &QComboBox::activated, this,
          [this] { ChooseRecord([this] { LoadMeshPage(); }); });
  // This fires for Reselect as well as for clicks and keys, which is how the edits are filled
  // again after a save.
  connect(hards_.list, &QListWidget::currentRowChanged, this,
          [this] { Guard([this] { ShowHardpoint(); }); });
  connect(cones_.list, &QListWidget::currentRowChanged, this,
          [this] { Guard([this] { ShowFlame(); }); });
  connect(hards_.change, &QPushButton::clicked, this,
          [this] { Guard([this] { ChangeHardpoint(); }); });
  connect(cones_.change, &QPushButton::clicked, this, [this] { Guard([this] { ChangeFlame(); }); });
  connect(hards_.save, &QPushButton::clicked, this,
          [this] { Guard([this] { SaveHardpoints(); }); });
  connect(cones_.save, &QPushButton::clicked, this, [this] { Guard([this] { SaveFlames(); }); });
  connect(new_ship_file_button_, &QPushButton::clicked, this,
          [this] { Guard([this] { MakeNewShipFile(); }); });
}

void MeshPage::FillLists(const ShipLists& lists) {
  // A refill keeps the chosen ship where it is still listed.
  RefillKeepingChoice(ship_chooser_, lists.meshes);
}

// Chooses the first ship when none is chosen yet. The signals are blocked so that this does not
// pass for a choice by the user; the load comes from the call below, in either case.
void MeshPage::PageChanged() {
  if (ship_chooser_->currentIndex() < 0 && ship_chooser_->count() > 0) {
    const QSignalBlocker block(ship_chooser_);
    ship_chooser_->setCurrentIndex(0);
  }
  LoadMeshPage();
}

void MeshPage::LoadMeshPage() {
  const Loading loading(*this);
  const std::string name = Ss(ship_chooser_->currentText());
  if (name.empty()) return;
  GameSession& session = *editor_.session;
  files_ = MeshPageFilesFor(session.game, session.info, session.switches, name);
  mesh_ = TMesh{};
  flames_ = FlameTable{};
  FillHardpointList();
  FillFlameList();

  if (!FileExists(files_.MeshFile)) {
    dialogs().Message("Couldn't find file " + files_.MeshFile);
    return;
  }
  ModelViewerLink& viewer = *editor_.viewer;
  if (viewer.IsOpen() && viewer.MeshFileName() != files_.MeshFile)
    viewer.LoadAndFit(files_.MeshFile, Ss(ship_chooser_->currentText()));

  // The tables take what was read only once the whole walk succeeded.
  TMesh mesh;
  if (!ReadHardpointTable(files_.MeshFile, mesh)) {
    // Without hardpoints the page shows no flames either.
    ShowHardpointGroup(false);
    cones_.group->setVisible(false);
    return;
  }
  ShowHardpointGroup(true);
  mesh_ = std::move(mesh);
  FillHardpointList();
  if (!mesh_.Notice.empty()) dialogs().Message(mesh_.Notice);

  if (!FileExists(files_.ShipFile) && !OfferNewShipFile()) {
    cones_.group->setVisible(false);
    return;
  }
  FlameTable flames;
  if (!ReadFlameTable(files_.ShipFile, flames)) {
    cones_.group->setVisible(false);
    return;
  }
  cones_.group->setVisible(true);
  flames_ = std::move(flames);
  FillFlameList();
  if (!flames_.Notice.empty()) dialogs().Message(flames_.Notice);
}

bool MeshPage::OfferNewShipFile() {
  if (files_.ShipFileName.empty()) {
    // The catalogue names no ship file for this ship (it was removed).
    dialogs().Message("Couldn't find file for " + Ss(ship_chooser_->currentText()));
    return false;
  }
  if (!dialogs().Question("Couldn't find file " + files_.ShipFile +
                          ". Do you want ZKVEdit to create it?")) {
    return false;
  }
  BuildShipFile();
  // The file's presence decides, not the result of BuildShipFile: the caller goes on to read the
  // flames from it.
  return FileExists(files_.ShipFile);
}

bool MeshPage::BuildShipFile() {
  std::vector<std::string> hardpoints;
  for (const HardpointEntry& entry : mesh_.Entries) hardpoints.push_back(entry.Name);
  const MeshPageFiles files = files_;
  const bool made =
      NewShipFile(editor_.game(), dialogs(), files.ShipFile, files.MeshFile, hardpoints);
  // The Ships page reads its ship again (an error there is its own); it may
  // have shown its own mesh in the viewer, so this page's mesh comes back.
  Guard([this] { editor_.ships->SelectShip(); });
  ModelViewerLink& viewer = *editor_.viewer;
  if (viewer.IsOpen() && FileExists(files.MeshFile) && viewer.MeshFileName() != files.MeshFile) {
    viewer.LoadAndFit(files.MeshFile, Ss(ship_chooser_->currentText()));
  }
  return made;
}

void MeshPage::MakeNewShipFile() {
  if (files_.MeshFile.empty()) return;  // no ship was loaded on this page yet
  if (files_.ShipFileName.empty()) {
    dialogs().Message("Couldn't find file for " + Ss(ship_chooser_->currentText()));
  } else if (dialogs().Question(NewShipQuestion(Ss(ship_chooser_->currentText())))) {
    BuildShipFile();
    // Reads the page again so that the flames come from the new file. The return then skips the
    // last line, because BuildShipFile has already made the Ships page select its ship.
    LoadMeshPage();
    return;
  }
  // Reached when no ship file is named or the question was declined: nothing is written, but the
  // Ships page still selects its ship again.
  Guard([this] { editor_.ships->SelectShip(); });
}

void MeshPage::ShowHardpointGroup(bool visible) {
  hards_.group->setVisible(visible);
  no_hardpoints_label_->setVisible(!visible);
}

// One line per entry, in the same order: the handlers use the row number directly as an index into
// mesh_.Entries, so sorting or filtering the list would make them edit the wrong hardpoint.
void MeshPage::FillHardpointList() {
  std::vector<std::string> lines;
  for (const HardpointEntry& entry : mesh_.Entries) lines.push_back(HardpointLine(entry));
  FillList(hards_.list, lines);
  ClearEntry(hards_);
}

void MeshPage::FillFlameList() {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < flames_.Entries.size(); ++i) {
    // The line is built from the index as well as the entry, so ChangeFlame has to pass the same
    // row when it rewrites one.
    lines.push_back(FlameLine(i, flames_.Entries[i]));
  }
  FillList(cones_.list, lines);
  ClearEntry(cones_);
}

void MeshPage::ShowHardpoint() {
  const int row = hards_.list->currentRow();
  // The row is -1 when nothing is selected. The upper test covers a list and a table that do not
  // match at the moment of the signal.
  if (row < 0 || row >= static_cast<int>(mesh_.Entries.size())) return;
  const HardpointEntry& entry = mesh_.Entries[static_cast<std::size_t>(row)];
  ShowCoords(hards_, entry.Position);
  // Passing true clears the earlier marks, so the viewer highlights just the selected hardpoint.
  if (editor_.viewer->IsOpen()) editor_.viewer->MarkHardpoint(entry.Name, true);
}

void MeshPage::ShowFlame() {
  const int row = cones_.list->currentRow();
  if (row < 0 || row >= static_cast<int>(flames_.Entries.size())) return;
  ShowCoords(cones_, flames_.Entries[static_cast<std::size_t>(row)].Position);
}

// Changes the table in memory and its line in the list. The file and the viewer's marker keep the
// old position until the hardpoints are saved.
void MeshPage::ChangeHardpoint() {
  const int row = hards_.list->currentRow();
  if (row < 0 || row >= static_cast<int>(mesh_.Entries.size())) return;
  HardpointEntry& entry = mesh_.Entries[static_cast<std::size_t>(row)];
  entry.Position = ReadEdits(hards_);
  hards_.list->item(row)->setText(Qs(HardpointLine(entry)));
}

void MeshPage::ChangeFlame() {
  const int row = cones_.list->currentRow();
  if (row < 0 || row >= static_cast<int>(flames_.Entries.size())) return;
  FlameEntry& entry = flames_.Entries[static_cast<std::size_t>(row)];
  entry.Position = ReadEdits(cones_);
  cones_.list->item(row)->setText(Qs(FlameLine(static_cast<std::size_t>(row), entry)));
}

void MeshPage::SaveHardpoints() {
  // Both rows are noted before the reload, which empties the lists and with them the selections.
  const int hard_row = hards_.list->currentRow();
  const int cone_row = cones_.list->currentRow();
  if (!mesh_.Entries.empty()) {
    SaveHardpointTable(files_.MeshFile, mesh_);
    // The viewer's markers move to the saved places.
    if (editor_.viewer->IsOpen()) editor_.viewer->ReadHardpoints(files_.MeshFile);
  }
  LoadMeshPage();
  Reselect(hards_.list, hard_row);
  Reselect(cones_.list, cone_row);
}

// Hardpoints go to the mesh file and flames to the ship file. An empty table is not written, so a
// ship whose flames were never read keeps its ship file untouched. The selected rows are not
// restored here, unlike after the single saves.
void MeshPage::SaveBothTables() {
  // One reload after both writes: a reload in between would drop the other table's changes.
  if (!mesh_.Entries.empty()) SaveHardpointTable(files_.MeshFile, mesh_);
  if (!flames_.Entries.empty()) SaveFlameTable(files_.ShipFile, flames_);
  if (!mesh_.Entries.empty() && editor_.viewer->IsOpen()) {
    editor_.viewer->ReadHardpoints(files_.MeshFile);
  }
  LoadMeshPage();
}

// The viewer needs no refresh, as the flames are kept in the ship file and its mesh has not
// changed.
void MeshPage::SaveFlames() {
  const int hard_row = hards_.list->currentRow();
  const int cone_row = cones_.list->currentRow();
  SaveFlameTable(files_.ShipFile, flames_);
  LoadMeshPage();
  Reselect(hards_.list, hard_row);
  Reselect(cones_.list, cone_row);
}

Coords MeshPage::ReadEdits(const EntryGroup& group) {
  // All three are read before any is stored: a text that is no number
  // changes nothing.
  Coords coords{};
  group.fields->Read(coords);
  return coords;
}

// Together with ClearEntry this keeps one rule: "Change" is enabled only while the edits were
// filled from a selected entry.
void MeshPage::ShowCoords(const EntryGroup& group, const Coords& coords) {
  group.fields->Show(coords);
  group.change->setEnabled(true);
}

void MeshPage::ClearEntry(const EntryGroup& group) {
  group.fields->Clear();
  group.change->setEnabled(false);
}

}  // namespace zkv
