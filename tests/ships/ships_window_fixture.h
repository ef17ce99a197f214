// The main window on a demo game, for the Ships tests about start-up, the
// window's keys and the steps across pages.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/main_window.h"
#include "ships_page_fixture.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/widget_driver.h"

namespace zkv::testing {

class ShipsWindow : public ::testing::Test, public WidgetDriver {
 protected:
  ShipsWindow() : WidgetDriver([this] { return form_.get(); }) {
    options_.ask_backup = false;
    options_.install_data = false;  // no archive patch at start-up
  }

  void WriteGame() { testkit::writeDemoGame(dir_.path(), options_); }

  // Starts the editor; other parts of start-up may report with messages.
  TForm1& Start(std::vector<std::string> arguments = {},
                TForm1::StartOutcome expected = TForm1::StartOutcome::kRun) {
    CommandLine line;
    line.executable = "zkvedit";
    line.arguments = std::move(arguments);
    form_ = std::make_unique<TForm1>(GameDir(dir_.str()), line, dialogs_, launcher_);
    form_->run_modal = [this](QDialog& dialog) {
      if (on_modal_) on_modal_(dialog);
    };
    dialogs_.AllowUnscriptedMessages(true);
    EXPECT_EQ(form_->FormCreate(), expected);
    dialogs_.AllowUnscriptedMessages(false);
    for (const auto& seen : dialogs_.seen()) {
      EXPECT_NE(static_cast<int>(seen.kind), static_cast<int>(ScriptedDialogs::Kind::kError))
          << seen.text;
    }
    form_->editor().viewer = &viewer_;
    return *form_;
  }

  // A key pressed while a control of the window has the focus.
  void PressCtrl(Qt::Key key) {
    Activate();
    PressKey("ComboBox1", key, Qt::ControlModifier);
  }

  TempDir dir_;
  testkit::DemoOptions options_;
  ScriptedDialogs dialogs_;
  RecordingLauncher launcher_;
  RecordingViewer viewer_;
  std::function<void(QDialog&)> on_modal_;
  std::unique_ptr<TForm1> form_;
};

using ShipsWindowTest = ShipsSteps<ShipsWindow>;

}  // namespace zkv::testing
