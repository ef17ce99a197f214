/*
 * Carries a page through loading, editing and saving a record. A load ends in MarkLoaded, which
 * keeps a snapshot of the tracked controls; comparing a fresh snapshot with it tells whether there
 * are unsaved changes. User handlers run through Guard, which wraps them in a transaction and a
 * history record, sends saves through SaveSettled and applies the read-only rule again afterwards.
 * A new choice in the chooser goes through ChooseRecord, which asks about unsaved changes before
 * it loads. TrackRecord has to run once the controls exist, because it connects to those it finds.
 * The free functions at the end serve captions, accessible names and help contexts.
 */
#include "app/page.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QVariant>
#include <algorithm>

#include "qt/qt_text.h"
#include "session/open_game.h"
#include "session/read_only.h"

namespace zkv {

namespace {

constexpr int kSavedMilliseconds = 2000;
// Set on a save button only while it shows "Saved". ActionName reads it first, so a click during
// that time is still named by the real caption.
constexpr const char* kCaptionProperty = "captionBeforeSaved";

}  // namespace

Page::Page(Editor& editor, const char* object_name, QWidget* parent)
    : QWidget(parent), editor_(editor) {
  setObjectName(QString::fromLatin1(object_name));
}

// A button "&Save" on a page titled "Ships" gives "Ships: Save". A sender that is no widget, such
// as a menu action, or no sender at all gives the page's name alone.
std::string Page::ActionName(const QObject* sender) const {
  QString page = windowTitle().isEmpty() ? objectName() : windowTitle();
  QString control;
  if (const auto* button = qobject_cast<const QAbstractButton*>(sender)) {
    control = button->property(kCaptionProperty).toString();
    if (control.isEmpty()) control = button->text();
  } else if (const auto* widget = qobject_cast<const QWidget*>(sender)) {
    control = widget->accessibleName().isEmpty() ? widget->objectName() : widget->accessibleName();
  }
  control = PlainCaption(control);
  return Ss(control.isEmpty() ? page : page + QStringLiteral(": ") + control);
}

// Without an open session the optional stays empty and the handler runs with no transaction.
Page::Work::Work(const Page& page, std::string what, TransactionKind kind) {
  Editor& editor = page.editor_;
  if (editor.session) {
    transaction_.emplace(*editor.session, editor.history, std::move(what), editor.transactions,
                         kind);
  }
}

// The members are built in this order and destroyed in reverse after the destructor's body, so
// MarkLoaded still runs with the history paused and the transaction open.
Page::Loading::Loading(Page& page)
    : page_(page),
      work_(page, Ss(page.windowTitle()) + ": load", TransactionKind::kBookkeeping),
      pause_(page.editor_.history) {}

Page::Loading::~Loading() {
  // Set before MarkLoaded, which remembers the record's files only once this is true.
  page_.has_loaded_ = true;
  page_.MarkLoaded();
}

void Page::Guard(const std::function<void()>& handler) {
  QObject* const from = sender();
  auto* button = qobject_cast<QAbstractButton*>(from);
  const bool saving = tracked_ && button &&
                      std::find(tracking_.save_buttons.begin(), tracking_.save_buttons.end(),
                                button) != tracking_.save_buttons.end();
  // A handler can end without an error although it saved nothing. Only MarkLoaded raises loads_,
  // so if it is 3 before and still 3 afterwards, the button does not show "Saved".
  const int loads = loads_;
  const bool done = Guarded(dialogs(), [&] {
    const std::string name = ActionName(from);
    // An error names what was being done.
    const ErrorAction doing(saving ? "saving " + RecordName() : "using " + name);
    // A click reads what it writes: the lock from its start. A changed text
    // or a selection seldom writes: the lock when it does.
    const bool clicked = button || qobject_cast<QAction*>(from);
    const Work work(*this, name,
                    clicked ? TransactionKind::kAction : TransactionKind::kWhenWriting);
    // Declared after the transaction, so the record closes first and the transaction ends after
    // it, both still inside the error guard.
    const SaveHistory::Record record(editor_.history, saving
                                                          ? std::vector<std::string>{RecordName()}
                                                          : std::vector<std::string>{});
    if (saving) {
      SaveSettled(handler);
    } else {
      handler();
    }
  });
  if (saving && done && loads_ != loads) ShowSaved(button);
  // Whether there are unsaved changes also depends on the save buttons being enabled and on state
  // outside the controls. Neither sends a watched signal, so a handler's end asks for a check.
  if (tracked_) NoteChange();
  ApplyReadOnly();
}

// Entries add up over calls and hold plain pointers, so the controls must live as long as the page
// uses them. The rule takes effect at the next ApplyReadOnly.
void Page::MarkWriting(std::vector<QWidget*> controls, WrittenFiles files) {
  writing_.push_back({std::move(controls), std::move(files)});
}

void Page::ApplyReadOnly() {
  for (const Writing& writing : writing_) ApplyReadOnly(writing);
  if (tracked_) {
    // The save buttons are judged like any other writing control: by `writes` if it is given, else
    // by the record's files, else by the session's own read-only state.
    ApplyReadOnly({{tracking_.save_buttons.begin(), tracking_.save_buttons.end()},
                   tracking_.writes ? tracking_.writes : WrittenFiles(tracking_.files)});
  }
}

void Page::ApplyReadOnly(const Writing& writing) const {
  const GameSession* session = editor_.session;
  if (!session) return;
  // A game folder that cannot be written keeps everything; otherwise the
  // control's own files decide (without them, the game's bookkeeping).
  const bool whole_game = session->read_only.rfind("the game folder ", 0) == 0;
  const std::string place = writing.files && !whole_game
                                ? UnwritablePlace(session->game, writing.files())
                                : session->read_only;
  for (QWidget* control : writing.controls) ShowWritable(control, place);
}

void ShowWritable(QWidget* control, const std::string& place) {
  static const char* const kOwnTip = "zkvOwnToolTip";
  if (place.empty()) {
    const QVariant own = control->property(kOwnTip);
    if (own.isValid()) {
      control->setToolTip(own.toString());
      // An invalid value removes the property, so the next time the control is blocked its tooltip
      // is stored afresh.
      control->setProperty(kOwnTip, QVariant());
    }
    return;
  }
  // Stored only the first time. On a second call in a row the tooltip is already the reason, and
  // storing that would lose the control's own text.
  if (!control->property(kOwnTip).isValid()) control->setProperty(kOwnTip, control->toolTip());
  control->setEnabled(false);
  control->setToolTip(Qs(ReadOnlyReason(place)));
}

// --- unsaved changes ---------------------------------------------------

void Page::TrackRecord(RecordTracking tracking) {
  // The order matters: WatchControls asks Untracked, which reads tracking_, and MarkLoaded takes
  // no snapshot until tracked_ is set. Call it once, since a second call would connect the
  // controls again.
  tracking_ = std::move(tracking);
  tracked_ = true;
  WatchControls();
  MarkLoaded();  // what a page shows before its first load is what it started with
}

bool Page::Untracked(const QWidget* widget) const {
  // Walking up to the page makes everything inside an untracked container untracked as well. The
  // chooser counts as untracked because picking another record is not an edit.
  for (const QWidget* w = widget; w && w != this; w = w->parentWidget()) {
    if (w == tracking_.chooser) return true;
    if (std::find(tracking_.untracked.begin(), tracking_.untracked.end(), w) !=
        tracking_.untracked.end()) {
      return true;
    }
    // The line edit inside an editable combo box belongs to the combo box.
    if (w != widget && qobject_cast<const QComboBox*>(w)) return true;
  }
  return false;
}

// Gives one entry per control, such as "speed=520" for a line edit. The lists are compared as a
// whole, so typing the old value back makes the page clean again. Read-only edits are left out,
// and a combo box counts by its index, not its text.
QStringList Page::Snapshot() const {
  QStringList state;
  for (const QWidget* w : findChildren<QWidget*>()) {
    if (Untracked(w)) continue;
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
      if (!edit->isReadOnly()) state << w->objectName() + QLatin1Char('=') + edit->text();
    } else if (const auto* check = qobject_cast<const QCheckBox*>(w)) {
      state << w->objectName() + (check->isChecked() ? QStringLiteral("=1") : QStringLiteral("=0"));
    } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
      state << w->objectName() + QLatin1Char('=') + QString::number(combo->currentIndex());
    } else if (const auto* list = qobject_cast<const QListWidget*>(w)) {
      QStringList lines;
      for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
      state << w->objectName() + QLatin1Char('=') + lines.join(QLatin1Char('\n'));
    }
  }
  if (tracking_.outside_state) state << tracking_.outside_state();
  return state;
}

