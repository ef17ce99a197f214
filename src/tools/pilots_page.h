// The Pilots page: the fifteen raw values of one pilot record.
#pragma once

#include "app/field_controls.h"
#include "app/page.h"
#include "tools/pilot_table.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zkv {

class PilotsPage : public Page {
  Q_OBJECT

 public:
  explicit PilotsPage(Editor& editor, QWidget* parent = nullptr);

  // Shown for the first time: the pilot of Edit58 is loaded.
  void PageChanged() override;
  // Edit58 changed (or the hidden "Load"): shows the pilot's record.
  void LoadPilot();
  // "Save": writes the fifteen values at the offset in Edit74, then reloads.
  void SavePilot();

 private:
  // Save, the offset and the record's values are usable once a pilot loaded.
  void ShowPilotLoaded(bool loaded);

  QLineEdit* pilot_number_edit_;
  QLineEdit* offset_edit_;       // the record offset
  QLabel* pilot_caption_label_;  // the pilot's caption
  FieldControls fields_;         // Edit59 ... Edit73
  QPushButton* load_button_;     // "Load", never shown; its caption holds the next record's offset
  QPushButton* save_button_;     // "Save"
  QGroupBox* record_group_;      // the caption and the fifteen values
};

}  // namespace zkv
