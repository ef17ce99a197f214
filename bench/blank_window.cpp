// The reference of the start-up benchmark: a blank Qt Widgets window of the
// editor's main window's size, a program of its own that links Qt Widgets
// and nothing of the editor, ended by the same idle probe as the editor.
#include <QApplication>
#include <QWidget>

#include "idle_probe.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zkv::bench::IdleWindowName() = QStringLiteral("BlankWindow");
  QWidget window;
  window.setObjectName(zkv::bench::IdleWindowName());
  window.setFixedSize(464, 464);
  window.show();
  return QApplication::exec();
}
