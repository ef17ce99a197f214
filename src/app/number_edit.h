// The behaviour every numeric edit and every field of the pages shares.
#pragma once

#include <QColor>
#include <QString>

class QLineEdit;
class QWidget;

namespace zkv {

class Dialogs;

// The background of the edit that has the focus.
inline const QColor kFocusColour(0xA2, 0xDB, 0xDF);

inline constexpr const char* kOutOfRangeMessage =
    "Out of range. Please try a value less than 2000000001.";

// NumberKeyFilter (typed characters other than digits, backspace and "-" are
// dropped; pasting is not filtered), NumberEditEnter (the focus colour) and
// NumberEditExit (the window colour again; empty becomes "0"; a text that is
// no 32-bit integer shows the out-of-range message and becomes "2000000000").
void MakeNumberEdit(QLineEdit* edit, Dialogs& dialogs);

// Only NumberEditEnter and NumberEditExit (edits whose keys are not filtered).
void MakeCheckedEdit(QLineEdit* edit, Dialogs& dialogs);

// EnterMovesFocus: the Enter key moves the focus to the next control in tab
// order that accepts the focus.
void EnterMovesFocus(QWidget* control);
// EnterMovesFocus for every control inside root that takes the focus.
void EnterMovesFocusInside(QWidget* root);

// Whether a typed character passes NumberKeyFilter.
bool NumberKeyPasses(QChar character);
// The text NumberEditExit leaves in an edit, showing its message if needed.
QString NumberEditExitText(const QString& text, Dialogs& dialogs);

}  // namespace zkv
