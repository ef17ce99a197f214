// What the start-up benchmark starts: the editor as zkvedit runs it; with
// "--text-window", a Qt Widgets window of the editor's size that shows one
// line of text (the reference: like any window with words in it, it loads
// the font database and a font); with "--blank-window", the same window
// without the text (which leaves the fonts alone until after it is idle). Each
// ends as soon as its first window has been painted and the event loop has
// nothing left to do: the moment a user could start working. A start that
// shows any other window first (a question, a message) ends at once with
// exit code 2: the benchmark's game folder is not what it should be.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/program.h"

namespace {

QString g_window_name = QStringLiteral("Form1");  // the window the start ends with

class QuitWhenPainted : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!armed_ && event->type() == QEvent::Paint) {
      const auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && widget->isWindow()) {
        if (widget->objectName() != g_window_name) std::_Exit(2);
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

void WatchForThePaint() { qApp->installEventFilter(new QuitWhenPainted(qApp)); }
Q_COREAPP_STARTUP_FUNCTION(WatchForThePaint)

}  // namespace

int main(int argc, char** argv) {
  const bool text = argc > 1 && std::strcmp(argv[1], "--text-window") == 0;
  if (text || (argc > 1 && std::strcmp(argv[1], "--blank-window") == 0)) {
    QApplication app(argc, argv);
    g_window_name = QStringLiteral("BlankWindow");
    QWidget window;
    window.setObjectName(g_window_name);
    window.setFixedSize(464, 464);
    if (text) (new QLabel(QStringLiteral("A window with one line of text."), &window))->move(8, 8);
    window.show();
    return QApplication::exec();
  }
  return zkv::RunProgram(argc, argv);
}
