/*
 * Starts programs detached from this one and hands addresses to the desktop to open.
 */
#include "app/qt_launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "qt/qt_text.h"

namespace zkv {

bool QtLauncher::Start(const StartCommand& command) {
  QStringList arguments;
  for (const auto& argument : command.arguments) arguments << Qs(argument);
  QProcess process;
  process.setProgram(Qs(command.program));
  process.setArguments(arguments);
  process.setWorkingDirectory(Qs(command.working_folder));
  if (!command.environment.empty()) {
    // Begins with the system's variables because setProcessEnvironment replaces the whole set; a
    // given name overrides the inherited value.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : command.environment) environment.insert(Qs(name), Qs(value));
    process.setProcessEnvironment(environment);
  }
  // True means the program started, not that it finished.
  return process.startDetached();
}

void QtLauncher::OpenUrl(const std::string& url) { QDesktopServices::openUrl(QUrl(Qs(url))); }

}  // namespace zkv
