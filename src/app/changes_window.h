// "Changes since backup…": every field (and the count of other bytes) that
// differs between backup.dat and the game folder, as a table, the fields as
// the pages call them and the keys of settings files by section and key;
// "Put back" returns the file of the chosen line to its backed-up bytes, or
// for a key of a settings file that key to its backed-up value (after a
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
  // "Put back": the file of the selected line, or its key.
  void PutBackSelected();
  QTableWidget* table() const { return table_; }

 private:
  const BackupChange* Selected() const;
  // Put back, for the selected line where its file can be written.
  void UpdatePutBack();
  // The key of a settings file on the selected line, or nullptr.
  const FieldChange* SelectedSetting() const;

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
// The question before the key `setting` of a settings file is put back.
std::string PutBackQuestion(const FieldChange& setting);
// Puts the key back as the backup holds it (removes it when the backup has
// none): one settings write, the file's other lines as they are.
void PutBackSetting(const GameDir& game, const FieldChange& setting);

}  // namespace zkv
