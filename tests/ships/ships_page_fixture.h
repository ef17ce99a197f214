// The Ships page's tests on a demo game: a recording model viewer, scripted
// dialogs, and the steps of the user.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <array>
#include <functional>
#include <memory>

#include "ships/add_guns_page.h"
#include "ships/ships_page.h"
#include "ships/switcher_page.h"
#include "support/page_test.h"
#include "testkit/demo_content.h"
#include "testkit/demo_game.h"

namespace zkv::testing {

inline testkit::DemoShip DemoShipNamed(const std::string& name) {
  for (const testkit::DemoShip& d : testkit::demo_ships()) {
    if (d.catalogue.name == name) return d;
  }
  ADD_FAILURE() << "no demo ship " << name;
  return {};
}

// A stored single as an edit shows a whole number.
inline std::string Whole(float value) { return std::to_string(static_cast<long long>(value)); }

class RecordingViewer : public ModelViewerLink {
 public:
  bool IsOpen() const override { return open; }
  void MarkHardpoint(const std::string& name, bool clear_first) override {
    marks.emplace_back(name, clear_first);
  }
  void ShowShipModel(const std::string& mesh_path, const std::string& ship_name,
                     const std::string& mesh_name, const std::string&) override {
    shown.push_back({mesh_path, ship_name, mesh_name});
  }

  bool open = false;
  std::vector<std::pair<std::string, bool>> marks;
  std::vector<std::array<std::string, 3>> shown;
};

// The Ships page with the Add Guns and Ship Switcher pages on a page host:
// the pages the Ships tests drive, without the main window.
class ShipsPageHost : public PageTest {
 protected:
  ShipsPageHost() {
    options_.ask_backup = false;
    options_.install_data = false;  // no archive patch at start-up
    host_.run_modal = [this](QDialog& dialog) {
      if (on_modal_) on_modal_(dialog);
    };
  }

  void WriteGame() { testkit::writeDemoGame(dir_.path(), options_); }

  // Starts the pages; other parts of start-up may report with messages.
  void Start() {
    dialogs_.AllowUnscriptedMessages(true);
    PageTest::Start(&Editor::ships, &Editor::add_guns, &Editor::switcher);
    dialogs_.AllowUnscriptedMessages(false);
    for (const auto& seen : dialogs_.seen()) {
      EXPECT_NE(static_cast<int>(seen.kind), static_cast<int>(ScriptedDialogs::Kind::kError))
          << seen.text;
    }
    editor().viewer = &viewer_;
  }

  testkit::DemoOptions options_;
  RecordingViewer viewer_;
  std::function<void(QDialog&)> on_modal_;
};

// The steps of the Ships tests, acting as the user does; on the page host or
// on the window.
template <typename Base>
class ShipsSteps : public Base {
 public:
  void ChooseShip(const std::string& name) { this->Choose("ComboBox1", name); }

  std::string ShipPath(const std::string& file) const {
    return GameDir(this->dir_.str()).Path("Ships\\" + file);
  }
  static testkit::DemoShip Demo(const std::string& name) { return DemoShipNamed(name); }
};

using ShipsPageTest = ShipsSteps<ShipsPageHost>;

}  // namespace zkv::testing
