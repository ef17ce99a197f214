#include "app/help_window.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace zkv {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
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

void HelpWindow::ShowContext(int context) {
  browser_->scrollToAnchor(QStringLiteral("ctx%1").arg(context));
  show();
  raise();
  activateWindow();
}

}  // namespace zkv
