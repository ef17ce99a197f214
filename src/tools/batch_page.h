// The Batch page (TabSheet9): scales one field of many ships, guns or
// missiles by a percentage. It changes no file itself: for each chosen record
// it drives the page of that kind as a user would (select the record in the
// page's chooser, which loads it; put the new value into the field's edit;
// save), so every format and check is that page's own.
#pragma once

#include <string>

#include "app/page.h"
#include "tools/batch.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zkv {

class BadgeListBox;

inline constexpr const char* kNoBatchFieldMessage = "Please choose the field to change.";

class BatchPage : public Page {
  Q_OBJECT

 public:
  explicit BatchPage(Editor& editor, QWidget* parent = nullptr);

  // The kind's chooser was refilled: ListBox6 copies it again, keeping the
  // selection of the entries that are still there.
  void FillLists(const ShipLists& lists) override;

  // ComboBox10's choice: the kind's fields into ComboBox11 and its records
  // into ListBox6, none of either chosen.
  void ChooseBatchKind();
  // Button24 "Apply": first the new value of every selected record is worked
  // out and shown (record, old → new, and the records left out) for OK or
  // Cancel; nothing is written before OK, nor when a value cannot be worked
  // out. Then each record in list order is loaded, its field scaled and the
  // record saved before the next one is loaded. A failure stops the batch at
  // that record (the ones before stay saved); a record its page cannot load,
  // or whose value changed since the preview, is skipped with a message. The
  // page is put back as after a normal run either way, and Label74 says
  // "N changed, M skipped" (with "K unchanged" for records whose save left
  // their file's bytes as they were).
  void ApplyBatch();

 private:
  Page* KindPage() const;
  QComboBox* Chooser() const;
  void CopyChooserEntries();
  // Selects the record in the kind's chooser and loads it; false when the
  // page could not (it raised, its chooser moved on, or saving is disabled),
  // with `why_not` the note that says so.
  bool LoadRecord(int position, std::string& why_not);
  void SaveRecord();
  // Apply is offered once a kind, a field and a record are chosen.
  void UpdateApply();

  QComboBox* kind_chooser_ = nullptr;    // the kind
  BadgeListBox* record_list_ = nullptr;  // the records, a copy of the kind's chooser
  QComboBox* field_chooser_ = nullptr;   // the field
  QLineEdit* percent_edit_ = nullptr;
  QPushButton* select_all_button_ = nullptr;
  QPushButton* apply_button_ = nullptr;  // "Apply"
  QProgressBar* progress_bar_ = nullptr;
  QLabel* current_record_label_ = nullptr;  // the record being processed
  const BatchKindInfo* kind_ = nullptr;
};

}  // namespace zkv
