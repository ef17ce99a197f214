// Linked into a Qt Widgets program that the start-up benchmark starts: the
// program says "idle" on its standard output and quits as soon as its first
// window has been painted and the event loop has nothing left to do, the
// moment a user could start working. A start that paints another window
// first (a question, a message) ends at once with exit code 2: the game
// folder is not what the benchmark wants. Only Qt is used, so a reference
// program needs nothing of the editor.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace zkv::bench {

// The object name of the window the start ends with.
inline QString& IdleWindowName() {
  static QString name = QStringLiteral("Form1");
  return name;
}

class QuitWhenPainted : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!armed_ && event->type() == QEvent::Paint) {
      const auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && widget->isWindow()) {
        if (widget->objectName() != IdleWindowName()) std::_Exit(2);
        armed_ = true;
        // A zero timer runs once the events waiting now are done.
        QTimer::singleShot(0, qApp, [] {
          std::fputs("idle\n", stdout);
          std::fflush(stdout);
          QCoreApplication::quit();
        });
      }
    }
    return false;
  }

 private:
  bool armed_ = false;
};

inline void WatchForThePaint() { qApp->installEventFilter(new QuitWhenPainted(qApp)); }

}  // namespace zkv::bench

namespace {
void WatchForThePaint() { zkv::bench::WatchForThePaint(); }
Q_COREAPP_STARTUP_FUNCTION(WatchForThePaint)
}  // namespace
