/*
 * Shows the save history as a tree of entries, files and changed fields, and reverts the entry
 * that the selected line belongs to. Fill stores each entry's id on its top-level item;
 * SelectedEntry climbs back to it, and UpdateRevert and RevertSelected look the entry up afresh by
 * that id. The revert runs through Hooks::PutBack, which fixes the order of settling the page,
 * writing, reloading the pages and refilling the list. The table, button row and hooks are also
 * there for other windows of this kind.
 */
#include "app/history_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/page.h"
#include "gamefile/history_text.h"
#include "gamefile/save_history.h"
#include "qt/qt_text.h"
#include "records/field_diff.h"

namespace zkv {

namespace {

// Item data role that holds the entry id, set in column 0 of top-level items.
constexpr int kEntryRole = Qt::UserRole + 1;

// Joins the record names of all files in the entry, each name once, in the order first met. Files
// with records A, B and then B, C give "A, B, C".
QString Records(const HistoryEntry& entry) {
  QStringList names;
  for (const HistoryFile& file : entry.files) {
    for (const std::string& name : file.records) {
      if (!names.contains(Qs(name))) names << Qs(name);
    }
  }
  return names.join(QStringLiteral(", "));
}

}  // namespace

// A refusal by before_revert returns before anything runs, so not even `refill` is called.
// Otherwise the put back and after_revert run inside `transact`, and `refill` runs once that has
// returned or thrown.
void HistoryWindow::Hooks::PutBack(const std::function<void()>& put_back,
                                   const std::function<void()>& refill) const {
  if (before_revert && !before_revert()) return;
  const auto step = [&] {
    try {
      put_back();
    } catch (...) {
      // Reloading here, before the rethrow, keeps it inside the transaction on the failing path
      // too.
      if (after_revert) after_revert();
      throw;
    }
    if (after_revert) after_revert();
  };
  try {
    if (transact) {
      transact(step);
    } else {
      step();
    }
  } catch (...) {
    // This also covers a `transact` that throws without having run the step; in that case
    // after_revert has not run, but the list is still refilled.
    refill();
    throw;
  }
  refill();
}

void HistoryWindow::Hooks::EnableWriting(QPushButton* button, bool chosen,
                                         const std::vector<std::string>& files) const {
  // The place is looked up for a chosen line when the hook is set; otherwise it stays empty.
  const std::string place = chosen && unwritable ? unwritable(files) : std::string();
  button->setEnabled(chosen);
  ShowWritable(button, place);
}

QTableWidget* ReadOnlyTable(QWidget* parent, const QString& name, const QString& accessible,
                            const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setObjectName(name);
  table->setAccessibleName(accessible);
  table->setHorizontalHeaderLabels(headers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

QHBoxLayout* ActionAndCloseButtons(QDialog* window, QPushButton* action) {
  auto* buttons = new QHBoxLayout;
  auto* close = new QPushButton(QStringLiteral("Close"), window);
  close->setObjectName(QStringLiteral("CloseButton"));
  buttons->addWidget(action);
  buttons->addStretch(1);
  buttons->addWidget(close);
  QObject::connect(close, &QPushButton::clicked, window, &QDialog::accept);
  return buttons;
}

HistoryWindow::HistoryWindow(SaveHistory& history, Dialogs& dialogs, Hooks hooks, QWidget* parent)
    : QDialog(parent), history_(history), dialogs_(dialogs), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("HistoryWindow"));
  setWindowTitle(QStringLiteral("History"));
  resize(620, 420);
  auto* layout = new QVBoxLayout(this);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("HistoryList"));
  list_->setAccessibleName(QStringLiteral("Saves, newest first"));
  list_->setHeaderLabels(
      {QStringLiteral("When"), QStringLiteral("What"), QStringLiteral("Records")});
  list_->setRootIsDecorated(true);
  list_->setAlternatingRowColors(true);
  list_->header()->setStretchLastSection(true);
  layout->addWidget(list_, 1);

  revert_ = new QPushButton(QStringLiteral("Revert"), this);
  revert_->setObjectName(QStringLiteral("RevertButton"));
  layout->addLayout(ActionAndCloseButtons(this, revert_));
  connect(revert_, &QPushButton::clicked, this,
          [this] { Guarded(dialogs_, [this] { RevertSelected(); }); });
  // Connected before Fill, so selecting the first entry there already updates the button.
  connect(list_, &QTreeWidget::currentItemChanged, this, [this] { UpdateRevert(); });
  Fill();
}

void HistoryWindow::Fill() {
  list_->clear();
  for (const HistoryEntry& entry : history_.Entries()) {
    auto* item = new QTreeWidgetItem(
        list_, {Qs(LocalTime(entry.time)), Qs(EntryAction(entry)), Records(entry)});
    item->setData(0, kEntryRole, QVariant::fromValue<qlonglong>(entry.id));
    for (const HistoryFile& file : entry.files) {
      auto* file_item = new QTreeWidgetItem(item, {QString(), Qs(FileLine(file))});
      // The fields as the pages call them.
      for (const std::string& line : ChangeLines(file, FieldCaption)) {
        new QTreeWidgetItem(file_item, {QString(), Qs(line)});
      }
    }
  }
  list_->expandAll();  // the files and fields are what the list is for
  // Columns 0 and 1 fit their contents; the last one stretches.
  for (int c = 0; c < 2; ++c) list_->resizeColumnToContents(c);
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
  // Needed for an empty list, where no item is made current and the button must still be disabled.
  UpdateRevert();
}

void HistoryWindow::UpdateRevert() {
  const std::optional<HistoryEntry> entry = history_.Find(SelectedEntry());
  std::vector<std::string> files;
  if (entry) {
    for (const HistoryFile& file : entry->files) files.push_back(file.file);
  }
  hooks_.EnableWriting(revert_, entry.has_value(), files);
}

// The selected line may be a file or a field two levels down, so this climbs to the top-level
// item, which carries the id. Returns 0 when no line is current.
std::int64_t HistoryWindow::SelectedEntry() const {
  const QTreeWidgetItem* item = list_->currentItem();
  while (item && item->parent()) item = item->parent();
  return item ? item->data(0, kEntryRole).toLongLong() : 0;
}

void HistoryWindow::RevertSelected() {
  // The entry is held by value, so it stays valid when Fill rebuilds the tree after the revert.
  const std::optional<HistoryEntry> entry = history_.Find(SelectedEntry());
  if (!entry) return;
  if (!dialogs_.Question(RevertQuestion(*entry, history_.LaterChanges(*entry)))) return;
  // Declared outside the lambda so that the report can be shown after the transaction and the
  // refill are over.
  RevertResult result;
  hooks_.PutBack(
      [&] {
        const ErrorAction reverting("reverting \"" + EntryAction(*entry) + "\"");
        result = history_.Revert(*entry);
      },
      [this] { Fill(); });
  const std::string report = RevertReport(result);
  if (!report.empty()) dialogs_.Message(report);
}

}  // namespace zkv
