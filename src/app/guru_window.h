// The failure screen: black, red fixed-pitch text and a red frame that blinks
// around it every 680 ms. Any mouse button closes it.
#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace zkv {

class TGuruMeditation : public QDialog {
  Q_OBJECT

 public:
  explicit TGuruMeditation(QWidget* parent = nullptr);
  ~TGuruMeditation() override;

  // 2 at creation, then 1 (frame hidden) and 0 (frame shown) in turn.
  int BlinkState() const { return blink_state_; }
  void TimerStep();
  // Draws the frame for a client area of the given width.
  static void PaintFailureFrame(QPainter& painter, int width);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void RestorePointer();

  int blink_state_ = 2;
  bool pointer_hidden_ = false;
  QTimer* blink_timer_;
};

}  // namespace zkv
