// Every caption of every page fits where it stands, at the device-pixel
// ratios of common screens (1, 1.5 and 2) and in the font the window uses:
// a label's text fits its width and height and keeps clear of the field it
// labels, a check box's or button's caption fits beside its indicator or
// inside its bevel, and no control reaches out of the widget it sits in.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <cmath>

#include "app/badge_lists.h"
#include "app/main_window.h"
#include "app/page.h"
#include "gamefile/ini_file.h"
#include "install/setup_window.h"
#include "ships/booster_dialog.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/demo_game.h"

namespace zkv {
namespace {

constexpr qreal kRatios[] = {1.0, 1.5, 2.0};
// The least room between a label's text and the field it labels.
constexpr qreal kGap = 2;

// The caption as drawn: "&" marks the mnemonic, "&&" is one "&".
QString Drawn(const QString& caption) {
  QString text;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    text += caption[i];
  }
  return text;
}

// How wide the text is when drawn at the ratio: the pen's advance or, where a
// glyph reaches beyond it, its rightmost ink (in logical pixels).
qreal DrawnWidth(const QString& text, const QFont& font, qreal ratio) {
  const QFontMetricsF metrics(font);
  const qreal advance = metrics.horizontalAdvance(text);
  const qreal pad = metrics.height();
  QImage image(QSize(static_cast<int>(std::ceil((advance + 2 * pad) * ratio)),
                     static_cast<int>(std::ceil(3 * pad * ratio))),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(pad, pad + metrics.ascent()), text);
  }
  int right = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = image.width() - 1; x > right; --x) {
      if (qAlpha(line[x]) > 0) right = x;
    }
  }
  const qreal ink = right < 0 ? 0 : (right + 1) / ratio - pad;
  return std::max(advance, ink);
}

std::string Describe(const QWidget* widget) {
  return std::string(widget->metaObject()->className()) + " \"" +
         widget->objectName().toStdString() + "\"";
}

std::string Caption(const QString& text) { return " (\"" + text.toStdString() + "\")"; }

void CheckLabel(QLabel* label, qreal ratio, std::vector<std::string>& faults) {
  if (label->text().isEmpty() || label->textFormat() == Qt::RichText) return;
  const QString text = Drawn(label->text());
  const QFontMetricsF metrics(label->font());
  const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                    -label->margin(), -label->margin());
  if (label->wordWrap()) {
    if (label->heightForWidth(label->width()) > label->height()) {
      faults.push_back(Describe(label) + Caption(text) +
                       " wraps to more lines than it has room for");
    }
    return;
  }
  const qreal width = DrawnWidth(text, label->font(), ratio);
  if (width > room.width()) {
    faults.push_back(Describe(label) + Caption(text) + " needs " + std::to_string(width) +
                     " pixels, has " + std::to_string(room.width()));
  }
  if (metrics.height() > room.height() + 1) {
    faults.push_back(Describe(label) + Caption(text) + " is cut at its foot");
  }
  // Nor does its text run up to the right edge of the window or page.
  const bool right_aligned = label->alignment() & Qt::AlignRight;
  const qreal text_right = label->mapTo(label->window(), QPoint(0, 0)).x() + room.x() +
                           (right_aligned ? room.width() : width);
  QWidget* top = label->parentWidget();
  while (top && !top->isWindow() && !qobject_cast<Page*>(top)) top = top->parentWidget();
  if (top && text_right + kGap > top->mapTo(label->window(), QPoint(top->width(), 0)).x()) {
    faults.push_back(Describe(label) + Caption(text) + " runs up to the edge of " + Describe(top));
  }
  // The text keeps clear of the field it labels when that stands right of it.
  QWidget* buddy = label->buddy();
  if (buddy && buddy->parentWidget() == label->parentWidget() && buddy->isVisibleTo(label) &&
      buddy->x() >= label->x()) {
    const qreal text_end = label->x() + room.x() + (right_aligned ? room.width() : width);
    const QRect field = buddy->geometry();
    const bool same_line =
        field.top() < label->geometry().bottom() && field.bottom() > label->geometry().top();
    if (same_line && text_end + kGap > field.left()) {
      faults.push_back(Describe(label) + Caption(text) + " touches " + Describe(buddy));
    }
  }
}

