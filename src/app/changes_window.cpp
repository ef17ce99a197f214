/*
 * Lists how the game folder differs from backup.dat and puts a chosen file, or a single key of a
 * settings file, back. Fill runs the comparison, keeps the result in changes_ and stores indexes
 * into it in the table's cells. Selected and SelectedSetting turn the current row back into an
 * entry through these indexes. PutBackSelected asks the user, then hands the hook two callbacks,
 * one that writes and one that calls Fill again. Since Fill replaces changes_, pointers into it
 * must not be used after a refresh.
 */
#include "app/changes_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gamefile/ini_file.h"
#include "gamefile/save_history.h"
#include "qt/qt_text.h"
#include "records/field_diff.h"

namespace zkv {

namespace {

constexpr int kChangeRole = Qt::UserRole + 1;  // the index into the changes
constexpr int kFieldRole = Qt::UserRole + 2;   // the index into its fields, -1 for the file

constexpr const char* kArchive = "backup.dat";

// Separates the names with commas: "A" and "B" give "A, B", and an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

// Picks one of three texts: for a missing file, for a file with no changed records to name, and
// for one with named records. One record reads "A goes back", two read "A, B go back".
std::string PutBackQuestion(const BackupChange& change) {
  if (!change.present) {
    return change.file + " is missing from the game folder. Put it back as " + kArchive +
           " holds it?";
  }
  const std::vector<std::string> records = ChangedRecords(change.changes);
  std::string text = "Put " + change.file + " back as " + kArchive + " holds it? ";
  if (records.empty()) return text + "Every change to it since the backup is undone.";
  return text + Joined(records) + (records.size() == 1 ? " goes" : " go") +
         " back to the backed-up values, with every other change to the file since the backup.";
}

// An empty old_value is taken to mean that the backup lacks the key, so the question speaks of
// removal. PutBackSetting makes the same test, and the two must stay in step or the user would
// agree to something else than what happens.
std::string PutBackQuestion(const FieldChange& setting) {
  const std::string key = "[" + setting.name + "] " + setting.field;
  if (setting.old_value.empty()) {
    return "Remove " + key + " from " + setting.file + ", as " + kArchive +
           " has no such key? The file's other lines stay as they are.";
  }
  return "Put " + key + " in " + setting.file + " back to " + setting.old_value + ", as " +
         kArchive + " holds it? The file's other lines stay as they are.";
}

// Changes one key in the current file instead of copying the file from the backup, so keys changed
// elsewhere in it since then are kept.
void PutBackSetting(const GameDir& game, const FieldChange& setting) {
  IniFile file(game.Path(setting.file));
  if (setting.old_value.empty()) {
    file.DeleteKey(setting.name, setting.field);
  } else {
    file.WriteString(setting.name, setting.field, setting.old_value);
  }
}

ChangesWindow::ChangesWindow(const GameDir& game, DescribeFileChanges describe,
                             SaveHistory* history, Dialogs& dialogs, HistoryWindow::Hooks hooks,
                             QWidget* parent)
    : QDialog(parent),
      game_(game),
      describe_(std::move(describe)),
      history_(history),
      dialogs_(dialogs),
      hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("ChangesWindow"));
  setWindowTitle(QStringLiteral("Changes since backup"));
  resize(640, 420);
  auto* layout = new QVBoxLayout(this);

  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("ChangesSummary"));
  layout->addWidget(summary_);

  table_ = ReadOnlyTable(this, QStringLiteral("ChangesTable"),
                         QStringLiteral("Changes since the backup"),
                         {QStringLiteral("File"), QStringLiteral("Record"), QStringLiteral("Field"),
                          QStringLiteral("Backup"), QStringLiteral("Now")});
  table_->setAlternatingRowColors(true);
  layout->addWidget(table_, 1);

  put_back_ = new QPushButton(QStringLiteral("Put back"), this);
  put_back_->setObjectName(QStringLiteral("PutBackButton"));
  put_back_->setToolTip(
      QStringLiteral("The chosen line's file (or key of a settings file) as backup.dat holds it"));
  layout->addLayout(ActionAndCloseButtons(this, put_back_));
  connect(put_back_, &QPushButton::clicked, this,
          [this] { Guarded(dialogs_, [this] { PutBackSelected(); }); });
  // Connected before Fill, so the row that Fill selects already updates the button.
  connect(table_, &QTableWidget::currentCellChanged, this, [this] { UpdatePutBack(); });
  // Comes last because Fill uses the label, the table and the button.
  Fill();
}

