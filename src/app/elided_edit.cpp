/*
 * Draws a path shortened in the middle while the field is unfocused and too narrow. ShownText
 * measures against TextRect and paintEvent draws into the same rectangle, so the shortened text
 * fits where it is painted.
 */
#include "app/elided_edit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace zkv {

namespace {

// QLineEdit's own space between the frame and the text.
constexpr int kHorizontalMargin = 2;

}  // namespace

ElidedPathEdit::ElidedPathEdit(QWidget* parent) : QLineEdit(parent) {
  // textChanged also fires for setText, so the tool tip follows paths set by the program.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { setToolTip(text); });
}

QRect ElidedPathEdit::TextRect() const {
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  QRect rect = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
  rect = rect.marginsRemoved(textMargins());
  rect.adjust(kHorizontalMargin, 0, -kHorizontalMargin, 0);
  return rect;
}

QString ElidedPathEdit::ShownText() const {
  if (hasFocus()) return text();
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, TextRect().width());
}

void ElidedPathEdit::paintEvent(QPaintEvent* event) {
  const QString shown = ShownText();
  // Equal texts mean focus or enough room; the base class then paints cursor and selection too.
  if (shown == text()) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  painter.drawText(TextRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace zkv
