// "Mods…": the changes since the backup exported as a mod file, and a mod
// file opened as a table of its changes with their state in this game
// folder (applies, already applied, conflict in red). "Apply" writes the mod
// as one entry of the history and is enabled only when nothing conflicts;
// "Apply anyway…" sets the conflicting fields too, after a question.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "app/history_window.h"
#include "gamefile/field_change.h"
#include "records/mod_file.h"
#include "session/dialogs.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace zkv {

class SaveHistory;
struct GameSession;

class ModsWindow : public QDialog {
  Q_OBJECT

 public:
  // `hooks` as for the history: settle the shown page first, load the pages
  // again after the mod was applied.
  ModsWindow(GameSession& session, SaveHistory& history, DescribeFileChanges describe,
             Dialogs& dialogs, HistoryWindow::Hooks hooks, QWidget* parent = nullptr);

  // "Export…": a title, a file, and the mod of the changes since the backup.
  void Export();
  // "Open…": a mod file chosen in the file dialog, then Show.
  void Open();
  // Reads and checks the mod at `path` and lists its changes.
  void Show(const std::string& path);
  // "Apply", or with `force` "Apply anyway…" (after its question).
  void Apply(bool force);

  QTableWidget* table() const { return table_; }

 private:
  // Checks the open mod again and fills the table and the buttons.
  void Fill();

  GameSession& session_;
  SaveHistory& history_;
  DescribeFileChanges describe_;
  Dialogs& dialogs_;
  HistoryWindow::Hooks hooks_;
  std::string path_;
  std::optional<Mod> mod_;
  ModReport report_;
  QLabel* summary_ = nullptr;
  QTableWidget* table_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* apply_anyway_ = nullptr;
};

// The question before "Apply anyway…".
std::string ApplyAnywayQuestion(const ModReport& report);

}  // namespace zkv