void ChangesWindow::Fill() {
  table_->setRowCount(0);
  changes_.clear();
  // The table stays empty (and says why) when the backup cannot be read.
  summary_->setText(QStringLiteral("The backup backup.dat could not be read."));
  // The state for a failed comparison is set up first: if the next call throws, the empty table,
  // the message and the disabled button are already in place.
  put_back_->setEnabled(false);
  const BackupComparison comparison = ChangesSinceBackup(game_, game_.Path(kArchive), describe_);
  changes_ = comparison.changes;

  // Appends one row for changes_[index]. A field_index of -1, the default, makes the row stand for
  // the whole file; otherwise it is the position of a single setting in that file's fields.
  auto add_row = [this](std::size_t index, const std::string& record, const std::string& field,
                        const std::string& backup, const std::string& now, int field_index = -1) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    const QStringList cells = {Qs(changes_[index].file), Qs(record), Qs(field), Qs(backup),
                               Qs(now)};
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      item->setData(kChangeRole, QVariant::fromValue<qulonglong>(index));
      item->setData(kFieldRole, field_index);
      table_->setItem(row, column, item);
    }
  };
  for (std::size_t i = 0; i < changes_.size(); ++i) {
    const BackupChange& change = changes_[i];
    if (!change.present) {
      // A missing file gets this one row, for example "1200 bytes" against "(missing)", and its
      // fields are not looked at.
      add_row(i, "", "file", std::to_string(change.backup_size) + " bytes", "(missing)");
      continue;
    }
    // A file no field table describes has its sizes in the row of its bytes.
    bool fields = false;
    // For display only: the questions and the write use old_value itself, where empty has its own
    // meaning.
    const auto shown = [](const std::string& value) {
      return value.empty() ? std::string("(none)") : value;
    };
    for (std::size_t f = 0; f < change.changes.fields.size(); ++f) {
      const FieldChange& field = change.changes.fields[f];
      // Skipped without setting the fields flag, so such a file still gets a row from the "other
      // bytes" part below.
      if (field.kind == kOtherFileKind) continue;
      if (field.kind == kSettingKind) {
        // A key of its own: it can be put back alone.
        add_row(i, "[" + field.name + "]", field.field, shown(field.old_value),
                shown(field.new_value), static_cast<int>(f));
      } else {
        // Passes no field index, so putting this row back restores the whole file and not just the
        // field shown.
        add_row(i, field.name, FieldCaption(field), field.old_value, field.new_value);
      }
      fields = true;
    }
    // Also taken when no field row was added, so each changed file has at least one row to select.
    // With sizes 100 and 120 and 20 differing bytes the row shows "100 bytes" and "20 bytes
    // differ, 120 bytes"; with equal sizes and one byte it shows nothing and "1 byte differs".
    if (change.changes.other_bytes > 0 || !fields) {
      const std::int64_t other = change.changes.other_bytes;
      add_row(i, "", "other bytes",
              change.backup_size == change.current_size
                  ? std::string()
                  : std::to_string(change.backup_size) + " bytes",
              (other == 1 ? "1 byte differs" : std::to_string(other) + " bytes differ") +
                  (change.backup_size == change.current_size
                       ? std::string()
                       : ", " + std::to_string(change.current_size) + " bytes"));
    }
  }
  // The last column takes the rest of the width.
  for (int column = 0; column + 1 < table_->columnCount(); ++column) {
    table_->resizeColumnToContents(column);
  }
  QString summary = changes_.empty()
                        ? QStringLiteral("Every file of backup.dat is as it was backed up.")
                    : changes_.size() == 1
                        ? QStringLiteral("1 file differs from backup.dat.")
                        : QStringLiteral("%1 files differ from backup.dat.").arg(changes_.size());
  // A backup that stopped part way: the files after its end were not compared.
  if (!comparison.cut_short.empty()) summary += QStringLiteral(" ") + Qs(comparison.cut_short);
  summary_->setText(summary);
  summary_->setWordWrap(true);
  if (table_->rowCount() > 0) table_->selectRow(0);
  // Needed for the empty table, where no row is selected and so no signal updates the button.
  UpdatePutBack();
}