Page::~Page() {
  // The controls outlive the page's own part while the widget is destroyed.
  for (const QMetaObject::Connection& watch : watches_) disconnect(watch);
}

// Connects to the same kinds of control that Snapshot reads. A new kind has to be added in both
// places, or its changes are either not noticed or not compared.
void Page::WatchControls() {
  const auto note = [this] { NoteChange(); };
  for (QWidget* w : findChildren<QWidget*>()) {
    if (Untracked(w)) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      watches_.push_back(connect(edit, &QLineEdit::textChanged, this, note));
    } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
      watches_.push_back(connect(check, &QCheckBox::toggled, this, note));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      watches_.push_back(connect(combo, &QComboBox::currentIndexChanged, this, note));
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
      QAbstractItemModel* model = list->model();
      watches_.push_back(connect(model, &QAbstractItemModel::dataChanged, this, note));
      watches_.push_back(connect(model, &QAbstractItemModel::rowsInserted, this, note));
      watches_.push_back(connect(model, &QAbstractItemModel::rowsRemoved, this, note));
      watches_.push_back(connect(model, &QAbstractItemModel::modelReset, this, note));
    }
  }
}

// Loads set many controls one after the other: the change is told once,
// when the program is idle again.
void Page::NoteChange() {
  if (note_pending_) return;
  note_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the check, so that a change made by a receiver of the signal below can
    // schedule another one.
    note_pending_ = false;
    const bool dirty = HasUnsavedChanges();
    if (dirty != reported_dirty_) {
      reported_dirty_ = dirty;
      emit UnsavedChangesChanged();
    }
  });
}