void CheckButton(QAbstractButton* button, qreal ratio, std::vector<std::string>& faults) {
  if (button->text().isEmpty()) return;
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.rect = button->rect();
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<QCheckBox*>(button)) contents = QStyle::SE_CheckBoxContents;
  if (qobject_cast<QRadioButton*>(button)) contents = QStyle::SE_RadioButtonContents;
  const QRect room = button->style()->subElementRect(contents, &option, button);
  const QString text = Drawn(button->text());
  const qreal width = DrawnWidth(text, button->font(), ratio);
  if (width > room.width()) {
    faults.push_back(Describe(button) + Caption(text) + " needs " + std::to_string(width) +
                     " pixels, has " + std::to_string(room.width()));
  }
}

// Every line of a list ends short of the list's edge (a name too long for it
// is elided, not cut), and a line whose text does not fit carries the whole
// text as its tooltip.
void CheckListLines(QListWidget* list, std::vector<std::string>& faults) {
  const QImage picture = list->viewport()->grab().toImage();
  const QFontMetrics metrics(list->font());
  for (int row = 0; row < list->count(); ++row) {
    const QListWidgetItem* item = list->item(row);
    const QRect line = list->visualItemRect(item).intersected(picture.rect());
    if (line.height() < 4 || line.width() < 4) continue;
    // The line's own background, inside a frame it may have.
    const QColor background = picture.pixelColor(line.right() - 1, line.top() + 1);
    bool cut = false;
    for (int y = line.top() + 2; y < line.bottom() && !cut; ++y) {
      for (int x = line.right() - 2; x < line.right(); ++x)
        cut |= picture.pixelColor(x, y) != background;
    }
    const std::string what = Describe(list) + " line \"" + item->text().toStdString() + "\"";
    if (cut) faults.push_back(what + " is cut at the list's edge");
    if (metrics.horizontalAdvance(item->text()) > line.width() - 7 - kBadgeSize &&
        item->toolTip() != item->text()) {
      faults.push_back(what + " is wider than the list and has no tooltip with its text");
    }
  }
}

// A number field shows five digits whole.
void CheckNumberField(QLineEdit* edit, std::vector<std::string>& faults) {
  bool number = false;
  edit->text().toLongLong(&number);
  if (!number) return;
  const QString largest = QStringLiteral("99999");
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->rect();
  option.lineWidth =
      edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
  const QRect room = edit->style()
                         ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                         .marginsRemoved(edit->textMargins());
  // QLineEdit keeps 2 pixels each side of its text.
  const int width = QFontMetrics(edit->font()).horizontalAdvance(largest) + 4;
  if (width > room.width()) {
    faults.push_back(Describe(edit) + " needs " + std::to_string(width) + " pixels for " +
                     largest.toStdString() + ", has " + std::to_string(room.width()));
  }
}

// Every caption of the widget's visible children at the ratio, and every
// child that reaches out of its parent.
std::vector<std::string> Faults(QWidget* top, qreal ratio) {
  std::vector<std::string> faults;
  for (QWidget* widget : top->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(top) || widget->isWindow()) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) CheckLabel(label, ratio, faults);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) CheckButton(button, ratio, faults);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) CheckNumberField(edit, faults);
    if (auto* list = qobject_cast<QListWidget*>(widget)) CheckListLines(list, faults);
    if (widget->parentWidget() && !widget->parentWidget()->rect().contains(widget->geometry())) {
      faults.push_back(Describe(widget) + " reaches out of " + Describe(widget->parentWidget()));
    }
    // Nothing stands flush against the page's or the dialog's edge (its frame).
    const QRect on_top(widget->mapTo(top, QPoint(0, 0)), widget->size());
    if (widget->parentWidget() == top &&
        !top->rect().adjusted(kGap, kGap, -kGap, -kGap).contains(on_top)) {
      faults.push_back(Describe(widget) + " stands against the edge of " + Describe(top));
    }
  }
  return faults;
}

