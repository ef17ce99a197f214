// Page tests without the main window: a host of its own for the pages under
// test, the session opened on a game folder, scripted dialogs, a recording
// launcher and the pages' controls driven by name. The pages are built,
// filled and started as the window does it.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/editor.h"
#include "app/page.h"
#include "session/session.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/widget_driver.h"
#include "testkit/demo_game.h"

namespace zkv::testing {

// The window's side for the pages it holds: the lists and the restart work
// on those pages as in the window; every call is recorded.
class TestPageHost : public PageHost {
 public:
  enum class Call { kRefillLists, kRefillMeshList, kRestartPages, kRunModal };

  explicit TestPageHost(Editor& editor) : editor_(editor) {}

  void RefillLists() override;
  void RefillMeshList() override;
  void RestartPages() override;
  void RunModal(QDialog& dialog) override;

  // The pages held, in the window's order.
  std::vector<Page*> pages;
  // How modal windows run (nothing: the window is not run).
  std::function<void(QDialog&)> run_modal;
  // What the pages asked for, in order.
  std::vector<Call> calls;
  // Whether the window would show the Mesh page (the lists hold meshes).
  bool mesh_page_shown = false;

 private:
  Editor& editor_;
};

// Where the editor keeps a page of one kind (&Editor::guns).
template <typename P>
using PageSlot = P* Editor::*;

class PageTest : public ::testing::Test, public WidgetDriver {
 public:
  PageTest();
  ~PageTest() override;

  // Writes the demo game into the test's folder (the backup question is
  // off, no archive patch).
  void WriteGame(testkit::DemoOptions options = {});

  // Builds the pages named (in the window's order), opens the session on the
  // game in `folder`, fills the pages' lists and starts them as start-up
  // does. The calls of start-up are not left in the host's record.
  template <typename... P>
  void StartIn(const std::filesystem::path& folder, PageSlot<P>... places) {
    Close();
    (AddPage(places), ...);
    OpenPages(folder);
  }
  template <typename... P>
  void Start(PageSlot<P>... places) {
    StartIn(dir_.path(), places...);
  }
  // The pages and the session are gone (as when the window closes).
  void Close();

  // The user switches to the page.
  void ShowPage(Page& page) const { page.PageChanged(); }

  // The pages' parent, in place of the window's page control.
  QWidget* PageHolder() const { return holder_.get(); }
  GameSession* session() const { return session_.get(); }
  Editor& editor() { return editor_; }

  std::string GamePath(const std::string& relative) const;

  TempDir dir_;
  ScriptedDialogs dialogs_;
  RecordingLauncher launcher_;

 protected:
  std::unique_ptr<GameSession> session_;
  Editor editor_;
  TestPageHost host_{editor_};
  ModelViewerLink closed_viewer_;  // no viewer window, as when the model is not shown
  std::unique_ptr<QWidget> holder_;

 private:
  template <typename P>
  void AddPage(PageSlot<P> slot) {
    if (!holder_) holder_ = std::make_unique<QWidget>();
    auto* page = new P(editor_);
    page->setParent(holder_.get());
    editor_.*slot = page;
    host_.pages.push_back(page);
  }
  void OpenPages(const std::filesystem::path& folder);
  void WireEditor();
};

}  // namespace zkv::testing
