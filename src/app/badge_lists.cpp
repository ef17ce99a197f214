/*
 * Draws the lines of ship and weapon lists, each with a round alignment badge in front of its
 * text. DrawListItem does the drawing for both kinds of widget: the delegate calls it for the rows
 * of a list box or an opened drop-down, and BadgeComboBox::paintEvent calls it for the closed box.
 * The widgets hold a reference to the caller's settings pointer, not a copy, so they can be built
 * while it is still null and pick up the settings once it is set. That pointer must outlive them.
 */
#include "app/badge_lists.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <array>

#include "gamefile/ini_file.h"
#include "gamefile/settings_keys.h"
#include "qt/qt_text.h"
#include "session/list_items.h"

namespace zkv {

namespace {

QPixmap MakeBadge(QColor disc, QChar letter) {
  QPixmap badge(kBadgeSize, kBadgeSize);
  // A new pixmap has undefined contents, so it is filled before the disc is drawn; the corners
  // outside the disc stay white.
  badge.fill(Qt::white);
  QPainter painter(&badge);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(Qt::black, 1.0));
  painter.setBrush(disc);
  // The half-pixel offset puts the 1-pixel outline on whole pixels: the ellipse runs from 0.5 to
  // 14.5, so its pen covers 0 to 15 and is not cut off at the edge.
  painter.drawEllipse(QRectF(0.5, 0.5, kBadgeSize - 1.0, kBadgeSize - 1.0));
  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(10);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, 0, kBadgeSize, kBadgeSize), Qt::AlignCenter, QString(letter));
  return badge;
}

}  // namespace

// The badges are drawn once, on the first call, which must come after the QApplication exists
// because QPixmap needs it. at() throws for a value outside 0..3, so callers check the range
// first.
const QPixmap& AlignmentBadge(int value) {
  static const std::array<QPixmap, 4> badges = {
      MakeBadge(QColor(0xA0, 0xA0, 0xFF), QLatin1Char('V')),
      MakeBadge(QColor(0xFF, 0x60, 0x00), QLatin1Char('S')),
      MakeBadge(QColor(0x60, 0xA0, 0x00), QLatin1Char('A')),
      MakeBadge(QColor(0xFF, 0xFF, 0x40), QLatin1Char('?')),
  };
  return badges.at(static_cast<std::size_t>(value));
}

void DrawListItem(QPainter& painter, const QRect& rect, const QString& text, bool list_box,
                  const QColor& background, const QColor& text_colour, const QFont& font,
                  const IniFile& info) {
  const bool silver = list_box && text.contains(QLatin1Char('='));
  painter.fillRect(rect, silver ? QColor(0xC0, 0xC0, 0xC0) : background);
  const std::string name = BadgeNameOf(Ss(text));
  const int alignment = info.ReadInteger(settings::kAlign, name, 3);
  // The background is already filled here, so a value outside 0..3 leaves a line with neither
  // badge nor text.
  if (alignment < 0 || alignment > 3) return;
  painter.drawPixmap(rect.left() + 3, rect.top() + 1, AlignmentBadge(alignment));
  painter.setFont(font);
  // On silver the selection's light text would not read; the delegate marks
  // the selected line with a frame instead.
  painter.setPen(silver ? QColor(Qt::black) : text_colour);
  const QRect text_rect(rect.left() + 7 + kBadgeSize, rect.top() + 2, rect.width() - 7 - kBadgeSize,
                        rect.height() - 2);
  // A name wider than the line loses its middle, so both of an exchange's
  // names still show.
  const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideMiddle, text_rect.width() - 2);
  painter.drawText(text_rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

BadgeItemDelegate::BadgeItemDelegate(const IniFile*& info, bool list_box, QObject* parent)
    : QStyledItemDelegate(parent), info_(info), list_box_(list_box) {}

void BadgeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& palette = option.palette;
  const QColor background =
      selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
  const QColor text_colour =
      selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
  const QString text = index.data(Qt::DisplayRole).toString();
  // DrawListItem changes the painter's font and pen; the view uses the same painter for the next
  // rows, so its state is saved and restored.
  painter->save();
  if (info_) {
    DrawListItem(*painter, option.rect, text, list_box_, background, text_colour, option.font,
                 *info_);
    if (selected && list_box_ && text.contains(QLatin1Char('='))) {
      painter->setPen(QPen(palette.color(QPalette::Highlight), 1));
      // drawRect with a 1-pixel pen covers one pixel more than the rectangle's width and height,
      // so the rectangle is shrunk by one to keep the frame inside the line.
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
  } else {
    painter->fillRect(option.rect, background);
  }
  painter->restore();
}

QSize BadgeItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(kListItemHeight);
  // Adds the same 22 pixels by which DrawListItem moves the text to the right.
  size.setWidth(size.width() + 7 + kBadgeSize);
  return size;
}

BadgeListBox::BadgeListBox(const IniFile*& info, const char* object_name, QWidget* parent)
    : QListWidget(parent) {
  setObjectName(QString::fromLatin1(object_name));
  // setItemDelegate does not take ownership; the delegate is deleted because the list box is its
  // parent.
  setItemDelegate(new BadgeItemDelegate(info, true, this));
  setUniformItemSizes(true);
}

BadgeComboBox::BadgeComboBox(const IniFile*& info, const char* object_name, QWidget* parent)
    : QComboBox(parent), info_(info) {
  setObjectName(QString::fromLatin1(object_name));
  setItemDelegate(new BadgeItemDelegate(info, false, this));
}

void BadgeComboBox::showPopup() {
  // Has to be set before the base class opens the list, which takes its size from the view.
  if (drop_down_width_ > 0) view()->setMinimumWidth(drop_down_width_);
  QComboBox::showPopup();
}

void BadgeComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The text is copied before the option is cleared, because it is drawn below with its badge
  // instead of by the style.
  const QString text = option.currentText;
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  if (text.isEmpty() || !info_) return;
  // Centres a 17-pixel line in the edit field: with the centre at y = 12 it starts at 12 - 8 = 4
  // and ends at 20.
  QRect line(field.left(), field.center().y() - kListItemHeight / 2, field.width(),
             kListItemHeight);
  DrawListItem(painter, line, text, false, palette().color(QPalette::Base),
               palette().color(QPalette::Text), font(), *info_);
}

}  // namespace zkv
