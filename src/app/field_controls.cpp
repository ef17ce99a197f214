/*
 * Ties widgets to the rows of a field table by index and moves integers between them and a value
 * array in the same order. Bind has to come first for a row, since an unbound slot stays null and
 * the loops pass over it. The typed getters cast the slot, and the cast that succeeds decides how
 * the row is shown, cleared, read or turned into text.
 */
#include "app/field_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "app/number_edit.h"
#include "gamefile/numbers.h"
#include "qt/qt_text.h"

namespace zkv {

// Keeps a span, not a copy, so the row table must outlive this object.
FieldControls::FieldControls(std::span<const FieldRow> rows, Errors errors)
    : rows_(rows), errors_(errors), controls_(rows.size(), nullptr) {}

void FieldControls::Bind(std::size_t row, QWidget* control) {
  // at() throws on a row beyond the table, before the unchecked rows_[row] below is reached.
  controls_.at(row) = control;
  control->setObjectName(QString::fromLatin1(rows_[row].control));
  if (!qobject_cast<QCheckBox*>(control)) {
    control->setAccessibleName(QString::fromLatin1(rows_[row].label));
  }
  // Leaving the edit holds it to what the row's save takes.
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    SetNumberRange(edit, FieldMinimum(rows_[row]), FieldMaximum(rows_[row]));
  }
}

QLineEdit* FieldControls::Edit(std::size_t row) const {
  return qobject_cast<QLineEdit*>(controls_.at(row));
}

QCheckBox* FieldControls::Check(std::size_t row) const {
  return qobject_cast<QCheckBox*>(controls_.at(row));
}

QComboBox* FieldControls::Chooser(std::size_t row) const {
  return qobject_cast<QComboBox*>(controls_.at(row));
}

// Stops at the shorter of controls and values, so surplus controls keep what they showed.
void FieldControls::Show(std::span<const std::int64_t> values) const {
  for (std::size_t i = 0; i < controls_.size() && i < values.size(); ++i) {
    if (QLineEdit* edit = Edit(i)) {
      edit->setText(Qs(FieldText(values[i])));
    } else if (QCheckBox* box = Check(i)) {
      box->setChecked(values[i] != 0);
    } else if (QComboBox* chooser = Chooser(i)) {
      // With 3 entries, 2 selects the last one, while 3 or -1 selects nothing.
      chooser->setCurrentIndex(
          values[i] >= 0 && values[i] < chooser->count() ? static_cast<int>(values[i]) : -1);
    }
  }
}

void FieldControls::Clear() const {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (QLineEdit* edit = Edit(i)) {
      edit->clear();
    } else if (QCheckBox* box = Check(i)) {
      box->setChecked(false);
    } else if (QComboBox* chooser = Chooser(i)) {
      chooser->setCurrentIndex(-1);
    }
  }
}

void FieldControls::Read(std::span<std::int64_t> values) const {
  // Results gather in a copy, so an exception from a later row leaves the caller's values
  // untouched.
  std::vector<std::int64_t> read(values.begin(), values.end());
  for (std::size_t i = 0; i < controls_.size() && i < read.size(); ++i) {
    const FieldRow& row = rows_[i];
    if (QLineEdit* edit = Edit(i)) {
      const std::string text = Ss(edit->text());
      read[i] = errors_ == Errors::kNamed ? ParseFieldText(row, text, row.label)
                                          : ParseFieldValue(row, text);
    } else if (QCheckBox* box = Check(i)) {
      read[i] = box->isChecked() ? 1 : 0;
    } else if (QComboBox* chooser = Chooser(i)) {
      const int position = chooser->currentIndex();
      // An empty chooser also has position -1, but goes on to the check below.
      if (chooser->count() > 0 && position < 0) continue;  // the stored value stays
      read[i] = errors_ == Errors::kNamed
                    ? CheckBytePosition(row.label, position)
                    : CheckRange(position, FieldMinimum(row), FieldMaximum(row));
    }
  }
  std::copy(read.begin(), read.end(), values.begin());
}

QString FieldControls::Text(std::size_t row) const {
  if (const QLineEdit* edit = Edit(row)) return edit->text();
  if (const QCheckBox* box = Check(row))
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  // Gives "-1" when nothing is chosen.
  if (const QComboBox* chooser = Chooser(row)) return QString::number(chooser->currentIndex());
  return {};
}

}  // namespace zkv
