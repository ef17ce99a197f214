// The base of every page of the main window's page control.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/editor.h"
#include "gamefile/save_history.h"
#include "session/loaded_files.h"
#include "session/transaction.h"
#include "ships/ship_lists.h"

class QAbstractButton;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QTimer;

namespace zkv {

// The game files a control writes, asked whenever it matters (they may
// follow the record shown).
using WrittenFiles = std::function<std::vector<std::string>()>;

// Shows whether a control can write: with `place` (UnwritablePlace) not
// empty it is disabled and its tooltip gives the reason; otherwise the
// tooltip it had comes back (enabling it is the caller's).
void ShowWritable(QWidget* control, const std::string& place);

class Page : public QWidget {
  Q_OBJECT

 public:
  Page(Editor& editor, const char* object_name, QWidget* parent = nullptr);
  ~Page() override;

  // The catalogue's lists were (re)filled.
  virtual void FillLists(const ShipLists& lists) {}
  // The user switched to this page.
  virtual void PageChanged() {}
  // Start-up: select the first item of the page's chooser, then load it.
  virtual void StartUpSelect() {}
  virtual void StartUpLoad() {}

  // --- unsaved changes ----------------------------------------------------
  // A page with a Save button tracks its record: it knows whether its
  // controls differ from what was last loaded.
  bool TracksRecord() const { return tracked_; }
  // A record was loaded since the page was made.
  bool HasLoaded() const { return has_loaded_; }
  // True while the record's controls differ from what was last loaded (or,
  // before the first load, from what the page started with) and the page
  // can save.
  bool HasUnsavedChanges() const;
  // The record shown, as the questions and the history name it.
  std::string RecordName() const;
  // Saves every change of the page as its Save button does; raises when the
  // save fails. The history names the record.
  void SaveChanges();
  // Loads the record shown again; its changes are gone. A page that has
  // loaded nothing yet takes what it shows as its state.
  void ReloadRecord();
  // Before the changes would be lost: asks "Save the changes to <record>?"
  // when there are any. True to go on (saved, or discarded; with
  // reload_on_discard the record is loaded again then); false to stay
  // (cancelled, or the save failed and said why).
  bool ConfirmLeave(bool reload_on_discard);
  // The files the record was loaded from (what they held then).
  const std::vector<LoadedFile>& LoadedFiles() const { return loaded_files_; }
  // Looks whether another program changed the record's files: a record
  // without unsaved changes on the page the user sees is loaded again (and
  // the status says why); otherwise the status says that a save will ask.
  // The file watcher runs it when a file changes.
  void CheckFilesOnDisk();

  // Disables every control of the page whose files cannot be written, with
  // the reason as its tooltip (UnwritablePlace, the rule zkv follows too);
  // a control whose files can be written gets its own tooltip back. Loads
  // and handlers that enable such a control disable it again when they end.
  void ApplyReadOnly();

 signals:
  // HasUnsavedChanges() may have changed.
  void UnsavedChangesChanged();

 protected:
  // What the page edits, given once its controls exist.
  struct RecordTracking {
    QWidget* chooser = nullptr;                    // the record chooser: a combo box or a line edit
    std::vector<QAbstractButton*> save_buttons{};  // show "Saved" after a save
    std::function<void()> save{};                  // saves every change of the page
    std::function<void()> reload{};                // loads the chosen record again
    // Inputs that are no part of the record (they show a selected line).
    std::vector<QWidget*> untracked{};
    // Default: the chooser's text.
    std::function<std::string()> record_name{};
    // What the record holds outside the controls (values of a dialog).
    std::function<QString()> outside_state{};
    // The game files the record lives in (relative game paths); a save
    // first looks whether another program changed them since the load.
    std::function<std::vector<std::string>()> files{};
    // Those files hold other records too, which a save of this one leaves
    // as they are on disk (the weapon tables).
    bool shared_files = false;
    // What the read-only rule asks of the save buttons, when not `files`:
    // for pages whose save stays enabled whatever record is shown, files
    // that do not follow the record (its folders).
    WrittenFiles writes{};
  };
  void TrackRecord(RecordTracking tracking);
  // A user's action as one transaction of the game folder (nothing before
  // the session is open): see session/transaction.h.
  class Work {
   public:
    Work(const Page& page, std::string what, TransactionKind kind);
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

