// The Mesh page (TabSheet7): the hardpoints of the chosen ship's mesh file and
// the engine flames of its ship file, one entry at a time. "Change" puts the
// three typed numbers into the table and its line; the "Save" buttons write
// the whole table and read everything again. "Make &new shipfile" rebuilds the
// ship file from the template.
#pragma once

#include <array>
#include <string>

#include "app/field_controls.h"
#include "app/page.h"
#include "models/hardpoint_tables.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace zkv {

class BadgeComboBox;

class MeshPage : public Page {
  Q_OBJECT

 public:
  explicit MeshPage(Editor& editor, QWidget* parent = nullptr);

  void FillLists(const ShipLists& lists) override;
  // Selects the first ship when none is chosen, then loads it.
  void PageChanged() override;

  // ComboBox8's selection: reads both tables and fills both lists.
  void LoadMeshPage();
  // ListBoxHards and ListBoxCones: the selected entry into its edits.
  void ShowHardpoint();
  void ShowFlame();
  // "Change" (Button17, Button15): the edits into the selected entry.
  void ChangeHardpoint();
  void ChangeFlame();
  // "Save" (Button16, Button18).
  void SaveHardpoints();
  void SaveFlames();
  // Both tables, as the question about unsaved changes saves them.
  void SaveBothTables();
  // "Make &new shipfile" (Button19).
  void MakeNewShipFile();

  const TMesh& hardpoints() const { return mesh_; }
  const FlameTable& flames() const { return flames_; }
  const MeshPageFiles& files() const { return files_; }

 private:
  struct EntryGroup {
    QGroupBox* group = nullptr;
    QListWidget* list = nullptr;
    FieldControls* fields = nullptr;  // the X, Y and Z edits
    QPushButton* change = nullptr;
    QPushButton* save = nullptr;
  };
  EntryGroup BuildGroup(const QString& title, const char* group_name, const char* list_name,
                        FieldControls& fields, const char* change_name, const char* save_name,
                        const QRect& geometry, int list_height);
  void ConnectHandlers();
  // The ship file is missing: offers to make it; true when it exists afterwards.
  bool OfferNewShipFile();
  // NewShipFile for the chosen ship and the reload of the Ships page's ship.
  bool BuildShipFile();
  void ShowHardpointGroup(bool visible);
  void FillHardpointList();
  void FillFlameList();
  static Coords ReadEdits(const EntryGroup& group);
  static void ShowCoords(const EntryGroup& group, const Coords& coords);
  static void ClearEntry(const EntryGroup& group);

  QLabel* mesh_file_label_ = nullptr;  // "&Meshfile:"
  BadgeComboBox* ship_chooser_ = nullptr;
  QLabel* no_hardpoints_label_ = nullptr;        // "No hardpoints for this ship!"
  FieldControls hard_fields_;                    // Edit50 ... Edit52
  FieldControls cone_fields_;                    // Edit53 ... Edit55
  EntryGroup hards_;                             // GroupBox11
  EntryGroup cones_;                             // GroupBox12
  QPushButton* new_ship_file_button_ = nullptr;  // "Make &new shipfile"

  MeshPageFiles files_;  // of the ship last loaded
  TMesh mesh_;
  FlameTable flames_;
};

}  // namespace zkv