TEST(PageLayoutCheckTest, TheCheckFindsACutCaptionAndATouchingLabel) {
  QWidget page;
  page.setFont([] {
    QFont font;
    font.setPixelSize(11);
    return font;
  }());
  page.resize(200, 100);
  auto* edit = new QWidget(&page);
  edit->setGeometry(44, 10, 50, 19);
  MakeLabel(QStringLiteral("Ammunition:"), &page, edit)->setGeometry(8, 12, 36, 15);
  auto* box = new QCheckBox(QStringLiteral("A rather long caption"), &page);
  box->setGeometry(8, 40, 40, 17);
  auto* numbers = new QLineEdit(QStringLiteral("0"), &page);
  numbers->setGeometry(100, 10, 30, 19);
  // A list that cuts its line and gives no tooltip: two faults.
  auto* list = new QListWidget(&page);
  list->setTextElideMode(Qt::ElideNone);
  list->setGeometry(100, 40, 60, 40);
  list->addItem(QStringLiteral("Ember Wisp = Halden Freighter"));
  page.show();
  for (const qreal ratio : kRatios) EXPECT_EQ(Faults(&page, ratio).size(), 6u) << ratio;
}

class PageLayoutTest : public ::testing::Test {
 protected:
  void Check(QWidget* top, const std::string& name) {
    for (const qreal ratio : kRatios) {
      for (const std::string& fault : Faults(top, ratio)) {
        ADD_FAILURE() << name << " at " << ratio << "x: " << fault;
      }
    }
  }
  testing::ScriptedDialogs dialogs_;
  testing::RecordingLauncher launcher_;
};

TEST_F(PageLayoutTest, EveryCaptionOfEveryPageFits) {
  testing::TempDir dir;
  testkit::DemoOptions options;
  options.ask_backup = false;
  testkit::writeDemoGame(dir.path(), options);
  // Two ships exchanged: the switcher's longest lines.
  IniFile(GameDir(dir.str()).Path("Ships\\switch.dat"))
      .WriteStrings("swships",
                    {{"Ember Wisp", "Halden Freighter"}, {"Halden Freighter", "Ember Wisp"}});
  dialogs_.AllowUnscriptedMessages(true);  // start-up messages of the demo game
  TForm1 form(GameDir(dir.str()), CommandLine{}, dialogs_, launcher_);
  form.FormCreate();
  form.show();
  for (int position = 0; position < form.PageControl()->count(); ++position) {
    form.SetPageVisible(position, true);
    form.PageControl()->setCurrentIndex(position);
    QWidget* page = form.PageControl()->widget(position);
    Check(page, page->objectName().toStdString());
  }
}

TEST_F(PageLayoutTest, TheBoosterDialogAndTheInstallerFit) {
  std::array<std::int32_t, kBoosterValueCount> values{};
  TForm3 booster(values, dialogs_);
  booster.show();
  Check(&booster, "TForm3");
  // The two column heads read as two: a clear gap lies between their texts.
  QLabel* heads[2] = {nullptr, nullptr};
  for (QLabel* label : booster.findChildren<QLabel*>()) {
    if (label->text() == "Booster deactivated*") heads[0] = label;
    if (label->text() == "Booster activated") heads[1] = label;
  }
  ASSERT_TRUE(heads[0] && heads[1]);
  for (const qreal ratio : kRatios) {
    const auto text_span = [ratio](const QLabel* label) {
      const qreal width = DrawnWidth(label->text(), label->font(), ratio);
      const QRect room = label->geometry();
      const qreal left = label->alignment() & Qt::AlignRight     ? room.right() + 1 - width
                         : label->alignment() & Qt::AlignHCenter ? room.center().x() - width / 2
                                                                 : room.left();
      return std::pair{left, left + width};
    };
    EXPECT_GE(text_span(heads[1]).first - text_span(heads[0]).second, 12) << ratio;
  }
  TShellShortCut shortcuts;
  TFormSetup setup({"/setup/", "/games/Vorune/", "/games/Umbrex/", "/home/pat/zkvedit/", ""},
                   dialogs_, launcher_, shortcuts);
  setup.show();
  Check(&setup, "TFormSetup");
}

}  // namespace
}  // namespace zkv
