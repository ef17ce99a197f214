// The controls that show the rows of a field table (gamefile/record_fields.h)
// on a page: an edit for a number, a check box for a yes/no field or a flag,
// a chooser for a position in a list. The page builds and places them; the
// show, read and clear loops are these.
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "gamefile/record_fields.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace zkv {

class FieldControls {
 public:
  // How a text that is refused is reported: a FieldError naming the row's
  // label ("Nothing was saved"), or the integer parser's and the range
  // check's own errors.
  enum class Errors { kNamed, kPlain };

  explicit FieldControls(std::span<const FieldRow> rows, Errors errors = Errors::kNamed);

  // The row's control (a QLineEdit, QCheckBox or QComboBox). It takes the
  // row's control name as its object name and, unless it is a check box
  // (whose caption says what it is), the row's label as its accessible name.
  void Bind(std::size_t row, QWidget* control);

  QLineEdit* Edit(std::size_t row) const;
  QCheckBox* Check(std::size_t row) const;
  QComboBox* Chooser(std::size_t row) const;

  // Shows a value per row; a chooser selects nothing when it has no entry
  // at that position. Rows without a control are passed over.
  void Show(std::span<const std::int64_t> values) const;
  // Empties the edits, unchecks the boxes, selects nothing in the choosers.
  void Clear() const;
  // The value of every control, each text checked as the row's save takes
  // it; on an error no value has changed. A chooser with entries but none
  // chosen leaves its value as it is (pass in the stored values to keep
  // them); an empty chooser names no entry and is refused.
  void Read(std::span<std::int64_t> values) const;
  // What the row's control shows: an edit's text, "1" or "0" for a box, the
  // chosen position for a chooser.
  QString Text(std::size_t row) const;

 private:
  std::span<const FieldRow> rows_;
  Errors errors_;
  std::vector<QWidget*> controls_;
};

}  // namespace zkv