// Gives the hook the button, whether a row is chosen, and the file that the button would write;
// the list is empty without a choice.
void ChangesWindow::UpdatePutBack() {
  const BackupChange* selected = Selected();
  hooks_.EnableWriting(
      put_back_, selected != nullptr,
      selected ? std::vector<std::string>{selected->file} : std::vector<std::string>{});
}

// Without a current row the table returns no item and the result is null. The range check covers
// moments when rows and changes_ are out of step, as while Fill clears them. The pointer is valid
// until the next Fill.
const BackupChange* ChangesWindow::Selected() const {
  const QTableWidgetItem* item = table_->item(table_->currentRow(), 0);
  if (!item) return nullptr;
  const auto index = static_cast<std::size_t>(item->data(kChangeRole).toULongLong());
  return index < changes_.size() ? &changes_[index] : nullptr;
}

// Null means that the row stands for a whole file: its index is -1, out of range, or points to a
// field that is not a setting. PutBackSelected relies on this to choose between key and file.
const FieldChange* ChangesWindow::SelectedSetting() const {
  const BackupChange* change = Selected();
  const QTableWidgetItem* item = table_->item(table_->currentRow(), 0);
  if (!change || !item) return nullptr;
  const int f = item->data(kFieldRole).toInt();
  if (f < 0 || static_cast<std::size_t>(f) >= change->changes.fields.size()) return nullptr;
  const FieldChange& field = change->changes.fields[static_cast<std::size_t>(f)];
  return field.kind == kSettingKind ? &field : nullptr;
}

// Tries the single setting first and falls back to the whole file. Both paths work on a copy of
// the entry and write nothing unless the question is answered with yes.
void ChangesWindow::PutBackSelected() {
  const BackupChange* selected = Selected();
  if (!selected) return;
  if (const FieldChange* chosen = SelectedSetting()) {
    const FieldChange setting = *chosen;  // Fill() replaces the list
    if (!dialogs_.Question(PutBackQuestion(setting))) return;
    // The first callback holds references to local variables, so it must run before PutBack
    // returns.
    hooks_.PutBack(
        [&] {
          // The action and the error context are named objects so that they last until the write
          // below has finished; as unnamed temporaries they would be gone before it.
          const SaveHistory::Action action(history_, "Changes since backup: Put back");
          const ErrorAction doing("putting back [" + setting.name + "] " + setting.field + " of " +
                                  setting.file);
          PutBackSetting(game_, setting);
        },
        [this] { Fill(); });
    return;
  }
  const BackupChange change = *selected;  // Fill() replaces the list
  if (!dialogs_.Question(PutBackQuestion(change))) return;
  hooks_.PutBack(
      [&] {
        const SaveHistory::Action action(history_, "Changes since backup: Put back");
        // Names the records that differ from the backup, the same list that the question showed.
        const SaveHistory::Record record(history_, ChangedRecords(change.changes));
        const ErrorAction doing("putting back " + change.file + " from backup.dat");
        PutBackFromBackup(game_, game_.Path(kArchive), change.stored);
      },
      [this] { Fill(); });
}

}  // namespace zkv
