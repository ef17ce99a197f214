/*
 * Lays out twelve number fields in two columns and moves their contents to and from a table of
 * booster values. One table gives the place of a field and another the value it shows, so the
 * layout and the order of the values can change independently. The constructor fills the fields
 * from values_; OK converts them back, checks the whole set and closes the dialog only if nothing
 * was thrown.
 */
#include "ships/booster_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/number_edit.h"
#include "app/page.h"
#include "gamefile/errors.h"
#include "gamefile/numbers.h"
#include "qt/qt_text.h"
#include "session/dialogs.h"
#include "ships/booster_values.h"

namespace zkv {

namespace {

// The booster value shown by Edit1 ... Edit12.
constexpr std::array<int, 12> kValueOfEdit = {10, 0, 1, 7, 6, 8, 3, 2, 4, 9, 5, 11};

// Field numbers start at 1, as in the object names, while the arrays start at 0, hence the "edit -
// 1" in the constructor. Edit1 is entry 0 of kValueOfEdit and shows value 10.
struct EditPlace {
  int edit;    // 1 ... 12
  int column;  // 0 deactivated, 1 activated
  int row;
  int slot;  // 0..2 within a Y/P/R row, -1 for a whole cell
};

// Not every cell has a field. Row 2 has none in the deactivated column, where the constructor puts
// a grey label instead.
constexpr EditPlace kPlaces[] = {
    {1, 1, 0, -1}, {2, 0, 1, -1}, {3, 1, 2, -1}, {4, 0, 3, 0},   {5, 0, 3, 1},   {6, 0, 3, 2},
    {7, 1, 3, 0},  {8, 1, 3, 1},  {9, 1, 3, 2},  {10, 0, 4, -1}, {11, 1, 4, -1}, {12, 1, 5, -1},
};

// Every field shows five digits whole, also the three of a Y/P/R row.
constexpr int kSlotWidth = 40, kSlotPitch = 42;
// A column is as wide as three slots with their gaps: 2 * 42 + 40 = 124.
constexpr int kRowTop = 26, kRowPitch = 19, kColumnWidth = 2 * kSlotPitch + kSlotWidth;
constexpr int kColumnGap = 18;  // keeps the two heads apart whatever the font
// The second column starts at 136 + 124 + 18 = 278, which makes the dialog 278 + 124 + 9 = 411
// wide.
constexpr int kColumnX[] = {136, 136 + kColumnWidth + kColumnGap};
constexpr int kDialogWidth = kColumnX[1] + kColumnWidth + 9;

}  // namespace

TForm3::TForm3(std::array<std::int32_t, kBoosterValueCount>& values, Dialogs& dialogs,
               QWidget* parent)
    : QDialog(parent), values_(values), dialogs_(dialogs) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Edit Booster"));
  // CustomizeWindowHint drops the default title bar buttons and only the title is asked for again,
  // so the frame offers no close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(kDialogWidth, 200);
  // A window does not take its parent's font; the dialog uses the main window's 11 pixels.
  QFont compact = font();
  compact.setPixelSize(11);
  setFont(compact);

  // Each head stands centred over its own column, so that the gap between
  // the columns lies between the heads.
  auto* deactivated = new QLabel(QStringLiteral("Booster deactivated*"), this);
  deactivated->setGeometry(kColumnX[0], 8, kColumnWidth, 15);
  deactivated->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  auto* activated = new QLabel(QStringLiteral("Booster activated"), this);
  activated->setGeometry(kColumnX[1], 8, kColumnWidth, 15);
  activated->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  const char* rows[] = {"Speed:", "Accell. Standard Drive:", "Accell. Aftb./Booster:",
                        "Y/P/R:", "YPR rate of change:",     "Booster fuel:"};
  // The rows start at 26 and step by 19, so the last one is at 121. Its field ends at 139, just
  // above the note at 142.
  for (int r = 0; r < 6; ++r) {
    auto* label = new QLabel(QString::fromLatin1(rows[r]), this);
    label->setGeometry(8, kRowTop + r * kRowPitch + 2, 128, 15);
  }
  for (const EditPlace& place : kPlaces) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("Edit%1").arg(place.edit));
    edit->setFrame(false);
    const int y = kRowTop + place.row * kRowPitch;
    const int x = kColumnX[place.column];
    if (place.slot < 0) {
      edit->setGeometry(x, y, kColumnWidth, 18);
    } else {
      // The third slot ends flush with a whole cell: for Edit9, 278 + 2 * 42 = 362, and 362 + 40 =
      // 402 = 278 + 124.
      edit->setGeometry(x + place.slot * kSlotPitch, y, kSlotWidth, 18);
    }
    // The row labels are not tied to the fields, so the name of the value tells a screen reader
    // which field has the focus.
    edit->setAccessibleName(QString::fromLatin1(
        kBoosterValueNames[static_cast<std::size_t>(kValueOfEdit[place.edit - 1])]));
    MakeNumberEdit(edit, dialogs_);
    edits_[static_cast<std::size_t>(place.edit - 1)] = edit;
  }
  afterburner_copy_label_ = new QLabel(this);
  afterburner_copy_label_->setObjectName(QStringLiteral("Label9"));
  afterburner_copy_label_->setGeometry(kColumnX[0] + 2, kRowTop + 2 * kRowPitch + 2, kColumnWidth,
                                       15);
  QPalette grey = afterburner_copy_label_->palette();
  grey.setColor(QPalette::WindowText, Qt::gray);
  afterburner_copy_label_->setPalette(grey);
  // The label repeats the text of Edit3 in the other column. The connection must be made before
  // the fields are filled below, or the label would stay empty until the first edit.
  connect(edits_[2], &QLineEdit::textChanged, afterburner_copy_label_, &QLabel::setText);

  auto* note = new QLabel(
      QStringLiteral("* These values are used while the booster is attached but not in use. Once "
                     "the booster is used up, the values from the main dialog are used."),
      this);
  note->setObjectName(QStringLiteral("Label10"));
  note->setWordWrap(true);
  note->setGeometry(8, 142, 242, 56);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("Button1"));
  ok->setGeometry(kDialogWidth - 77, 166, 68, 25);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { AcceptBoosterDialog(); });

  // Uses the same mapping as AcceptBoosterDialog, so a field writes back to the entry it was
  // filled from.
  for (std::size_t e = 0; e < edits_.size(); ++e) {
    edits_[e]->setText(QString::number(values_[static_cast<std::size_t>(kValueOfEdit[e])]));
  }
}

void TForm3::AcceptBoosterDialog() {
  // The check runs after the loop because it judges all the values together. An exception from the
  // conversion or the check ends the lambda, and Guarded then returns false.
  const bool converted = Guarded(dialogs_, [this] {
    for (std::size_t e = 0; e < edits_.size(); ++e) {
      values_[static_cast<std::size_t>(kValueOfEdit[e])] = StrToInt(Ss(edits_[e]->text()));
    }
    // A value the ship file could not give back is not taken either.
    const std::string fault = BoosterValuesFault(values_);
    if (!fault.empty()) throw Error(fault);
  });
  // After a failure the dialog stays open with the typed text, so the user can correct it and
  // press OK again.
  if (converted) accept();
}

}  // namespace zkv
