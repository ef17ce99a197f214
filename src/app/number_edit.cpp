/*
 * Event filters that give line edits their number rules and let Enter act like Tab. One filter is
 * shared by number edits and checked edits: it drops unwanted characters (number edits only),
 * colours the edit while it has the focus, and on leaving hands the text to NumberEditExitText and
 * writes back what that returns. The permitted range travels as dynamic properties on the edit, so
 * the filter needs no link to whoever set it. A second filter moves the focus on Enter and marks
 * its control, so that it is installed once. Both filters are children of the control they watch
 * and are deleted with it.
 */
#include "app/number_edit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include "gamefile/errors.h"
#include "gamefile/numbers.h"
#include "qt/qt_text.h"
#include "session/dialogs.h"

namespace zkv {

namespace {

// SetNumberRange writes these properties and the exit check reads them each time the focus leaves,
// so a range may be set before or after the filter is installed and changed later. A missing
// property means the 32-bit limit.
constexpr const char* kLowProperty = "numberLow";
constexpr const char* kHighProperty = "numberHigh";

class NumberEditFilter : public QObject {
 public:
  NumberEditFilter(QLineEdit* edit, Dialogs& dialogs, bool filter_keys)
      : QObject(edit), edit_(edit), dialogs_(dialogs), filter_keys_(filter_keys) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        if (!filter_keys_) break;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) break;
        const QString text = key->text();
        // Returning true swallows the key. Only a single printable character is judged, so arrows,
        // Tab and Enter reach the edit, and the modifier test above lets shortcuts such as Ctrl+V
        // through.
        if (text.size() == 1 && text[0].isPrint() && !NumberKeyPasses(text[0])) return true;
        break;
      }
      case QEvent::FocusIn: {
        QPalette palette = edit_->palette();
        palette.setColor(QPalette::Base, kFocusColour);
        edit_->setPalette(palette);
        break;
      }
      case QEvent::FocusOut: {
        edit_->setPalette(QPalette());
        if (leaving_) break;
        leaving_ = true;
        const QVariant low = edit_->property(kLowProperty), high = edit_->property(kHighProperty);
        const QString text = NumberEditExitText(
            edit_->text(), dialogs_, low.isValid() ? low.toLongLong() : INT32_MIN,
            high.isValid() ? high.toLongLong() : INT32_MAX,
            edit_->accessibleName().isEmpty() ? edit_->objectName() : edit_->accessibleName());
        // An unchanged text is not set again, because setText moves the cursor and clears the undo
        // history.
        if (edit_ && text != edit_->text()) edit_->setText(text);
        leaving_ = false;
        break;
      }
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QLineEdit> edit_;
  Dialogs& dialogs_;
  bool filter_keys_;
  bool leaving_ = false;  // the message box takes the focus away once more
};

class EnterFilter : public QObject {
 public:
  explicit EnterFilter(QObject* parent) : QObject(parent) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
          !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->view()->isVisible()) {
          return QObject::eventFilter(watched, event);  // Enter picks the item in an open list
        }
        if (widget) {
          // The focus chain is a ring, so the walk ends when it comes back to the start. If no
          // control qualifies, Enter goes on to the control as usual.
          for (QWidget* next = widget->nextInFocusChain(); next && next != widget;
               next = next->nextInFocusChain()) {
            // The policy is a set of bits: StrongFocus contains TabFocus and qualifies, while
            // ClickFocus does not, so controls reached only with the mouse are passed over.
            if (next->window() == widget->window() && (next->focusPolicy() & Qt::TabFocus) &&
                next->isVisible() && next->isEnabled()) {
              next->setFocus(Qt::TabFocusReason);
              return true;
            }
          }
        }
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

// The position is not looked at, so a "-" in the middle passes here and is left to the check on
// leaving.
bool NumberKeyPasses(QChar character) {
  return (character >= QLatin1Char('0') && character <= QLatin1Char('9')) ||
         character == QLatin1Char('-') || character == QChar(8);
}

// With a range of 0 to 100, "250" shows the range error and gives "100", and "-5" gives "0". A
// number within the range comes back exactly as typed.
QString NumberEditExitText(const QString& text, Dialogs& dialogs, std::int64_t low,
                           std::int64_t high, const QString& field) {
  if (text.isEmpty()) return QStringLiteral("0");
  const std::optional<std::int64_t> value = TryParseWhole(Ss(text));
  if (!value) {
    dialogs.ShowError(ConvertError(Ss(text)).what());
    return QStringLiteral("0");
  }
  if (*value < low || *value > high) {
    dialogs.ShowError(RangeText(Ss(field), *value, low, high));
    return QString::number(*value < low ? low : high);
  }
  return text;
}

void SetNumberRange(QLineEdit* edit, std::int64_t low, std::int64_t high) {
  edit->setProperty(kLowProperty, QVariant::fromValue<qlonglong>(low));
  edit->setProperty(kHighProperty, QVariant::fromValue<qlonglong>(high));
}

void MakeNumberEdit(QLineEdit* edit, Dialogs& dialogs) {
  edit->installEventFilter(new NumberEditFilter(edit, dialogs, true));
  EnterMovesFocus(edit);
}

void MakeCheckedEdit(QLineEdit* edit, Dialogs& dialogs) {
  edit->installEventFilter(new NumberEditFilter(edit, dialogs, false));
  EnterMovesFocus(edit);
}

void EnterMovesFocus(QWidget* control) {
  // The mark lets EnterMovesFocusInside run over a page whose edits already got the filter from
  // MakeNumberEdit.
  if (control->property("enterMovesFocus").toBool()) return;
  control->setProperty("enterMovesFocus", true);
  control->installEventFilter(new EnterFilter(control));
}

void EnterMovesFocusInside(QWidget* root) {
  for (QWidget* child : root->findChildren<QWidget*>()) {
    // Other buttons are left out, so Enter keeps its usual meaning on them.
    if (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) ||
        qobject_cast<QListWidget*>(child) ||
        (qobject_cast<QAbstractButton*>(child) && child->inherits("QCheckBox"))) {
      EnterMovesFocus(child);
    }
  }
}

}  // namespace zkv
