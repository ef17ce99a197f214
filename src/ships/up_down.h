// An up/down arrow pair tied to an edit: each click adds or takes away the
// increment, kept within the range; the Up and Down keys in the edit do the
// same.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace zkv {

class UpDown : public QWidget {
  Q_OBJECT

 public:
  UpDown(QLineEdit* associate, int minimum, int maximum, int increment, const char* object_name,
         QWidget* parent);

  // steps > 0 up, < 0 down.
  void Step(int steps);
  int Position() const { return position_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* edit_;
  int minimum_, maximum_, increment_;
  int position_ = 0;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace zkv
