/*
 * Checks the failure screen in three ways: its texts and the blink state that flips with each
 * timer step, the red frame painted into an off-screen image, and closing by a mouse press. The
 * window hides the pointer through the application's override cursor, which is not tied to one
 * widget, so closing has to give it back.
 */
#include "app/guru_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

namespace zkv {
namespace {

TEST(GuruWindowTest, TextsAndTheBlinkingFrame) {
  TGuruMeditation guru;
  EXPECT_EQ(guru.findChild<QLabel*>("Label2")->text(),
            "Software Failure.   Press left mouse button to continue.");
  EXPECT_EQ(guru.findChild<QLabel*>("Label1")->text(), "Guru Meditation #80008031.48454C50");
  EXPECT_EQ(guru.findChild<QLabel*>("Label3")->height(), 90);
  EXPECT_TRUE(guru.findChild<QLabel*>("Label1")->font().bold());
  // Creation runs the timer step once: the window opens without the frame.
  EXPECT_EQ(guru.BlinkState(), 1);
  guru.TimerStep();
  EXPECT_EQ(guru.BlinkState(), 0);
  guru.TimerStep();
  EXPECT_EQ(guru.BlinkState(), 1);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BlankCursor);
}

TEST(GuruWindowTest, TheRedBandEnclosesBothTextLines) {
  const int width = 673;
  QImage image(width, 273, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  TGuruMeditation::PaintFailureFrame(painter, width);
  painter.end();
  const QRgb red = qRgb(255, 0, 0), black = qRgb(0, 0, 0);
  // With width 673 the band spans x 1 to 670 and y 64 to 157: these four points lie on it, the
  // next four just outside.
  EXPECT_EQ(image.pixel(1, 64), red);
  EXPECT_EQ(image.pixel(width - 3, 157), red);
  EXPECT_EQ(image.pixel(5, 100), red);
  EXPECT_EQ(image.pixel(width - 8, 100), red);
  EXPECT_EQ(image.pixel(0, 64), black);
  EXPECT_EQ(image.pixel(1, 63), black);
  EXPECT_EQ(image.pixel(width - 2, 100), black);
  EXPECT_EQ(image.pixel(100, 158), black);
  for (int y = 90; y < 132; ++y) EXPECT_EQ(image.pixel(width / 2, y), black) << y;  // the text
  EXPECT_EQ(image.pixel(6, 70), black);
  EXPECT_EQ(image.pixel(width - 9, 151), black);
}

TEST(GuruWindowTest, AnyMouseButtonClosesAndThePointerComesBack) {
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    auto* guru = new TGuruMeditation;
    guru->show();
    QTest::mousePress(guru->findChild<QLabel*>("Label2"), button);
    EXPECT_FALSE(guru->isVisible());
    // Checked before the delete, so the press itself must bring the pointer back, not the
    // destructor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    delete guru;
  }
}

}  // namespace
}  // namespace zkv
