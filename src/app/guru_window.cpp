/*
 * Shows a frameless modal screen whose text labels lie over a frame painted by the dialog itself.
 * A timer flips the blink state and requests a repaint, and paintEvent reads that state to decide
 * whether the frame appears. The pointer is hidden for the whole application meanwhile, and both
 * closing and destruction lead to its single restoration.
 */
#include "app/guru_window.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace zkv {

namespace {

QFont FailureFont() {
  QFont font(QStringLiteral("Terminal"));
  // QFontInfo describes the font really found, so a proportional substitute for "Terminal" is
  // noticed. The fallback replaces the whole font, which is why size and weight are set after it.
  if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(21);
  font.setBold(true);
  return font;
}

}  // namespace

TGuruMeditation::TGuruMeditation(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("GuruMeditation"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setModal(true);
  resize(673, 273);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::black);
  palette.setColor(QPalette::WindowText, Qt::red);
  setPalette(palette);
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const struct {
    const char* name;
    int height;
    const char* text;
  } labels[] = {
      {"Label3", 90, ""},
      {"Label2", 24, "Software Failure.   Press left mouse button to continue."},
      // 18 pixels apart from the line above; tall enough for the font's descent.
      {"Label1", 24, "Guru Meditation #80008031.48454C50"},
  };
  for (const auto& plan : labels) {
    auto* label = new QLabel(QString::fromLatin1(plan.text), this);
    label->setObjectName(QString::fromLatin1(plan.name));
    label->setFixedHeight(plan.height);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(FailureFont());
    // The first label is 90 pixels tall and reaches over the frame's top edge at 64, so the labels
    // must let the dialog's painting show through.
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setPalette(palette);
    label->installEventFilter(this);
    layout->addWidget(label);
  }
  layout->addStretch(1);

  blink_timer_ = new QTimer(this);
  blink_timer_->setObjectName(QStringLiteral("Timer1"));
  blink_timer_->setInterval(680);
  connect(blink_timer_, &QTimer::timeout, this, &TGuruMeditation::TimerStep);
  blink_timer_->start();

  // Full screen also without a window manager to do it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
  setWindowState(Qt::WindowFullScreen);
  // Override cursors form a stack; pointer_hidden_ records this one push so that it is popped
  // exactly once.
  QApplication::setOverrideCursor(Qt::BlankCursor);
  pointer_hidden_ = true;
  // Moves the state from 2 to 1, so the frame first appears at the first timer tick.
  TimerStep();
}

TGuruMeditation::~TGuruMeditation() { RestorePointer(); }

void TGuruMeditation::TimerStep() {
  // update() only schedules painting, so the repaint already sees the state set on the next line.
  update();
  blink_state_ = blink_state_ == 1 ? 0 : 1;
}

void TGuruMeditation::PaintFailureFrame(QPainter& painter, int width) {
  // The band between the rectangle (1, 64)-(W-2, 158) and the rectangle
  // (5, 69)-(W-7, 153), outlines included, right and bottom edges exclusive.
  painter.fillRect(QRect(QPoint(1, 64), QPoint(width - 3, 157)), Qt::red);
  // QRect takes both corners as included. At width 640 red covers x 1 to 637 and black 6 to 631,
  // leaving 5 red pixels on the left and 6 on the right.
  painter.fillRect(QRect(QPoint(6, 70), QPoint(width - 9, 151)), Qt::black);
}

void TGuruMeditation::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (blink_state_ == 0) PaintFailureFrame(painter, width());
}

void TGuruMeditation::mousePressEvent(QMouseEvent*) { close(); }

bool TGuruMeditation::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    close();
    // Stops the press here, so it does not travel on from the label to mousePressEvent.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TGuruMeditation::closeEvent(QCloseEvent* event) {
  RestorePointer();
  QDialog::closeEvent(event);
}

void TGuruMeditation::RestorePointer() {
  // The flag makes a second call harmless: after closeEvent the destructor would otherwise pop a
  // cursor set by someone else.
  if (pointer_hidden_) {
    QApplication::restoreOverrideCursor();
    pointer_hidden_ = false;
  }
}

}  // namespace zkv
