#include "app/qt_launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "app/qt_text.h"

namespace zkv {

bool QtLauncher::Start(const StartCommand& command) {
  QStringList arguments;
  for (const auto& argument : command.arguments) arguments << Qs(argument);
  return QProcess::startDetached(Qs(command.program), arguments, Qs(command.working_folder));
}

void QtLauncher::OpenUrl(const std::string& url) { QDesktopServices::openUrl(QUrl(Qs(url))); }

}  // namespace zkv
