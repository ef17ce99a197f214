// The window that shows what an operation is about to change (a table, a
// row per change, and what is left out below it) with OK and Cancel. Esc
// and closing the window are Cancel; nothing is written unless OK is pressed.
#pragma once

#include <QDialog>

#include "session/dialogs.h"

class QTableWidget;

namespace zkv {

class ChangePreviewDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ChangePreviewDialog(const ChangePreview& preview, QWidget* parent = nullptr);

  QTableWidget* table() const { return table_; }

 private:
  QTableWidget* table_ = nullptr;
};

}  // namespace zkv
