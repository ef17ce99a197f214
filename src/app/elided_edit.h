// An edit for a path: while it does not have the focus and its text is wider
// than the field, it shows the text elided in the middle ("/home/pat/…/Umbrex/"),
// so that both the start and the end of the path stay in view. Focused, it is
// a plain edit; the text itself never changes, and the tool tip holds it whole.
#pragma once

#include <QLineEdit>

namespace zkv {

class ElidedPathEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit ElidedPathEdit(QWidget* parent = nullptr);

  // What the field shows now: the text, or the text elided in the middle.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect TextRect() const;
};

}  // namespace zkv