QString Page::ChooserState() const {
  if (const auto* combo = qobject_cast<const QComboBox*>(tracking_.chooser)) {
    return QString::number(combo->currentIndex());
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(tracking_.chooser)) return edit->text();
  return {};
}

void Page::SetChooserState(const QString& state) {
  QWidget* chooser = tracking_.chooser;
  if (!chooser) return;
  // Without the block, putting the chooser back would look like a new choice and could start its
  // handler again.
  const QSignalBlocker block(chooser);
  if (auto* combo = qobject_cast<QComboBox*>(chooser)) {
    combo->setCurrentIndex(state.toInt());
  } else if (auto* edit = qobject_cast<QLineEdit*>(chooser)) {
    edit->setText(state);
  }
}

void Page::MarkLoaded() {
  ApplyReadOnly();
  if (!tracked_) return;
  clean_ = Snapshot();
  clean_chooser_ = ChooserState();
  // Kept from the load because the chooser may already show another record when ConfirmLeave asks
  // about this one.
  clean_name_ = RecordName();
  ++loads_;
  loaded_files_.clear();
  // The state taken by TrackRecord before a first load came from no file, so no files are
  // remembered for it.
  if (has_loaded_ && editor_.session && tracking_.files) {
    try {
      loaded_files_ = RememberFiles(editor_.game(), tracking_.files(), tracking_.shared_files);
    } catch (const std::exception&) {
      loaded_files_.clear();  // nothing to compare a save with: it writes as before
    }
    WatchFiles();
  }
  // The new snapshot can change the answer without any control changing after it, so the check is
  // asked for here too.
  NoteChange();
}

bool Page::HasUnsavedChanges() const {
  if (!tracked_) return false;
  // With the save buttons all disabled there is nothing the user could save, so no question is
  // asked. A page without save buttons therefore never reports unsaved changes.
  const bool may_save =
      std::any_of(tracking_.save_buttons.begin(), tracking_.save_buttons.end(),
                  [](const QAbstractButton* button) { return button->isEnabled(); });
  return may_save && Snapshot() != clean_;
}

std::string Page::RecordName() const {
  if (tracking_.record_name) return tracking_.record_name();
  if (const auto* combo = qobject_cast<const QComboBox*>(tracking_.chooser)) {
    return Ss(combo->currentText());
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(tracking_.chooser)) {
    return Ss(edit->text());
  }
  return {};
}

void Page::SaveChanges() {
  if (!tracked_ || !tracking_.save) return;
  // Named as the save button names it, however the save came about.
  const Work work(*this,
                  tracking_.save_buttons.empty() ? Ss(windowTitle()) + ": Save"
                                                 : ActionName(tracking_.save_buttons.front()),
                  TransactionKind::kAction);
  // The same steps as a click on the save button, but errors go to the caller and the button does
  // not show "Saved".
  const SaveHistory::Record record(editor_.history, {RecordName()});
  SaveSettled(tracking_.save);
}

void Page::ReloadRecord() {
  if (!tracked_ || !tracking_.reload) return;
  if (!has_loaded_) {
    MarkLoaded();
    return;
  }
  // Comes before the reload so that the files are read within its transaction, and its end takes
  // the snapshot after the controls are filled.
  const Loading loading(*this);
  tracking_.reload();
}

