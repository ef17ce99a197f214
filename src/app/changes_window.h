// "Changes since backup…": every field (and the count of other bytes) that
// differs between backup.dat and the game folder, as a table; "Put back"
// returns the file of the chosen line to its backed-up bytes (after a
// question), which the history keeps like a save.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/history_window.h"
#include "gamefile/field_change.h"
#include "gamefile/game_paths.h"
#include "install/backup_changes.h"
#include "session/dialogs.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace zkv {

class SaveHistory;

class ChangesWindow : public QDialog {
  Q_OBJECT

 public:
  // `hooks` as for the history: settle the shown page first, load the pages
  // again after a file was put back.
  ChangesWindow(const GameDir& game, DescribeFileChanges describe, SaveHistory* history,
                Dialogs& dialogs, HistoryWindow::Hooks hooks, QWidget* parent = nullptr);

  // Compares again and lists what differs.
  void Fill();
  // "Put back": the file of the selected line.
  void PutBackSelected();
  QTableWidget* table() const { return table_; }

 private:
  const BackupChange* Selected() const;

  GameDir game_;
  DescribeFileChanges describe_;
  SaveHistory* history_;
  Dialogs& dialogs_;
  HistoryWindow::Hooks hooks_;
  std::vector<BackupChange> changes_;
  QLabel* summary_ = nullptr;
  QTableWidget* table_ = nullptr;
  QPushButton* put_back_ = nullptr;
};

// The question before the file of `change` is put back.
std::string PutBackQuestion(const BackupChange& change);

}  // namespace zkv
