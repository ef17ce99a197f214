/*
 * Opens a game session for the pages under test and takes it down again. The pages are built
 * before OpenPages runs, so the first list filling already reaches them. The host finds the
 * session through the editor's pointer, so its two list methods need that pointer set first.
 */
#include "support/page_test.h"

#include <QDialog>

#include "gamefile/iff_reader.h"
#include "models/mesh_page.h"
#include "session/startup.h"
#include "ships/catalogue.h"

namespace zkv::testing {

void TestPageHost::RefillLists() {
  calls.push_back(Call::kRefillLists);
  mesh_page_shown = !FillPageLists(*editor_.session, pages).meshes.empty();
}

void TestPageHost::RefillMeshList() {
  calls.push_back(Call::kRefillMeshList);
  std::vector<Page*> mesh;
  if (editor_.mesh) mesh.push_back(editor_.mesh);
  mesh_page_shown = !FillPageLists(*editor_.session, mesh).meshes.empty();
}

void TestPageHost::RestartPages() {
  calls.push_back(Call::kRestartPages);
  RestartPageSet(pages, editor_.dialogs());
}

void TestPageHost::RunModal(QDialog& dialog) {
  calls.push_back(Call::kRunModal);
  if (run_modal) run_modal(dialog);
}

// The lambda reads holder_ at each call, because the driver base is built before that member and
// Close drops the widget later.
PageTest::PageTest() : WidgetDriver([this] { return holder_.get(); }) { WireEditor(); }

void PageTest::WireEditor() {
  // Assigning a fresh Editor also clears the page slots and the session pointer; host_ refers to
  // the same object and stays valid.
  editor_ = Editor{};
  editor_.host = &host_;
  editor_.dialog_box = &dialogs_;
  editor_.viewer = &closed_viewer_;
}

PageTest::~PageTest() { Close(); }

void PageTest::WriteGame(testkit::DemoOptions options) {
  options.ask_backup = false;
  options.install_data = false;
  testkit::writeDemoGame(dir_.path(), options);
}

void PageTest::OpenPages(const std::filesystem::path& folder) {
  IffInit();
  const GameDir game((folder / "").string());
  session_ = std::make_unique<GameSession>(game, ChooseInfoFileName(game), dialogs_, launcher_);
  session_->game_executable = ChooseGameExecutable(game, session_->info);
  editor_.session = session_.get();
  editor_.align_source = &session_->info;
  {
    // The catalogue as start-up leaves it (the switch table exists).
    const FolderIndexScope folders;
    ReconcileCatalogue(*session_);
    Guarded(dialogs_, [this] { host_.RefillLists(); });
  }
  host_.RestartPages();
  host_.calls.clear();
}

void PageTest::Close() {
  // The pages are children of the holder and go with it, while their session still lives.
  holder_.reset();
  host_.pages.clear();
  host_.calls.clear();
  WireEditor();
  session_.reset();
}

std::string PageTest::GamePath(const std::string& relative) const {
  return GameDir(dir_.str()).Path(relative);
}

}  // namespace zkv::testing
