#include "app/program.h"

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <exception>

#include "app/main_window.h"
#include "app/qt_dialogs.h"
#include "app/qt_launcher.h"
#include "gamefile/errors.h"
#include "install/setup_window.h"
#include "session/command_line.h"
#include "session/startup.h"

namespace zkv {

namespace {

// The last line of defence: an error that escapes a handler is shown in the
// error box instead of crossing the event loop.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  QtDialogs* dialogs = nullptr;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const EndProgram& end) {
      exit(end.exit_code());
    } catch (const std::exception& e) {
      if (dialogs) dialogs->ShowError(e.what());
    }
    return false;
  }
};

int RunInstallerMode(const CommandLine& command_line, QtDialogs& dialogs, Launcher& launcher) {
  // The setup folder is the program's own folder; --game-dir names another.
  const GameDir setup_folder(
      command_line.game_dir.value_or(ExecutableFolder(command_line.executable)));
  TShellShortCut shortcuts;
  shortcuts.SetSpecialFolder(TShellShortCut::SpecialFolder::kPrograms);
  TFormSetup setup(FindSetupPlaces(setup_folder.str()), dialogs, launcher, shortcuts);
  dialogs.SetParent(&setup);
  setup.exec();
  return 0;
}

}  // namespace

int RunProgram(int argc, char** argv) {
  CommandLine command_line = ParseCommandLine(argc, argv);
  if (command_line.version) {
    // Answered before Qt starts, so it needs no display.
    std::printf("zkvedit %s\n", ZKV_VERSION);
    return 0;
  }

  Application app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZKVEdit"));
  QLocale::setDefault(QLocale::c());

  QtDialogs dialogs;
  QtLauncher launcher;
  app.dialogs = &dialogs;

  if (IsInstallerMode(command_line)) return RunInstallerMode(command_line, dialogs, launcher);

  // Started from the applications menu: the player picks the game (a folder
  // named with --game-dir wins).
  if (command_line.choose_game_dir && !command_line.game_dir) {
    command_line.game_dir = ChooseGameFolder(dialogs, GameFolderSearchStart());
    if (!command_line.game_dir) return 0;
  }

  const GameDir game_dir(command_line.game_dir.value_or(ExecutableFolder(command_line.executable)));
  TForm1 form(game_dir, command_line, dialogs, launcher);
  dialogs.SetParent(&form);
  switch (form.FormCreate()) {
    case TForm1::StartOutcome::kEndAtOnce:
    case TForm1::StartOutcome::kQuit:
      return 0;
    case TForm1::StartOutcome::kRun:
      break;
  }
  form.show();
  return app.exec();
}

}  // namespace zkv
