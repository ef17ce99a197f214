// The main window on a fresh demo game for the tests of unsaved changes and
// the history: scripted dialogs, modal windows handed to the test, and the
// user's steps.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <cctype>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "app/page.h"
#include "session/startup.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/widget_driver.h"
#include "testkit/demo_game.h"
#include "testkit/files.h"

namespace zkv::testing {

// Relative game paths compared regardless of case, as the game finds them.
inline std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class EditorTest : public ::testing::Test, public WidgetDriver {
 public:  // the steps are used by tables of cases
  EditorTest() : WidgetDriver([this] { return form_.get(); }) {}

  // The editor on a new demo game (any earlier one is closed first); with
  // `backup` the first start makes the backup.
  void Start(bool backup = false) {
    form_.reset();
    dir_ = std::make_unique<TempDir>();
    testkit::DemoOptions options;
    options.ask_backup = backup;
    options.install_data = false;
    options.show_set_defaults = true;
    testkit::writeDemoGame(dir_->path(), options);
    form_ = std::make_unique<TForm1>(GameDir(dir_->str()), CommandLine{}, dialogs_, launcher_);
    form_->run_modal = [this](QDialog& dialog) {
      if (on_modal_) on_modal_(dialog);
    };
    if (backup) dialogs_.ExpectQuestion(kBackupQuestion, true);
    dialogs_.AllowUnscriptedMessages(true);
    ASSERT_EQ(form_->FormCreate(), TForm1::StartOutcome::kRun);
    dialogs_.AllowUnscriptedMessages(false);
  }

  void ShowPage(int position) const { form_->PageControl()->setCurrentIndex(position); }
  Page* Shown() const { return form_->CurrentPage(); }
  // The caption once the pages have told their changes.
  std::string Caption() const {
    QCoreApplication::processEvents();
    return form_->windowTitle().toStdString();
  }

  std::string GamePath(const std::string& relative) const {
    return GameDir(dir_->str()).Path(relative);
  }
  testkit::Bytes FileBytes(const std::string& relative) const {
    return testkit::read_file(GamePath(relative));
  }

  std::unique_ptr<TempDir> dir_;
  ScriptedDialogs dialogs_;
  RecordingLauncher launcher_;
  std::function<void(QDialog&)> on_modal_;
  std::unique_ptr<TForm1> form_;  // destroyed before the folder
};

}  // namespace zkv::testing