   private:
    std::optional<Transaction> transaction_;
  };
  // The controls that write game files, besides the save buttons, and the
  // files they write; without those, the game's bookkeeping (the game
  // folder and the settings file).
  void MarkWriting(std::vector<QWidget*> controls, WrittenFiles files = {});
  // Marks the controls as showing what the file holds; put one at the start
  // of every load (it marks when the load ends, also when it fails). A load
  // holds the folder's lock, so that what it reads is one version; what it
  // writes (defaults files) is bookkeeping the history leaves out.
  class Loading {
   public:
    explicit Loading(Page& page);
    ~Loading();
    Loading(const Loading&) = delete;
    Loading& operator=(const Loading&) = delete;

   private:
    Page& page_;
    Work work_;
    SaveHistory::Pause pause_;
  };
  void MarkLoaded();
  // The chooser's handler, run for a choice of the user: with unsaved
  // changes the question comes first, and Cancel puts the chooser back.
  void ChooseRecord(const std::function<void()>& handler);

  // Runs an event handler through the error guard. The handler is an action
  // of the user and one transaction of the game folder: the history records
  // the files it replaces, named by the page and the control. A button's
  // handler holds the folder's lock from its start (it reads what it
  // writes); other handlers take it when they first write. A save button's
  // handler first settles changes of the record's files made outside the
  // editor, names the record, and shows "Saved" once the page has loaded
  // what it saved.
  void Guard(const std::function<void()>& handler);
  Dialogs& dialogs() const { return editor_.dialogs(); }
  // A path in the game folder as a relative game path ("mesh\kestrel.iff").
  std::string GameRelative(const std::string& path) const;
  // The file of the ship loaded, as a relative game path (none before a load).
  static std::vector<std::string> ShipFiles(const ShipRecord& ship);

  Editor& editor_;

 private:
  QStringList Snapshot() const;
  bool Untracked(const QWidget* widget) const;
  QString ChooserState() const;
  void SetChooserState(const QString& state);
  void WatchControls();
  void NoteChange();
  std::string ActionName(const QObject* sender) const;
  void ShowSaved(QAbstractButton* button);
  // The files another program changed, put back as loaded where the save
  // needs the layout it loaded (see SettleOutsideChanges).
  struct OutsideVersions {
    std::vector<OutsideChange> put_back;
    void Restore(const GameDir& game) const;
  };
  // Before a save: nothing when the save may go on (nothing changed
  // outside, or the user chose Overwrite); Reload and Cancel end it.
  std::optional<OutsideVersions> SettleOutsideChanges();
  // The save, once outside changes are settled.
  void SaveSettled(const std::function<void()>& save);
  std::vector<OutsideChange> ChangedOutside() const;
  // The edits of the controls since the load: "Max speed 520 → 640".
  QStringList UnsavedEdits() const;
  void WatchFiles();

  struct Writing {
    std::vector<QWidget*> controls;
    WrittenFiles files;
  };
  void ApplyReadOnly(const Writing& writing) const;

  std::vector<Writing> writing_;
  std::vector<QMetaObject::Connection> watches_;
  bool tracked_ = false;
  bool has_loaded_ = false;
  RecordTracking tracking_;
  QStringList clean_;
  QString clean_chooser_;
  std::string clean_name_;
  int loads_ = 0;
  bool note_pending_ = false;
  bool reported_dirty_ = false;
  std::vector<LoadedFile> loaded_files_;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* disk_check_ = nullptr;
};

// The caption of a control without its "&" marks.
QString PlainCaption(QString caption);

// A label for a control: the label is the control's buddy and gives it its
// accessible name (the caption without "&" and ":").
QLabel* MakeLabel(const QString& caption, QWidget* parent, QWidget* buddy = nullptr);
void SetAccessibleFromCaption(QWidget* control, const QString& caption);
// A control the layout gives no visible label (a weapon chooser under its
// list): a label that is never drawn is its buddy, so that a screen reader,
// which takes a combo box's name from its label on Linux, still says it.
void AddUnseenLabel(QWidget* control, const QString& name);

// Fills a ship chooser again without a change signal; the chosen name stays
// chosen where the new list still holds it, else the first entry is.
void RefillKeepingChoice(QComboBox* chooser, const std::vector<std::string>& names);

// The help context of a widget, used by F1 (it walks up the parents).
void SetHelpContext(QWidget* widget, int context);
int HelpContextOf(const QWidget* widget);

}  // namespace zkv
