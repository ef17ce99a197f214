/*
 * Steps the whole number in a line edit from two arrow buttons or the Up and Down keys. Both ways
 * end in Step, which starts from the edit's text and writes the new number back there. The class
 * declares no signal of its own, so other code learns of a step through the edit, which must exist
 * as long as steps can be made.
 */
#include "ships/up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "gamefile/numbers.h"
#include "qt/qt_text.h"

namespace zkv {

UpDown::UpDown(QLineEdit* associate, int minimum, int maximum, int increment,
               const char* object_name, QWidget* parent)
    : QWidget(parent),
      edit_(associate),
      minimum_(minimum),
      maximum_(maximum),
      increment_(increment),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)) {
  setObjectName(QString::fromLatin1(object_name));
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {up_, down_}) {
    // The arrows take no focus, so a click leaves the cursor in the edit.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
  }
  up_->setObjectName(QString::fromLatin1(object_name) + QStringLiteral("Up"));
  down_->setObjectName(QString::fromLatin1(object_name) + QStringLiteral("Down"));
  // The edit's accessible name is copied once, so it must be set before this constructor runs.
  up_->setAccessibleName(associate->accessibleName() + QStringLiteral(" up"));
  down_->setAccessibleName(associate->accessibleName() + QStringLiteral(" down"));
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  edit_->installEventFilter(this);
}

void UpDown::Step(int steps) {
  // The edit's number is the position, as long as it holds one.
  if (const auto typed = TryStrToInt(Ss(edit_->text()))) {
    position_ = std::clamp(*typed, minimum_, maximum_);
  }
  // With a range of 0 to 100 and an increment of 10, a typed 250 counts as 100 and one step down
  // gives 90. Text that is no number steps from the last position, at first 0.
  position_ = std::clamp(position_ + steps * increment_, minimum_, maximum_);
  const QString text = QString::number(position_);
  if (edit_->text() != text) edit_->setText(text);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress && isEnabled()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? 1 : -1);
      // The key stops here and does not reach the edit; a disabled pair lets it through.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void UpDown::resizeEvent(QResizeEvent*) {
  // For an odd height the lower arrow gets the spare pixel: 25 splits into 12 and 13.
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace zkv
