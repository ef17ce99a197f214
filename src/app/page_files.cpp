// The pages' side of other programs at work in the game folder: what a
// record was loaded from, the question before a save over a file changed
// since, and the watch on the files of the record shown.
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

#include "app/page.h"
#include "gamefile/checked_save.h"
#include "qt/qt_text.h"
#include "records/field_diff.h"

namespace zkv {

namespace {

// A file that changes is looked at once it has been quiet this long.
constexpr int kDiskCheckMilliseconds = 150;

}  // namespace

void Page::SaveSettled(const std::function<void()>& save) {
  const int loads = loads_;
  const std::optional<OutsideVersions> outside = SettleOutsideChanges();
  if (!outside) return;
  try {
    save();
  } catch (...) {
    outside->Restore(editor_.game());
    throw;
  }
  // A save reloads what it saved; one that did not happen leaves the files
  // as the other program did.
  if (loads_ == loads) outside->Restore(editor_.game());
}

std::vector<OutsideChange> Page::ChangedOutside() const {
  if (!tracked_ || !editor_.session || loaded_files_.empty()) return {};
  return ChangedSinceLoaded(editor_.game(), loaded_files_, MakeFileDescriber(*editor_.session),
                            clean_name_);
}

std::optional<Page::OutsideVersions> Page::SettleOutsideChanges() {
  std::vector<OutsideChange> changed = ChangedOutside();
  if (changed.empty()) return OutsideVersions{};
  const QString edits = UnsavedEdits().join(QStringLiteral(", "));
  std::size_t answer = 0;
  for (;;) {
    std::string text;
    for (const OutsideChange& change : changed) {
      text += (text.empty() ? "" : "\n") + ChangedOutsideText(change, clean_name_);
    }
    if (!edits.isEmpty()) text += "\n\nReload drops the unsaved edits: " + Ss(edits) + ".";
    // Other writers need not wait for the answer; the files are looked at
    // again after it.
    const bool let_go = Transaction::LetGoWhile(*editor_.session, [&] {
      answer = dialogs().Choose(text, {"Reload", "Overwrite", "Cancel"});
    });
    if (!let_go || answer != 1) break;
    std::vector<OutsideChange> now = ChangedOutside();
    const bool same = now.size() == changed.size() &&
                      std::equal(now.begin(), now.end(), changed.begin(),
                                 [](const OutsideChange& a, const OutsideChange& b) {
                                   return a.relative == b.relative &&
                                          a.exists_now == b.exists_now && a.now == b.now;
                                 });
    if (same) break;
    if (now.empty()) return OutsideVersions{};  // put back meanwhile: the save goes on
    changed = std::move(now);                   // changed again while asked: asked again
  }
  if (answer == 0) {
    const std::string record = clean_name_;
    ReloadRecord();
    std::string status = record + " shows its file as it is now";
    if (!edits.isEmpty()) status += "; the unsaved edits were dropped: " + Ss(edits);
    if (editor_.host) editor_.host->ShowStatus(status + ".");
    return std::nullopt;
  }
  if (answer != 1) return std::nullopt;
  // The save writes at the places found when the record was loaded: a file
  // laid out anew since gets the version loaded back first, so that the
  // page's version replaces it as a whole.
  OutsideVersions outside;
  for (const OutsideChange& change : changed) {
    const auto loaded =
        std::find_if(loaded_files_.begin(), loaded_files_.end(),
                     [&](const LoadedFile& f) { return f.relative == change.relative; });
    if (loaded == loaded_files_.end() || !loaded->bytes || SameLayout(*loaded, change.now)) {
      continue;
    }
    SaveWholeFile(editor_.game().Path(change.relative), change.now, *loaded->bytes, NoContentCheck);
    outside.put_back.push_back(change);
  }
  return outside;
}

void Page::OutsideVersions::Restore(const GameDir& game) const {
  for (const OutsideChange& change : put_back) {
    try {
      const std::string path = game.Path(change.relative);
      if (change.exists_now) {
        SaveWholeFile(path, {}, change.now, NoContentCheck);
      } else {
        DeleteFileIfExists(path);
      }
    } catch (const std::exception&) {
      // The error of the save is the one to show; the history holds this version.
    }
  }
}

QStringList Page::UnsavedEdits() const {
  const auto split = [](const QString& entry) {
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    return eq < 0 ? std::pair<QString, QString>{entry, QString()}
                  : std::pair<QString, QString>{entry.left(eq), entry.mid(eq + 1)};
  };
  QHash<QString, QString> before;
  for (const QString& entry : clean_) {
    const auto [name, value] = split(entry);
    before.insert(name, value);
  }
  QStringList edits;
  for (const QString& entry : Snapshot()) {
    const auto [name, value] = split(entry);
    if (before.contains(name) && before.value(name) == value) continue;
    const auto* widget = findChild<const QWidget*>(name);
    if (!widget) {
      edits << QStringLiteral("values outside the page");
      continue;
    }
    const QString label = widget->accessibleName().isEmpty() ? name : widget->accessibleName();
    if (qobject_cast<const QLineEdit*>(widget)) {
      edits << label + QLatin1Char(' ') + before.value(name) + QString::fromUtf8(" \u2192 ") +
                   value;
    } else if (qobject_cast<const QCheckBox*>(widget)) {
      edits << label +
                   (value == QLatin1String("1") ? QStringLiteral(" on") : QStringLiteral(" off"));
    } else {
      edits << label;
    }
  }
  edits.removeDuplicates();
  return edits;
}

void Page::WatchFiles() {
  if (!watcher_) {
    watcher_ = new QFileSystemWatcher(this);
    disk_check_ = new QTimer(this);
    disk_check_->setSingleShot(true);
    disk_check_->setInterval(kDiskCheckMilliseconds);
    connect(watcher_, &QFileSystemWatcher::fileChanged, disk_check_, qOverload<>(&QTimer::start));
    connect(watcher_, &QFileSystemWatcher::directoryChanged, disk_check_,
            qOverload<>(&QTimer::start));
    connect(disk_check_, &QTimer::timeout, this, &Page::CheckFilesOnDisk);
  }
  // The file, and its folder: a replacement renames a new file over it.
  QStringList wanted;
  for (const LoadedFile& file : loaded_files_) {
    const QString path = Qs(editor_.game().Path(file.relative));
    wanted << path << QFileInfo(path).absolutePath();
  }
  wanted.removeDuplicates();
  QStringList gone;
  for (const QString& path : watcher_->files() + watcher_->directories()) {
    if (!wanted.contains(path)) gone << path;
  }
  if (!gone.isEmpty()) watcher_->removePaths(gone);
  QStringList added;
  for (const QString& path : wanted) {
    if (!watcher_->files().contains(path) && !watcher_->directories().contains(path) &&
        QFileInfo::exists(path)) {
      added << path;
    }
  }
  if (!added.isEmpty()) watcher_->addPaths(added);
}

void Page::CheckFilesOnDisk() {
  if (!has_loaded_ || !editor_.session || loaded_files_.empty()) return;
  WatchFiles();  // a file renamed over the one watched is watched anew
  // Not in the middle of an action, nor under a box: when it is over.
  if (TransactionOpen() || QApplication::activeModalWidget()) {
    disk_check_->start();
    return;
  }
  if (editor_.host && !editor_.host->Shows(this)) return;
  std::vector<OutsideChange> changed;
  if (!Guarded(dialogs(), [&] { changed = ChangedOutside(); }) || changed.empty()) return;
  const std::string what = ChangedOutsideText(changed.front(), clean_name_);
  if (HasUnsavedChanges()) {
    if (editor_.host) editor_.host->ShowStatus(what + " Saving asks what to keep.");
    return;
  }
  const std::string record = clean_name_;
  if (Guarded(dialogs(), [this] { ReloadRecord(); }) && editor_.host) {
    editor_.host->ShowStatus(record + " was loaded again: " + what);
  }
}

std::string Page::GameRelative(const std::string& path) const {
  const std::string& root = editor_.game().str();
  std::string relative = path.starts_with(root) ? path.substr(root.size()) : path;
  std::replace(relative.begin(), relative.end(), '/', '\\');
  return relative;
}

std::vector<std::string> Page::ShipFiles(const ShipRecord& ship) {
  if (ship.CurrentShipFile.empty()) return {};
  return {"Ships\\" + ship.CurrentShipFile};
}

}  // namespace zkv
