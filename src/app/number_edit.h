// The behaviour every numeric edit and every field of the pages shares.
#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

class QLineEdit;
class QWidget;

namespace zkv {

class Dialogs;

// The background of the edit that has the focus.
inline const QColor kFocusColour(0xA2, 0xDB, 0xDF);

// NumberKeyFilter (typed characters other than digits, backspace and "-" are
// dropped; pasting is not filtered), NumberEditEnter (the focus colour) and
// NumberEditExit (the window colour again; empty becomes "0"; a number
// outside the edit's range shows the range error, the one text every save
// shows for it, and becomes the nearest end of the range; a text that is no
// number shows the conversion error and becomes "0").
void MakeNumberEdit(QLineEdit* edit, Dialogs& dialogs);

// The values the edit's field takes (the 32-bit range unless set): the range
// NumberEditExit holds it to, named in the message by its accessible name.
void SetNumberRange(QLineEdit* edit, std::int64_t low, std::int64_t high);

// Only NumberEditEnter and NumberEditExit (edits whose keys are not filtered).
void MakeCheckedEdit(QLineEdit* edit, Dialogs& dialogs);

// EnterMovesFocus: the Enter key moves the focus to the next control in tab
// order that accepts the focus.
void EnterMovesFocus(QWidget* control);
// EnterMovesFocus for every control inside root that takes the focus.
void EnterMovesFocusInside(QWidget* root);

// Whether a typed character passes NumberKeyFilter.
bool NumberKeyPasses(QChar character);
// The text NumberEditExit leaves in an edit of the field `field`, showing
// its message (one error box) if needed.
QString NumberEditExitText(const QString& text, Dialogs& dialogs, std::int64_t low = INT32_MIN,
                           std::int64_t high = INT32_MAX, const QString& field = {});

}  // namespace zkv
