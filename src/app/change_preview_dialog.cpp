/*
 * Lays out a modifiable-free view of a planned change: the text on top, a table with its rows,
 * optional notes, and OK and Cancel. The constructor copies all it shows out of the preview into
 * widgets, and the caller learns the answer from the dialog's accepted or rejected result.
 */
#include "app/change_preview_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/history_window.h"
#include "qt/qt_text.h"

namespace zkv {

namespace {

QString Lines(const std::vector<std::string>& lines) {
  return QsList(lines).join(QLatin1Char('\n'));
}

}  // namespace

ChangePreviewDialog::ChangePreviewDialog(const ChangePreview& preview, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ChangePreview"));
  setWindowTitle(Qs(preview.title));
  auto* layout = new QVBoxLayout(this);

  auto* text = new QLabel(Qs(preview.text), this);
  text->setObjectName(QStringLiteral("PreviewText"));
  text->setWordWrap(true);
  layout->addWidget(text);

  table_ = ReadOnlyTable(this, QStringLiteral("PreviewTable"), Qs(preview.text),
                         QsList(preview.columns));
  // The rows must exist before the cells are filled, since setItem does not store an item outside
  // the table.
  table_->setRowCount(static_cast<int>(preview.rows.size()));
  table_->setAlternatingRowColors(true);
  for (std::size_t row = 0; row < preview.rows.size(); ++row) {
    const std::vector<std::string>& cells = preview.rows[row];
    // Cells beyond the last column heading are dropped, and a row with fewer cells leaves the rest
    // of its columns empty.
    for (std::size_t column = 0; column < cells.size() && column < preview.columns.size();
         ++column) {
      table_->setItem(static_cast<int>(row), static_cast<int>(column),
                      new QTableWidgetItem(Qs(cells[column])));
    }
  }
  table_->resizeColumnsToContents();
  layout->addWidget(table_, 1);

  if (!preview.notes.empty()) {
    auto* notes = new QLabel(Lines(preview.notes), this);
    notes->setObjectName(QStringLiteral("PreviewNotes"));
    notes->setWordWrap(true);
    layout->addWidget(notes);
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("PreviewButtons"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Wide enough for the table's columns, within reason.
  int width = 40;
  for (int column = 0; column < table_->columnCount(); ++column)
    width += table_->columnWidth(column);
  // The widths are summed after the columns were fitted to their contents. Three columns of 100
  // give 40 + 300 = 340, raised to 420; a sum of 1040 is cut to 900.
  resize(std::clamp(width, 420, 900), 360);
}

}  // namespace zkv
