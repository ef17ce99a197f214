// The program's help, shown in a browser window at a topic; Esc closes it.
#pragma once

#include <QWidget>

class QTextBrowser;

namespace zkv {

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  // Shows the topic of a help context (10000 is the contents).
  void ShowContext(int context);
  QTextBrowser* browser() const { return browser_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTextBrowser* browser_;
};

}  // namespace zkv