bool Page::ConfirmLeave(bool reload_on_discard) {
  if (!HasUnsavedChanges()) return true;
  switch (dialogs().SaveChanges("Save the changes to " + clean_name_ + "?")) {
    case SaveChoice::kSave:
      // A save that ends without an error but leaves the changes (it was
      // refused with a message) keeps the user where the changes are.
      return Guarded(dialogs(), [this] { SaveChanges(); }) && !HasUnsavedChanges();
    case SaveChoice::kDiscard:
      // Leaving goes on whether or not the reload succeeds. A caller that loads another record
      // next passes false and spares the extra load.
      if (reload_on_discard) Guarded(dialogs(), [this] { ReloadRecord(); });
      return true;
    case SaveChoice::kCancel:
      break;
  }
  return false;
}

void Page::ChooseRecord(const std::function<void()>& handler) {
  if (HasUnsavedChanges()) {
    const QString chosen = ChooserState();
    // The question is about the record that was loaded, which the chooser
    // shows again while it is asked (and keeps after Cancel).
    SetChooserState(clean_chooser_);
    if (!ConfirmLeave(false)) return;
    // With record 2 loaded and 5 picked, the chooser goes back to 2 for the question and a
    // possible save, and to 5 only here. Signals are blocked both times, so the handler runs just
    // once, below.
    SetChooserState(chosen);
  }
  Guarded(dialogs(), [&] {
    const Loading loading(*this);
    handler();
  });
}

void Page::ShowSaved(QAbstractButton* button) {
  // On a second save within the time the caption already reads "Saved". Storing it again would
  // leave the button with that word for good.
  if (!button->property(kCaptionProperty).isValid()) {
    button->setProperty(kCaptionProperty, button->text());
    button->setProperty("minimumWidthBeforeSaved", button->minimumWidth());
    // The button keeps its size while it shows the shorter word.
    button->setMinimumWidth(button->width());
  }
  button->setText(QStringLiteral("Saved"));
  // A second save within the time starts it again.
  QObject* previous = button->findChild<QTimer*>(QStringLiteral("savedTimer"));
  // Deleted at once so that it cannot fire any more. With saves at 0 and 1500 ms the caption comes
  // back at 3500 ms, not at 2000 ms.
  delete previous;
  auto* timer = new QTimer(button);
  timer->setObjectName(QStringLiteral("savedTimer"));
  timer->setSingleShot(true);
  QPointer<QAbstractButton> target(button);
  connect(timer, &QTimer::timeout, button, [target, timer] {
    if (!target) return;
    target->setText(target->property(kCaptionProperty).toString());
    target->setMinimumWidth(target->property("minimumWidthBeforeSaved").toInt());
    target->setProperty(kCaptionProperty, QVariant());
    timer->deleteLater();
  });
  timer->start(kSavedMilliseconds);
}

// --- shared helpers ----------------------------------------------------

QString PlainCaption(QString caption) {
  // A doubled "&" stands for a real one, so it is parked as a control character while the single
  // marks are removed: "&Load && save" becomes "Load & save".
  caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  caption.remove(QLatin1Char('&'));
  caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return caption.trimmed();
}

void SetAccessibleFromCaption(QWidget* control, const QString& caption) {
  QString name = PlainCaption(caption);
  // One colon at the end is dropped, so "Max &speed:" gives "Max speed". The second trim removes a
  // space that stood before the colon.
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  control->setAccessibleName(name.trimmed());
}

QLabel* MakeLabel(const QString& caption, QWidget* parent, QWidget* buddy) {
  auto* label = new QLabel(caption, parent);
  if (buddy) {
    label->setBuddy(buddy);
    SetAccessibleFromCaption(buddy, caption);
  }
  return label;
}

void RefillKeepingChoice(QComboBox* chooser, const std::vector<std::string>& names) {
  const QSignalBlocker block(chooser);
  // Read before clear(), which empties the current text. If the name is gone, the first entry is
  // chosen, or -1 for an empty list. Since no signal is sent, the caller has to load the new
  // choice itself.
  const QString chosen = chooser->currentText();
  chooser->clear();
  chooser->addItems(QsList(names));
  const int index = chooser->findText(chosen);
  chooser->setCurrentIndex(index >= 0 ? index : (chooser->count() > 0 ? 0 : -1));
}

void AddUnseenLabel(QWidget* control, const QString& name) {
  QLabel* label = MakeLabel(name, control->parentWidget(), control);
  // Hidden explicitly, so it stays hidden when its parent is shown. The control needs its final
  // parent before this call, because the label is created in that parent.
  label->setVisible(false);
}

void SetHelpContext(QWidget* widget, int context) { widget->setProperty("helpContext", context); }

int HelpContextOf(const QWidget* widget) {
  // The nearest widget with a positive context wins. A value of 0 or less counts as none and the
  // search goes on upwards, ending at the default below.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant context = w->property("helpContext");
    if (context.isValid() && context.toInt() > 0) return context.toInt();
  }
  return 10000;
}

}  // namespace zkv
