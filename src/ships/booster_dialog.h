// TForm3, "Edit Booster": the twelve booster values of the loaded ship, in a
// column for the booster attached but not in use and one for it in use. OK
// (also Esc) stores them into the ship record; the file changes only with
// the Ships page's save.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

#include "ships/ship_record.h"

class QLabel;
class QLineEdit;

namespace zkv {

class Dialogs;

class TForm3 : public QDialog {
  Q_OBJECT

 public:
  TForm3(std::array<std::int32_t, kBoosterValueCount>& values, Dialogs& dialogs,
         QWidget* parent = nullptr);

  // Edit1 ... Edit12 in order into their values; a text that is no whole
  // number stops there (the earlier ones are stored) and the dialog stays.
  // So does a value the loader would not read back (a negative one, say):
  // the message names it and the dialog stays until it is corrected.
  void AcceptBoosterDialog();
  void reject() override { AcceptBoosterDialog(); }

 private:
  std::array<std::int32_t, kBoosterValueCount>& values_;
  Dialogs& dialogs_;
  std::array<QLineEdit*, 12> edits_{};        // Edit1 ... Edit12
  QLabel* afterburner_copy_label_ = nullptr;  // grey copy of the activated "Accell. Aftb./Booster:"
};

}  // namespace zkv
