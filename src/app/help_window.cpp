#include "app/help_window.h"

#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

// The help page is a resource of a static library: it must be registered by
// hand (from the global namespace), or the linker leaves it out.
static void RegisterHelpResource() { Q_INIT_RESOURCE(help); }

namespace zkv {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  RegisterHelpResource();
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("ZKVEdit Help"));
  resize(520, 560);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  browser_->setSource(QUrl(QStringLiteral("qrc:/help/zkvedit.html")));
  layout->addWidget(browser_);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  // Esc closes the help, as it closes a dialog (the browser passes it on).
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void HelpWindow::ShowContext(int context) {
  browser_->scrollToAnchor(QStringLiteral("ctx%1").arg(context));
  show();
  raise();
  activateWindow();
}

}  // namespace zkv
