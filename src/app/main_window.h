// TForm1, the main window: a fixed-size window with the page control and the
// buttons under it. Its creation is the one start-up sequence of the editor.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "app/editor.h"
#include "app/history_window.h"
#include "gamefile/field_change.h"
#include "session/command_line.h"
#include "session/session.h"

class QDialog;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace zkv {

class HelpWindow;
class MeshViewerLink;
class Page;
class SaveHistory;

class TForm1 : public QWidget, public PageHost {
  Q_OBJECT

 public:
  enum class StartOutcome {
    kRun,        // go on into the event loop
    kEndAtOnce,  // end the program at once
    kQuit,       // tell the event loop to quit
  };

  TForm1(const GameDir& game_dir, CommandLine command_line, Dialogs& dialogs, Launcher& launcher,
         QWidget* parent = nullptr);
  ~TForm1() override;

  // The start-up sequence (the window's creation handler).
  StartOutcome FormCreate();

  Editor& editor() { return editor_; }
  GameSession* session() const { return session_.get(); }
  QTabWidget* PageControl() const { return page_control_; }
  const std::vector<Page*>& pages() const { return pages_; }

  // The page host.
  void RefillLists() override;
  void RefillMeshList() override;
  void RestartPages() override;
  void RunModal(QDialog& dialog) override { run_modal(dialog); }
  void ShowStatus(const std::string& text) override;
  bool Shows(const Page* page) const override { return page == CurrentPage(); }
  // Shows a page of the page control; the position counts hidden pages too.
  void SetPageVisible(int position, bool visible);

  // "&Launch", "&Help" and F1.
  void Launch();
  void ShowHelp(int context);

  // The page shown, and whether any page has unsaved changes (the caption
  // then ends with " *").
  Page* CurrentPage() const;
  bool HasUnsavedChanges() const;
  // "History…" (Ctrl+H): the saves, newest first, each of which can be reverted.
  void ShowHistory();
  // "Changes…" (Ctrl+Shift+D): what differs from backup.dat, each file of
  // which can be put back.
  void ShowChangesSinceBackup();
  // "Mods…" (Ctrl+Shift+M): the changes since the backup as a mod file, and
  // a mod file checked and applied.
  void ShowMods();
  // Ctrl+Z: reverts the last save of the record shown, after a question.
  void RevertLastSave();
  // After files were put back: the lists are filled again and every page
  // loads its record again.
  void ReloadAfterRevert();

  // How modal windows run (tests replace it to look at them and close them).
  std::function<void(QDialog&)> run_modal;
  // The status line, a note under the window (hidden while it says nothing).
  QLabel* StatusLine() const { return status_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWindow();
  void PageChanged(int position);
  void UpdateCaption();
  HistoryWindow::Hooks RevertHooks();
  // A step of the window as a transaction of the game folder (see
  // session/transaction.h).
  void Transact(TransactionKind kind, const std::string& what, const std::function<void()>& step);
  // How the window's transactions wait for another writer and ask about the
  // running game.
  TransactionOptions WindowTransactions();
  // The keys the window sees before any control (key preview).
  bool PreviewKey(QKeyEvent* event);
  void ShowGuruMeditation();

  // Start-up steps that belong to other parts of the program.
  void BackupGameFiles();
  void ReconcileCatalogue();
  void HandleUninstallSwitch();
  void HandleAddShipSwitch();
  void TestArchivePatch();
  void RestoreModelViewer();
  void SaveModelViewerPlacement();

  GameDir game_dir_;
  CommandLine command_line_;
  Dialogs& dialogs_;
  Launcher& launcher_;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<SaveHistory> history_;
  // How the history and the changes since the backup describe a file's change.
  DescribeFileChanges describe_;
  Editor editor_;
  std::unique_ptr<MeshViewerLink> viewer_link_;  // the model viewer

  QTabWidget* page_control_ = nullptr;
  std::vector<Page*> pages_;
  QPushButton* launch_button_ = nullptr;      // "&Launch"
  QPushButton* show_model_button_ = nullptr;  // "Show Model"
  QPushButton* history_button_ = nullptr;     // "History…"
  QPushButton* changes_button_ = nullptr;     // "Changes…"
  QPushButton* mods_button_ = nullptr;        // "Mods…"
  QPushButton* help_button_ = nullptr;        // "&Help"
  QPushButton* exit_ = nullptr;               // "E&xit"
  HelpWindow* help_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer* status_timer_ = nullptr;
  bool created_ = false;
  int shown_page_ = 0;  // the page whose changes a page change asks about
};

}  // namespace zkv
