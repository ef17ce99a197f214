// The main window on a demo game, for the Ships page's tests: a recording
// model viewer, scripted dialogs, and helpers that act as the user does.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <array>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/demo_content.h"
#include "testkit/demo_game.h"

namespace zkv::testing {

class RecordingViewer : public ModelViewerLink {
 public:
  bool IsOpen() const override { return open; }
  void MarkHardpoint(const std::string& name, bool clear_first) override {
    marks.emplace_back(name, clear_first);
  }
  void ShowShipModel(const std::string& mesh_path, const std::string& ship_name,
                     const std::string& mesh_name) override {
    shown.push_back({mesh_path, ship_name, mesh_name});
  }

  bool open = false;
  std::vector<std::pair<std::string, bool>> marks;
  std::vector<std::array<std::string, 3>> shown;
};

class ShipsPageTest : public ::testing::Test {
 protected:
  ShipsPageTest() {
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

  template <typename T>
  T* Find(const char* name) const {
    T* widget = form_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }
  QListWidget* List(const char* name) const { return Find<QListWidget>(name); }
  QComboBox* Combo(const char* name) const { return Find<QComboBox>(name); }

  // Picks an entry of a chooser as the user does.
  void Choose(const char* combo_name, const std::string& text) {
    QComboBox* combo = Combo(combo_name);
    const int index = combo->findText(QString::fromStdString(text));
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  void ChooseShip(const std::string& name) { Choose("ComboBox1", name); }
  void ClickRow(const char* list_name, int row) { List(list_name)->setCurrentRow(row); }

  std::vector<std::string> Lines(const char* list_name) const {
    std::vector<std::string> lines;
    QListWidget* list = List(list_name);
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
  }

  // A key pressed while a control of the window has the focus.
  void PressCtrl(Qt::Key key) {
    form_->show();
    QApplication::setActiveWindow(form_.get());
    QWidget* target = Combo("ComboBox1");
    target->setFocus();
    QTest::keyClick(target, key, Qt::ControlModifier);
  }

  std::string ShipPath(const std::string& file) const {
    return GameDir(dir_.str()).Path("Ships\\" + file);
  }
  static testkit::DemoShip Demo(const std::string& name) {
    for (const testkit::DemoShip& d : testkit::demo_ships()) {
      if (d.catalogue.name == name) return d;
    }
    ADD_FAILURE() << "no demo ship " << name;
    return {};
  }

  TempDir dir_;
  testkit::DemoOptions options_;
  ScriptedDialogs dialogs_;
  RecordingLauncher launcher_;
  RecordingViewer viewer_;
  std::function<void(QDialog&)> on_modal_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace zkv::testing
