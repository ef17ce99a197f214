/*
 * Builds the main window with its pages and button row, runs start-up, and routes page changes,
 * shortcuts, reverts and closing. The constructor makes the widgets without a session; FormCreate
 * then opens the game folder, puts pointers to the session and history this window owns into the
 * shared editor_, and loads the pages. Until FormCreate sets created_ at its end, page changes are
 * just noted and closing asks nothing about unsaved edits. Reverts from the dialogs come back
 * through RevertHooks, which settles the shown page, wraps the work in a transaction and reloads
 * the pages.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "app/about_page.h"
#include "app/changes_window.h"
#include "app/guru_window.h"
#include "app/help_window.h"
#include "app/history_window.h"
#include "app/mods_window.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/history_text.h"
#include "gamefile/iff_reader.h"
#include "gamefile/operation_scope.h"
#include "gamefile/save_history.h"
#include "gamefile/settings_keys.h"
#include "install/archive_patch.h"
#include "install/backup_archive.h"
#include "install/backup_list.h"
#include "install/backup_window.h"
#include "models/mesh_page.h"
#include "models/viewer_link.h"
#include "qt/qt_text.h"
#include "records/field_diff.h"
#include "session/open_game.h"
#include "session/read_only.h"
#include "session/startup.h"
#include "session/transaction.h"
#include "ships/add_guns_page.h"
#include "ships/catalogue.h"
#include "ships/ships_page.h"
#include "ships/switcher_page.h"
#include "tools/batch_page.h"
#include "tools/pilots_page.h"
#include "weapons/guns_page.h"
#include "weapons/missiles_page.h"

namespace zkv {

namespace {

constexpr int kClientSize = 464;
constexpr const char* kCaption = "ZKVEdit 1.8";

// Narrower tabs, so that all nine captions fit across the fixed-width window.
class CompactTabStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_TabBarTabHSpace) return 10;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// Page positions in the page control.
enum PagePosition {
  // These values index both the tabs and pages_, so they must follow the order of the `pages`
  // array in BuildWindow.
  kShipsPage = 0,
  kMeshPage = 1,
  kAddGunsPage = 2,
  kSwitcherPage = 3,
  kGunsPage = 4,
  kMissilesPage = 5,
  kPilotsPage = 6,
  kBatchPage = 7,
  kAboutPage = 8,
};

}  // namespace

TForm1::TForm1(const GameDir& game_dir, CommandLine command_line, Dialogs& dialogs,
               Launcher& launcher, QWidget* parent)
    : QWidget(parent),
      game_dir_(game_dir),
      command_line_(std::move(command_line)),
      dialogs_(dialogs),
      launcher_(launcher) {
  // The dialogs opened here run through this function object, so replacing it changes how they are
  // shown.
  run_modal = [](QDialog& dialog) { dialog.exec(); };
  editor_.host = this;
  editor_.dialog_box = &dialogs_;
  // editor_ gets its host, dialogs, transaction options and viewer link before BuildWindow,
  // because each page receives editor_ in its constructor. The session is still null at that
  // point.
  editor_.transactions = WindowTransactions();
  viewer_link_ = std::make_unique<MeshViewerLink>(editor_, this);
  editor_.viewer = viewer_link_.get();
  BuildWindow();
}

// The filter sits on the application object, which outlives this window, so it is taken off before
// the members it uses go away.
TForm1::~TForm1() { qApp->removeEventFilter(this); }

void TForm1::BuildWindow() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientSize, kClientSize);
  SetHelpContext(this, 10000);
  // The pages are laid out for a compact 11-pixel font; every child inherits it.
  QFont compact = font();
  compact.setPixelSize(11);
  setFont(compact);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 6);
  layout->setSpacing(6);
  page_control_ = new QTabWidget(this);
  page_control_->setObjectName(QStringLiteral("PageControl1"));
  page_control_->setUsesScrollButtons(false);
  page_control_->tabBar()->setExpanding(false);
  auto* tab_style = new CompactTabStyle;
  // QWidget::setStyle does not take ownership, so the parent is what deletes the style.
  tab_style->setParent(page_control_);
  page_control_->tabBar()->setStyle(tab_style);
  layout->addWidget(page_control_, 1);

  editor_.ships = new ShipsPage(editor_);
  editor_.mesh = new MeshPage(editor_);
  editor_.add_guns = new AddGunsPage(editor_);
  editor_.switcher = new SwitcherPage(editor_);
  editor_.guns = new GunsPage(editor_);
  editor_.missiles = new MissilesPage(editor_);
  editor_.pilots = new PilotsPage(editor_);
  editor_.batch = new BatchPage(editor_);
  editor_.about = new AboutPage(editor_);
  const std::pair<Page*, const char*> pages[] = {
      {editor_.ships, "Ships"},       {editor_.mesh, "Mesh"},
      {editor_.add_guns, "Add Guns"}, {editor_.switcher, "Ship Switcher"},
      {editor_.guns, "Guns"},         {editor_.missiles, "Missiles"},
      {editor_.pilots, "Pilots"},     {editor_.batch, "Batch"},
      {editor_.about, "About"},
  };
  for (const auto& [page, caption] : pages) {
    page->setWindowTitle(QString::fromLatin1(caption));  // names the page's actions
    page_control_->addTab(page, QString::fromLatin1(caption));
    pages_.push_back(page);
    connect(page, &Page::UnsavedChangesChanged, this, &TForm1::UpdateCaption);
  }
  // Both tabs start hidden: Mesh appears once the lists hold meshes, Pilots when its setting is
  // on.
  SetPageVisible(kPilotsPage, false);
  SetPageVisible(kMeshPage, false);
  connect(page_control_, &QTabWidget::currentChanged, this, [this](int position) {
    // During start-up, showing or hiding tabs may change the current page; that is recorded
    // without asking or loading.
    if (!created_) {
      shown_page_ = position;
      return;
    }
    // The page left behind asks about its unsaved changes while it is shown.
    Page* left = shown_page_ >= 0 && shown_page_ < static_cast<int>(pages_.size())
                     ? pages_[static_cast<std::size_t>(shown_page_)]
                     : nullptr;
    // The signal arrives after the tab has already switched. Going from page 0 to 4, the index is
    // put back to 0, page 0 asks, and on a yes the index goes to 4 again. On a refusal shown_page_
    // is still 0 and matches the visible tab.
    if (left && left != page_control_->widget(position) && left->HasUnsavedChanges()) {
      {
        // Without the blocker, setting the index would enter this handler again.
        const QSignalBlocker block(page_control_);
        page_control_->setCurrentIndex(shown_page_);
      }
      if (!left->ConfirmLeave(true)) return;
      const QSignalBlocker block(page_control_);
      page_control_->setCurrentIndex(position);
    }
    // Updated before PageChanged, so a failure while loading the new page does not leave the old
    // position recorded.
    shown_page_ = position;
    Guarded(dialogs_, [this, position] { PageChanged(position); });
  });

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  launch_button_ = new QPushButton(QStringLiteral("&Launch"), this);
  launch_button_->setObjectName(QStringLiteral("Button1"));
  show_model_button_ = new QPushButton(QStringLiteral("Show Model"), this);
  show_model_button_->setObjectName(QStringLiteral("SpeedButton1"));
  show_model_button_->setCheckable(true);
  history_button_ = new QPushButton(QString::fromUtf8("History\u2026"), this);
  history_button_->setObjectName(QStringLiteral("HistoryButton"));
  history_button_->setToolTip(QStringLiteral("The saves of this game folder (Ctrl+H)"));
  changes_button_ = new QPushButton(QString::fromUtf8("Changes\u2026"), this);
  changes_button_->setObjectName(QStringLiteral("ChangesButton"));
  changes_button_->setToolTip(QStringLiteral("What changed since backup.dat (Ctrl+Shift+D)"));
  mods_button_ = new QPushButton(QString::fromUtf8("Mods\u2026"), this);
  mods_button_->setObjectName(QStringLiteral("ModsButton"));
  mods_button_->setToolTip(
      QStringLiteral("Export the changes as a mod, or check and apply one (Ctrl+Shift+M)"));
  help_button_ = new QPushButton(QStringLiteral("&Help"), this);
  help_button_->setObjectName(QStringLiteral("Button29"));
  SetHelpContext(help_button_, 10000);
  exit_ = new QPushButton(QStringLiteral("E&xit"), this);
  exit_->setObjectName(QStringLiteral("Exit"));
  // Seven buttons share the fixed width by the length of their captions, so
  // that none is cut below its text as the style's minimum width would.
  for (QPushButton* button : {launch_button_, show_model_button_, history_button_, changes_button_,
                              mods_button_, help_button_, exit_}) {
    // With the size hint ignored, the stretch factors below divide the row. A caption 40 pixels
    // wide gets the factor 52, one of 28 gets 40.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setMinimumWidth(0);
    buttons->addWidget(button, button->fontMetrics().horizontalAdvance(button->text()) + 12);
  }
  layout->addLayout(buttons);

  // The status line: a note under the window (its size is fixed, and every
  // part of it is in use) while it says something; it goes after a while.
  status_ = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
  status_->setObjectName(QStringLiteral("StatusLine"));
  status_->setAccessibleName(QStringLiteral("Status"));
  status_->setWordWrap(true);
  status_->setFrameShape(QFrame::StyledPanel);
  status_->setAutoFillBackground(true);
  status_->setBackgroundRole(QPalette::ToolTipBase);
  status_->setForegroundRole(QPalette::ToolTipText);
  status_->setMargin(3);
  status_->hide();
  status_timer_ = new QTimer(this);
  status_timer_->setSingleShot(true);
  connect(status_timer_, &QTimer::timeout, status_, &QWidget::hide);

  connect(launch_button_, &QPushButton::clicked, this,
          [this] { Guarded(dialogs_, [this] { Launch(); }); });
  connect(show_model_button_, &QPushButton::toggled, this, [this](bool down) {
    Guarded(dialogs_, [this, down] { viewer_link_->ShowModelToggled(down); });
  });
  connect(history_button_, &QPushButton::clicked, this,
          [this] { Guarded(dialogs_, [this] { ShowHistory(); }); });
  connect(changes_button_, &QPushButton::clicked, this,
          [this] { Guarded(dialogs_, [this] { ShowChangesSinceBackup(); }); });
  connect(mods_button_, &QPushButton::clicked, this,
          [this] { Guarded(dialogs_, [this] { ShowMods(); }); });
  connect(help_button_, &QPushButton::clicked, this, [this] { ShowHelp(10000); });
  connect(exit_, &QPushButton::clicked, this, &QWidget::close);

  // Installed on the application so that shortcuts are seen before the focused child handles the
  // key.
  qApp->installEventFilter(this);
}

// The label is a top-level tool tip window, so it is placed in screen coordinates, two pixels off
// the window frame and as wide as it. Calling this again replaces the text and restarts the eight
// seconds.
void TForm1::ShowStatus(const std::string& text) {
  constexpr int kStatusMilliseconds = 8000;
  status_->setText(Qs(text));
  const QRect window = frameGeometry();
  const int height = status_->heightForWidth(window.width());
  QPoint at = window.bottomLeft() + QPoint(0, 2);
  // Above the window where the screen ends below it.
  const QScreen* screen = this->screen();
  // If the screen ends at 1079, the window at 1060 and the note is 24 high, it would start at 1062
  // and reach 1086, so it moves above the window.
  if (screen && at.y() + height > screen->availableGeometry().bottom()) {
    at = window.topLeft() - QPoint(0, height + 2);
  }
  status_->setGeometry(QRect(at, QSize(window.width(), height)));
  status_->show();
  status_->raise();
  status_timer_->start(kStatusMilliseconds);
}

// Called in the constructor before status_ exists. That works because the callbacks capture `this`
// and touch the label when they run, not when they are made.
TransactionOptions TForm1::WindowTransactions() {
  TransactionOptions options;
  options.program = "ZKVEdit";
  options.waiting = [this](const LockHolder& holder) {
    // A holder with pid 0 is the signal that the wait has ended.
    if (holder.pid == 0) {
      status_->hide();  // the wait is over
    } else {
      ShowStatus("Waiting for " + holder.Text() + "...");
    }
  };
  // The window keeps painting while it waits; what the user does waits too.
  options.idle = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  options.game_running = [this](const RunningProcess&) {
    return dialogs_.Question(kGameRunningQuestion);
  };
  return options;
}

// Runs the step while a transaction object is alive; leaving the scope ends it, also when the step
// throws. Before a session exists there is nothing to lock, so the step runs bare.
void TForm1::Transact(TransactionKind kind, const std::string& what,
                      const std::function<void()>& step) {
  if (!session_) {
    step();
    return;
  }
  const Transaction transaction(*session_, history_.get(), what, editor_.transactions, kind);
  step();
}

// Hiding a tab keeps its index, so the positions of the other pages do not shift.
void TForm1::SetPageVisible(int position, bool visible) {
  page_control_->setTabVisible(position, visible);
}

// Runs start-up once the window is built and tells the caller whether to enter the event loop,
// quit, or end at once. The order matters: the session comes first, then the transaction, the
// backup question, the catalogue, the pages and last the command-line switches and optional parts.
// EndProgram and FolderBusy raised on the way are turned into outcomes at the end.
TForm1::StartOutcome TForm1::FormCreate() {
  try {
    // Number conversions never depend on the user's locale (the core's
    // conversions are locale-free; Qt's default locale is set in main).
    IffInit();

    OpenedGame opened;
    try {
      // The changes in the words of the field tables, a describer of its own
      // for each action: the catalogue it names records by may have changed.
      opened = OpenGameFolder(game_dir_.str(), "ZKVEdit", dialogs_, launcher_,
                              MakeOperationFileDescriber);
    } catch (const GameFolderError& e) {
      dialogs_.ShowError(e.what());  // the editor cannot go on
      return StartOutcome::kEndAtOnce;
    }
    session_ = std::move(opened.session);
    describe_ = std::move(opened.describe);
    history_ = std::move(opened.history);
    // editor_ gets plain pointers; the window keeps ownership of the session and the history.
    editor_.session = session_.get();
    editor_.align_source = &session_->info;
    editor_.history = history_.get();
    IniFile& info = session_->info;
    // An empty read_only means the folder can be written; the steps that write during start-up
    // depend on this.
    const bool writable = session_->read_only.empty();

    // The game folder becomes the current folder.
    std::error_code ec;
    std::filesystem::current_path(game_dir_.str(), ec);
    // A failure to change folder is reported, and start-up carries on.
    if (ec) Guarded(dialogs_, [&] { ThrowIoFromErrno(ec.value(), game_dir_.str()); });
    // Start-up reads and writes under the folder's lock, as bookkeeping the
    // history leaves out; what an ended writer left behind goes first.
    const Transaction startup(*session_, history_.get(), "start-up", editor_.transactions,
                              TransactionKind::kBookkeeping);
    if (writable) {
      RemoveLeftoverTempFiles(game_dir_);
      Guarded(dialogs_, [this] { MakeSwapTable(*session_); });
      AskBackupOnce(game_dir_, info, dialogs_, [this] { BackupGameFiles(); });
    } else {
      // One message instead of every step that would write failing on its own.
      dialogs_.Message(ReadOnlyMessage(*session_));
    }

    session_->game_executable = ChooseGameExecutable(game_dir_, info);
    if (writable) WarnIfGameMissing(game_dir_, info, dialogs_, session_->game_executable);

    // Restores the position that closeEvent stored; without stored values the window goes to 50,
    // 54.
    move(info.ReadInteger(settings::kInfo, settings::kLeft, 50),
         info.ReadInteger(settings::kInfo, settings::kTop, 54));

    {
      // The reconciliation and the first loads read each file once.
      const OperationScope operation;
      // The lists are filled here before RestartPages starts the pages on them.
      ReconcileCatalogue();
      RestartPages();
    }
    // Each page's writing controls as their own files allow.
    for (Page* page : pages_) page->ApplyReadOnly();

    // /u ends the program by throwing EndProgram, /guru shows its screen and start-up continues,
    // and /addship leaves here with kQuit, before created_ is set.
    const std::string first = command_line_.FirstSwitch();
    if (first == "/u") HandleUninstallSwitch();
    if (first == "/guru") ShowGuruMeditation();
    if (first == "/addship") {
      HandleAddShipSwitch();
      return StartOutcome::kQuit;
    }

    SetPageVisible(kPilotsPage, info.ReadBool(settings::kInfo, settings::kPilotTab, false));

    if (writable) TestArchivePatch();

    editor_.about->ShowGameName(info.ReadString(settings::kInfo, settings::kGameName, ""));
    editor_.about->ShowRestoreButton(FileExists(game_dir_.Path("backup.dat")));

    RestoreModelViewer();
    // Set last, so that page changes made by the steps above do not trigger leave questions or
    // loads.
    created_ = true;
    return StartOutcome::kRun;
  } catch (const EndProgram& end) {
    return end.at_once() ? StartOutcome::kEndAtOnce : StartOutcome::kQuit;
  } catch (const FolderBusy& busy) {
    dialogs_.ShowError(busy.what());
    return StartOutcome::kEndAtOnce;
  }
}

void TForm1::RestartPages() { RestartPageSet(pages_, dialogs_); }

// Fills the lists of all pages and shows the Mesh tab just when there are meshes to list.
void TForm1::RefillLists() {
  const ShipLists lists = FillPageLists(*session_, pages_);
  SetPageVisible(kMeshPage, !lists.meshes.empty());
}

// The same for the Mesh page alone, leaving the lists and selections of the others as they are.
void TForm1::RefillMeshList() {
  const ShipLists lists = FillPageLists(*session_, {editor_.mesh});
  SetPageVisible(kMeshPage, !lists.meshes.empty());
}

void TForm1::PageChanged(int position) {
  // The tab widget reports -1 when it has no current page, which the range check drops.
  if (position >= 0 && position < static_cast<int>(pages_.size())) {
    Page* page = pages_[static_cast<std::size_t>(position)];
    page->PageChanged();
    // What changed on disk while the page was not shown.
    page->CheckFilesOnDisk();
  }
}

Page* TForm1::CurrentPage() const {
  const int position = page_control_->currentIndex();
  return position >= 0 && position < static_cast<int>(pages_.size())
             ? pages_[static_cast<std::size_t>(position)]
             : nullptr;
}

bool TForm1::HasUnsavedChanges() const {
  return std::any_of(pages_.begin(), pages_.end(),
                     [](const Page* page) { return page->HasUnsavedChanges(); });
}

// The star stands for unsaved changes on any page, not just the shown one.
void TForm1::UpdateCaption() {
  setWindowTitle(QString::fromLatin1(kCaption) +
                 (HasUnsavedChanges() ? QStringLiteral(" *") : QString()));
}

// The callbacks capture `this`, so the hooks must not outlive the window; the dialogs that receive
// them are local to the call that opens them.
HistoryWindow::Hooks TForm1::RevertHooks() {
  HistoryWindow::Hooks hooks;
  // The shown page settles its unsaved changes first; after files were put
  // back every page shows them.
  hooks.before_revert = [this] {
    Page* page = CurrentPage();
    return !page || page->ConfirmLeave(false);
  };
  hooks.after_revert = [this] { ReloadAfterRevert(); };
  // Asked anew each time a button is updated, so the answer follows the files as they are then.
  hooks.unwritable = [this](const std::vector<std::string>& files) {
    return UnwritablePlace(game_dir_, files);
  };
  // A revert names its own entry.
  hooks.transact = [this](const std::function<void()>& step) {
    Transact(TransactionKind::kBookkeeping, "revert", step);
  };
  return hooks;
}

void TForm1::ShowHistory() {
  if (!history_) return;
  HistoryWindow window(*history_, dialogs_, RevertHooks(), this);
  run_modal(window);
}

void TForm1::ShowChangesSinceBackup() {
  if (!history_) return;
  // The comparison needs backup.dat, so its absence is told here and the window is not opened.
  if (!FileExists(game_dir_.Path("backup.dat"))) {
    dialogs_.Message("There is no backup (backup.dat) of this game folder to compare with.");
    return;
  }
  ChangesWindow window(game_dir_, describe_, history_.get(), dialogs_, RevertHooks(), this);
  run_modal(window);
}

void TForm1::ShowMods() {
  if (!history_) return;
  ModsWindow window(*session_, *history_, describe_, dialogs_, RevertHooks(), this);
  run_modal(window);
}

// Reverts the latest save of the record on the current page. Does nothing without a history, on a
// page that tracks no record, or when the record has no name. It opens no transaction itself; the
// Ctrl+Z action in PreviewKey wraps it in one.
void TForm1::RevertLastSave() {
  Page* page = CurrentPage();
  if (!history_ || !page || !page->TracksRecord()) return;
  // Unsaved changes are settled first: a save is then the last one.
  if (!page->ConfirmLeave(true)) return;
  // Read after ConfirmLeave, which may have saved or dropped edits.
  const std::string record = page->RecordName();
  if (record.empty()) return;
  const std::optional<HistoryEntry> entry = history_->LastSaveOf(record);
  if (!entry) {
    dialogs_.Message("There is no save of " + record + " to revert.");
    return;
  }
  std::vector<std::string> files;
  for (const HistoryFile& file : entry->files) files.push_back(file.file);
  // Checked before the question, so the user is not asked to confirm a revert that cannot be
  // written.
  if (const std::string place = UnwritablePlace(game_dir_, files); !place.empty()) {
    dialogs_.Message(ReadOnlyReason(place));
    return;
  }
  if (!dialogs_.Question(RevertQuestion(*entry, history_->LaterChanges(*entry)))) return;
  RevertResult result;
  try {
    const ErrorAction reverting("reverting \"" + EntryAction(*entry) + "\"");
    result = history_->Revert(*entry);
  } catch (...) {
    // A failed revert may already have put some files back, so the pages reload before the error
    // travels on.
    ReloadAfterRevert();
    throw;
  }
  ReloadAfterRevert();
  const std::string report = RevertReport(result);
  if (!report.empty()) dialogs_.Message(report);
}

// Lists come first, then the records shown from them. Each step is guarded on its own, so one page
// that fails to reload does not keep the others on old data. Pages that have not loaded yet are
// skipped.
void TForm1::ReloadAfterRevert() {
  Guarded(dialogs_, [this] { RefillLists(); });
  for (Page* page : pages_) {
    if (page->HasLoaded()) Guarded(dialogs_, [page] { page->ReloadRecord(); });
  }
}

void TForm1::Launch() {
  // Starts the chosen executable without arguments, with the game folder passed along as well.
  StartProgram(launcher_, dialogs_, game_dir_.Path(session_->game_executable), {}, game_dir_.str());
}

void TForm1::ShowHelp(int context) {
  // Created on first use and kept, so later calls reuse the same window and move it to the new
  // topic.
  if (!help_) help_ = new HelpWindow(this);
  help_->ShowContext(context);
}

void TForm1::ShowGuruMeditation() {
  TGuruMeditation guru(this);
  run_modal(guru);
}

void TForm1::moveEvent(QMoveEvent* event) {
  status_->hide();  // it belongs where the window was
  QWidget::moveEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // While an action waits for another writer: once it is over.
  if (TransactionWaiting()) {
    event->ignore();
    // The zero timer tries the close again from the event loop, and goes on doing so until no
    // transaction is waiting.
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  Page* page = CurrentPage();
  // A refusal by the shown page keeps the window open. Before created_ is set there is no
  // question.
  if (created_ && page && !page->ConfirmLeave(false)) {
    event->ignore();
    return;
  }
  // Nothing is stored when start-up never got a session or the folder is read-only.
  if (session_ && session_->read_only.empty()) {
    // The placement is the program's own bookkeeping, never a change to revert.
    const SaveHistory::Pause pause(history_.get());
    Guarded(dialogs_, [this] {
      const Transaction placement(*session_, history_.get(), "exit", editor_.transactions,
                                  TransactionKind::kBookkeeping);
      // The position and the Show Model state go out in one call. FormCreate and
      // RestoreModelViewer read these keys at the next start.
      session_->info.WriteStrings(
          settings::kInfo, {{settings::kTop, std::to_string(pos().y())},
                            {settings::kLeft, std::to_string(pos().x())},
                            {settings::kShowModel, show_model_button_->isChecked() ? "1" : "0"}});
      SaveModelViewerPlacement();
    });
  }
  event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // A popup (an open list or menu) takes the keys itself: its window is not this one.
    if (widget && widget->window() == this && (widget->hasFocus() || widget == this)) {
      if (PreviewKey(static_cast<QKeyEvent*>(event))) return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Returns true when the key is used up and must not reach the widget. Shortcuts that need a
// session fall through to false before there is one.
bool TForm1::PreviewKey(QKeyEvent* event) {
  // Esc is "E&xit" while no popup is open; an open popup closes on its own Esc.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
      QApplication::activePopupWidget() == nullptr) {
    close();
    return true;
  }
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    ShowHelp(HelpContextOf(QApplication::focusWidget()));
    return true;
  }
  // Modifiers are compared exactly, so Ctrl+Shift+D opens the changes here while plain Ctrl+D
  // reaches the switch below and removes a ship.
  if (event->key() == Qt::Key_D &&
      event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && session_) {
    Guarded(dialogs_, [this] { ShowChangesSinceBackup(); });
    return true;
  }
  if (event->key() == Qt::Key_M &&
      event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && session_) {
    Guarded(dialogs_, [this] { ShowMods(); });
    return true;
  }
  if (event->modifiers() == Qt::ControlModifier && session_) {
    ShipsPage* ships = editor_.ships;
    // Stays empty for a key without a shortcut, which then goes on to the widget.
    std::function<void()> action;
    switch (event->key()) {
      case Qt::Key_D:
      case Qt::Key_K: {
        // The catalogue changes and the Ships page loads another ship.
        const bool delete_file = event->key() == Qt::Key_K;
        action = [this, ships, delete_file] {
          // Refused up front on a read-only folder, before the page asks about its edits.
          if (!session_->read_only.empty()) {
            dialogs_.Message(ReadOnlyReason(*session_));
            return;
          }
          Page* page = CurrentPage();
          // The question is settled before the transaction of the removal begins, and a refusal
          // leaves the catalogue as it is.
          if (page && !page->ConfirmLeave(true)) return;
          Transact(TransactionKind::kAction,
                   delete_file ? "Remove ship and its file" : "Remove ship from the catalogue",
                   [ships, delete_file] { ships->RemoveCurrentShip(delete_file); });
        };
        break;
      }
      case Qt::Key_I:
        action = [ships] { ships->ShowShipFile(); };
        break;
      case Qt::Key_B:
        action = [ships] { ships->ShowMeshName(); };
        break;
      case Qt::Key_H:
        action = [this] { ShowHistory(); };
        break;
      case Qt::Key_Z: {
        // An edit undoes its own typing first.
        const auto* edit = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
        // Returning false hands Ctrl+Z to the edit. Once its undo steps are used up, the same key
        // reverts the record's last save.
        if (edit && edit->isUndoAvailable()) return false;
        // The revert names its own entry.
        action = [this] {
          Transact(TransactionKind::kBookkeeping, "undo", [this] { RevertLastSave(); });
        };
        break;
      }
      default:
        break;
    }
    if (action) {
      Guarded(dialogs_, action);
      return true;
    }
  }
  return false;
}

// --- start-up steps of other parts of the program ---------------------------

void TForm1::BackupGameFiles() {
  const ErrorAction doing("writing the backup");
  const std::vector<std::string> names = BackupFileList(game_dir_, dialogs_);
  // The backup window is handed to the archive writer and lives for the length of this call.
  TFormBackup window(this);
  WriteBackupArchive(window, names, game_dir_.Path("backup.dat"), game_dir_.str(), true,
                     "Backing up files...", dialogs_);
}

void TForm1::ReconcileCatalogue() {
  // Each step is reported on its own; start-up goes on and the lists are
  // filled. A game that cannot be written is shown as it is.
  if (session_->read_only.empty()) zkv::ReconcileCatalogue(*session_);
  Guarded(dialogs_, [this] { RefillLists(); });
}

void TForm1::HandleUninstallSwitch() {
  UninstallDataTre(game_dir_, dialogs_);
  // Not guarded, so the exception reaches FormCreate, which returns kEndAtOnce for it.
  throw EndProgram(true);
}

void TForm1::HandleAddShipSwitch() {
  Guarded(dialogs_, [this] {
    AddShipFromCommandLine(*session_, command_line_.Argument(1), command_line_.Argument(2),
                           command_line_.Argument(3));
  });
}

// Guarded, so a failure here does not stop the rest of start-up.
void TForm1::TestArchivePatch() {
  const ErrorAction doing("patching data.tre");
  Guarded(dialogs_, [this] { DataTreIsPatched(game_dir_, session_->info, dialogs_); });
}

void TForm1::RestoreModelViewer() {
  show_model_button_->setChecked(
      session_->info.ReadBool(settings::kInfo, settings::kShowModel, false));
  // setChecked emits toggled just when the state changes, so a stored "off" would reach nobody.
  // This call passes the state on in either case; for a stored "on" the viewer link is told twice.
  Guarded(dialogs_, [this] { viewer_link_->ShowModelToggled(show_model_button_->isChecked()); });
}

void TForm1::SaveModelViewerPlacement() { viewer_link_->SavePlacement(); }

}  // namespace zkv
