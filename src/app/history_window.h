// "History…": the saves of the game folder, newest first, each with its
// files and the fields that changed; "Revert" puts the chosen entry's files
// back (after the usual question), which is an entry of its own.
#pragma once

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "session/dialogs.h"

class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace zkv {

class SaveHistory;

class HistoryWindow : public QDialog {
  Q_OBJECT

 public:
  struct Hooks {
    // Before files are put back: false keeps everything as it is (the shown
    // page's unsaved changes were not settled).
    std::function<bool()> before_revert;
    // After files were put back: the pages load again.
    std::function<void()> after_revert;
    // Runs the put back and the loads after it as one transaction of the
    // game folder (unset: as they come).
    std::function<void(const std::function<void()>& step)> transact;

    // Where these game files (relative paths) cannot be written
    // (UnwritablePlace); "" when they can.
    std::function<std::string(const std::vector<std::string>&)> unwritable;

    // Runs `put_back` between the two hooks; after_revert and `refill` run
    // after it whatever happens (what was put back before a failure shows).
    void PutBack(const std::function<void()>& put_back, const std::function<void()>& refill) const;
    // Enables the button that writes `files` (when `chosen`) where they can
    // be written; else it is disabled, with the reason as its tooltip.
    void EnableWriting(QPushButton* button, bool chosen,
                       const std::vector<std::string>& files) const;
  };
  HistoryWindow(SaveHistory& history, Dialogs& dialogs, Hooks hooks, QWidget* parent = nullptr);

  // Lists the entries again.
  void Fill();
  // "Revert": the entry of the selected line.
  void RevertSelected();
  QTreeWidget* list() const { return list_; }

 private:
  std::int64_t SelectedEntry() const;
  // Revert, for the selected entry where its files can be written.
  void UpdateRevert();

  SaveHistory& history_;
  Dialogs& dialogs_;
  Hooks hooks_;
  QTreeWidget* list_ = nullptr;
  QPushButton* revert_ = nullptr;
};

// The row under such a window's list: its action button, then "Close".
QHBoxLayout* ActionAndCloseButtons(QDialog* window, QPushButton* action);
// Such a window's table: whole rows chosen one at a time, nothing edited in
// place, the last column taking the rest of the width.
QTableWidget* ReadOnlyTable(QWidget* parent, const QString& name, const QString& accessible,
                            const QStringList& headers);

}  // namespace zkv
