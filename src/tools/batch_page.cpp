/*
 * Scales one field of many records by driving the editing page of their kind through its own
 * widgets. Choosing a kind sets kind_, fills the field chooser and copies that page's record
 * chooser into the list, so a row of the list is also the record's position in the chooser.
 * ApplyBatch first turns the selected names into a plan and asks for consent, then for each
 * planned record loads it, compares its value with the plan, sets the edit and saves. The helpers
 * that reach the other page need kind_ to be set.
 */
#include "tools/batch_page.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "app/badge_lists.h"
#include "app/number_edit.h"
#include "gamefile/errors.h"
#include "gamefile/game_paths.h"
#include "gamefile/numbers.h"
#include "gamefile/operation_scope.h"
#include "qt/qt_text.h"
#include "records/record_batch.h"
#include "records/ship_records.h"
#include "records/weapon_records.h"
#include "ships/ships_page.h"
#include "weapons/guns_page.h"
#include "weapons/missiles_page.h"

namespace zkv {

namespace {

// The most list entries a batch is meant to take: ApplyBatch passes the entry count through
// CheckRange with this limit before it becomes the range of the progress bar.
constexpr int kMaxProgress = 65535;

// The page while a batch runs: Apply disabled and the progress shown; put
// back when the run ends, also when it stops with an error, with what it
// did in the label ("2 changed, 1 skipped").
class BatchRun {
 public:
  // The focus is noted in the initializer list because the body disables the button, after which
  // hasFocus() would be false. The range covers all entries of the list, not only the selected
  // ones, to match the positions ApplyBatch reports.
  BatchRun(QPushButton* apply, QProgressBar* progress, QLabel* label, int count)
      : apply_(apply), progress_(progress), label_(label), had_focus_(apply->hasFocus()) {
    apply_->setEnabled(false);
    progress_->setRange(0, count);
    progress_->setValue(0);
    progress_->show();
  }
  // Runs on an exception too, so the label then tells what was done up to the record that failed.
  // The button has to be enabled before it can take the focus back.
  ~BatchRun() {
    progress_->hide();
    label_->setText(Qs(BatchSummary(changed, unchanged, skipped)));
    apply_->setEnabled(true);
    // Disabling the button passed the focus on; it comes back.
    if (had_focus_) apply_->setFocus(Qt::OtherFocusReason);
  }
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  // ApplyBatch counts in these while it runs. The destructor reads them, so a record must be
  // counted before the object goes out of scope.
  std::size_t changed = 0;
  std::size_t unchanged = 0;  // saved without a byte of the file changing
  std::size_t skipped = 0;

 private:
  // Borrowed from the page, which must outlive the run.
  QPushButton* apply_;
  QProgressBar* progress_;
  QLabel* label_;
  bool had_focus_;
};

// Gives the record table PlanBatch works on. Missiles leave the switch and share the final return,
// so a kind added without a case of its own would be planned as missiles.
const RecordKind& RecordsOf(BatchKind kind) {
  switch (kind) {
    case BatchKind::kShips:
      return ShipRecords();
    case BatchKind::kGuns:
      return GunRecords();
    case BatchKind::kMissiles:
      break;
  }
  return MissileRecords();
}

// "Kestrel" | "600 → 660", a row per record that the batch saves.
ChangePreview PreviewOf(const BatchPlan& plan, const BatchField& field, const QString& percent) {
  // The percentage is quoted as typed, and the records the plan left out go along as notes, so the
  // user sees them before agreeing. A single change reads "1 record is", two read "2 records are".
  ChangePreview preview;
  preview.title = "Batch";
  const std::size_t count = plan.changes.size();
  preview.text =
      std::string(field.caption) + " at " + Ss(percent) + " % of its value: " +
      (count == 1 ? std::string("1 record is") : std::to_string(count) + " records are") +
      " saved with these values. Nothing is written before you press OK.";
  preview.columns = {"Record", field.caption};
  for (const FieldChange& change : plan.changes) {
    preview.rows.push_back({change.name, change.old_value + " \u2192 " + change.new_value});
  }
  preview.notes = plan.skipped;
  return preview;
}

// Finds a widget at any depth below the page by object name and type. A wrong name and a wrong
// type both end in the Error, so callers need no null check on the result; the page itself must
// not be null.
template <typename T>
T* Control(const QWidget* page, const char* name) {
  T* control = page->findChild<T*>(QString::fromLatin1(name));
  if (!control) throw Error(std::string("The control ") + name + " is missing.");
  return control;
}

}  // namespace

// Builds the controls first and connects them afterwards, so filling the kind chooser here calls
// none of the page's handlers. kind_ stays null until the user picks a kind.
BatchPage::BatchPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet9", parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 8);
  layout->setSpacing(6);

  kind_chooser_ = new QComboBox(this);
  kind_chooser_->setObjectName(QStringLiteral("ComboBox10"));
  for (const BatchKindInfo& kind : BatchKinds())
    kind_chooser_->addItem(QString::fromLatin1(kind.caption));
  // A combo box selects its first entry as soon as one is added. Going back to -1 shows the
  // placeholder and agrees with kind_ being null.
  kind_chooser_->setCurrentIndex(-1);
  kind_chooser_->setPlaceholderText(QStringLiteral("ships, guns or missiles"));
  kind_chooser_->setMinimumWidth(140);
  auto* kind_row = new QHBoxLayout;
  kind_row->addWidget(MakeLabel(QStringLiteral("&Change:"), this, kind_chooser_));
  kind_row->addWidget(kind_chooser_);
  kind_row->addStretch(1);
  layout->addLayout(kind_row);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  record_list_ = new BadgeListBox(editor_.align_source, "ListBox6", this);
  record_list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  record_list_->setFixedWidth(200);
  grid->addWidget(MakeLabel(QStringLiteral("&Records:"), this, record_list_), 0, 0);
  // The list spans rows 1 to 6. Row 6 holds nothing else and takes the spare height, which lets
  // the list grow without pulling the controls beside it apart.
  grid->addWidget(record_list_, 1, 0, 6, 1);
  select_all_button_ = new QPushButton(QStringLiteral("Select &all"), this);
  select_all_button_->setObjectName(QStringLiteral("SelectAllButton"));
  select_all_button_->setToolTip(QStringLiteral("Every record of the list (Ctrl+A in the list)"));
  grid->addWidget(select_all_button_, 7, 0, Qt::AlignLeft);

  field_chooser_ = new QComboBox(this);
  field_chooser_->setObjectName(QStringLiteral("ComboBox11"));
  field_chooser_->setMinimumWidth(170);
  field_chooser_->setPlaceholderText(QStringLiteral("the value to scale"));
  grid->addWidget(MakeLabel(QStringLiteral("&Field:"), this, field_chooser_), 0, 1);
  grid->addWidget(field_chooser_, 1, 1, Qt::AlignLeft);

  percent_edit_ = new QLineEdit(this);
  percent_edit_->setObjectName(QStringLiteral("Edit75"));
  percent_edit_->setFixedWidth(60);
  MakeNumberEdit(percent_edit_, dialogs());
  grid->addWidget(
      MakeLabel(QStringLiteral("New value in &percent of the old:"), this, percent_edit_), 2, 1);
  auto* percent_row = new QHBoxLayout;
  percent_row->setSpacing(4);
  percent_row->addWidget(percent_edit_);
  percent_row->addWidget(new QLabel(QStringLiteral("%"), this));
  percent_row->addStretch(1);
  grid->addLayout(percent_row, 3, 1);

  apply_button_ = new QPushButton(QStringLiteral("Apply"), this);
  apply_button_->setObjectName(QStringLiteral("Button24"));
  grid->addWidget(apply_button_, 4, 1, Qt::AlignLeft);

  auto* help = new QLabel(
      QStringLiteral("Every selected record is loaded, the field is set to the percentage of "
                     "its value (110 raises it by a tenth, 50 halves it) and the record is "
                     "saved."),
      this);
  help->setWordWrap(true);
  help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(help, 5, 1);
  grid->setRowStretch(6, 1);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid, 1);

  current_record_label_ = new QLabel(this);
  current_record_label_->setObjectName(QStringLiteral("Label74"));
  layout->addWidget(current_record_label_);
  progress_bar_ = new QProgressBar(this);
  progress_bar_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_bar_->setAccessibleName(QStringLiteral("Progress"));
  QSizePolicy keep_place = progress_bar_->sizePolicy();
  keep_place.setRetainSizeWhenHidden(true);  // nothing moves when it appears
  progress_bar_->setSizePolicy(keep_place);
  progress_bar_->hide();
  layout->addWidget(progress_bar_);

  EnterMovesFocusInside(this);

  // activated is emitted for a choice by the user, not for setCurrentIndex, so code that sets the
  // kind itself has to call ChooseBatchKind afterwards.
  connect(kind_chooser_, &QComboBox::activated, this,
          [this] { Guard([this] { ChooseBatchKind(); }); });
  connect(apply_button_, &QPushButton::clicked, this, [this] { Guard([this] { ApplyBatch(); }); });
  connect(select_all_button_, &QPushButton::clicked, record_list_, &QListWidget::selectAll);
  connect(field_chooser_, &QComboBox::currentIndexChanged, this, &BatchPage::UpdateApply);
  connect(record_list_, &QListWidget::itemSelectionChanged, this, &BatchPage::UpdateApply);
  // A ship that cannot be written is skipped like one that cannot be loaded;
  // guns and missiles share their table.
  MarkWriting({apply_button_}, [this] {
    // Worked out from kind_ at each call, as the answer changes with the kind chosen. For ships,
    // or with no kind, the list is empty.
    std::vector<std::string> files;
    if (kind_ && kind_->kind == BatchKind::kGuns) files.push_back("Game\\bullet.iff");
    if (kind_ && kind_->kind == BatchKind::kMissiles) files.push_back("Game\\missile.iff");
    return files;
  });
  UpdateApply();
}

// Called after each change of kind, field or selection. ApplyReadOnly comes last so that
// setEnabled here cannot overwrite what it decides about the button.
void BatchPage::UpdateApply() {
  apply_button_->setEnabled(kind_ && field_chooser_->currentIndex() >= 0 &&
                            !record_list_->selectedItems().isEmpty());
  ApplyReadOnly();
}

void BatchPage::FillLists(const ShipLists&) {
  // The pages with the choosers come before this one, so their lists are new already.
  if (kind_) CopyChooserEntries();
}

// Needs kind_ to be set. The null at the end is reached only by a value outside the enum; callers
// use the result unchecked.
Page* BatchPage::KindPage() const {
  switch (kind_->kind) {
    case BatchKind::kShips:
      return editor_.ships;
    case BatchKind::kGuns:
      return editor_.guns;
    case BatchKind::kMissiles:
      return editor_.missiles;
  }
  return nullptr;
}

QComboBox* BatchPage::Chooser() const { return Control<QComboBox>(KindPage(), kind_->chooser); }

// The index is used directly as a position in BatchKinds(), which holds because the constructor
// filled the chooser from it in the same order. No choice (-1) gives a null kind_ and empty lists.
void BatchPage::ChooseBatchKind() {
  const int index = kind_chooser_->currentIndex();
  kind_ = index >= 0 && index < static_cast<int>(BatchKinds().size())
              ? &BatchKinds()[static_cast<std::size_t>(index)]
              : nullptr;
  field_chooser_->clear();
  // Emptied before CopyChooserEntries, which would otherwise carry the selection over to records
  // of the new kind that happen to have the same name.
  record_list_->clear();
  current_record_label_->clear();  // what the last run did was about another kind
  if (!kind_) {
    UpdateApply();
    return;
  }
  for (const BatchField& field : kind_->fields) {
    field_chooser_->addItem(QString::fromLatin1(field.caption));
  }
  // Undoes the automatic selection of the first field, so that Apply stays disabled until the user
  // has picked one.
  field_chooser_->setCurrentIndex(-1);
  CopyChooserEntries();
  UpdateApply();
}

// The selection is carried over by text, not by row: if "Kestrel" moves from row 3 to row 5, row 5
// is selected afterwards. An entry that is gone simply drops out, and entries with equal texts are
// all selected.
void BatchPage::CopyChooserEntries() {
  QSet<QString> selected;
  for (const QListWidgetItem* item : record_list_->selectedItems()) selected.insert(item->text());
  // Keeps clearing and reselecting from calling UpdateApply for each step. The signals lost this
  // way are why it is called once by hand at the end.
  const QSignalBlocker block(record_list_);
  record_list_->clear();
  const QComboBox* chooser = Chooser();
  for (int i = 0; i < chooser->count(); ++i) {
    const QString text = chooser->itemText(i);
    record_list_->addItem(text);
    if (selected.contains(text)) record_list_->item(i)->setSelected(true);
  }
  UpdateApply();
}

bool BatchPage::LoadRecord(int position, std::string& why_not) {
  QComboBox* chooser = Chooser();
  {
    // Moving the chooser must not start the page's own handler: the load is called directly below,
    // once, so that its exceptions arrive here. The block ends before the load, whose own signals
    // go out as usual.
    const QSignalBlocker block(chooser);
    chooser->setCurrentIndex(position);
  }
  // Taken before the load, which may refill the chooser or move it to another entry.
  const std::string name = Ss(chooser->itemText(position));
  try {
    switch (kind_->kind) {
      case BatchKind::kShips:
        editor_.ships->SelectShip();
        break;
      case BatchKind::kGuns:
        editor_.guns->LoadGun(position);
        break;
      case BatchKind::kMissiles:
        editor_.missiles->LoadMissile(position);
        break;
    }
  } catch (const EndProgram&) {
    // Stands before the general handler so that a request to end the program is not taken for a
    // record that failed to load.
    throw;
  } catch (const std::exception& e) {
    // The same rule as the plan's: a record that does not load is left out.
    why_not = NotLoadedNote(name, e);
    return false;
  }
  // Set before the outcome is known, for failures that raise nothing. It is therefore filled on
  // success too, and only the return value tells whether it applies.
  why_not = name + " was skipped: it could not be loaded, so it was not changed.";
  // A load can fail quietly: the chooser then stands on another record or the save button is
  // disabled. Writing the new value in that state could change the wrong record.
  return chooser->currentIndex() == position &&
         Control<QPushButton>(KindPage(), kind_->save_button)->isEnabled();
}

// Saves whatever the page shows at the moment, so it may only follow a LoadRecord that returned
// true.
void BatchPage::SaveRecord() { KindPage()->SaveChanges(); }

void BatchPage::ApplyBatch() {
  const int field_index = field_chooser_->currentIndex();
  // The button is disabled without a field, but the method is public and can be called directly.
  if (!kind_ || field_index < 0) {
    dialogs().Message(kNoBatchFieldMessage);
    return;
  }
  const BatchField& batch_field = kind_->fields[static_cast<std::size_t>(field_index)];
  // Looked up before the preview, so a missing control ends the batch before anything is asked or
  // written.
  QLineEdit* field = Control<QLineEdit>(KindPage(), batch_field.edit);
  const int count = static_cast<int>(CheckRange(record_list_->count(), 0, kMaxProgress));
  std::vector<int> chosen;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    if (!record_list_->item(i)->isSelected()) continue;
    chosen.push_back(i);
    names.push_back(Ss(record_list_->item(i)->text()));
  }

  // Every new value is worked out, and shown, before the first record is
  // written; a value that cannot be worked out stops the batch here.
  BatchPlan plan;
  // With nothing selected the plan stays empty, no question is asked, and the run below ends at
  // once with all counts at zero.
  if (!chosen.empty()) {
    plan = PlanBatch(RecordsOf(kind_->kind), *editor_.session, batch_field.name,
                     Ss(percent_edit_->text()), names);
    if (plan.changes.empty()) {
      std::string skipped;
      for (const std::string& note : plan.skipped) skipped += " " + note;
      dialogs().Message("Nothing was changed:" + skipped);
      current_record_label_->setText(Qs(BatchSummary(0, 0, plan.skipped.size())));
      return;
    }
    if (!dialogs().ConfirmChanges(PreviewOf(plan, batch_field, percent_edit_->text()))) {
      current_record_label_->setText(QStringLiteral("Nothing was changed."));
      return;
    }
  }

  BatchRun run(apply_button_, progress_bar_, current_record_label_, count);
  // Records the plan left out count as skipped from the start; the loop passes over them without
  // counting them again.
  run.skipped = plan.skipped.size();
  // The whole batch is one action: a folder is listed once for the lookups of
  // every record (again after a save changed it), a file opened once.
  const OperationScope operation;
  for (const int i : chosen) {
    // The position in the list, not the number of records done: with rows 2 and 7 of 10 selected,
    // the bar goes from 2 to 7.
    progress_bar_->setValue(i);
    const std::string name = Ss(record_list_->item(i)->text());
    const auto change = std::find_if(plan.changes.begin(), plan.changes.end(),
                                     [&](const FieldChange& c) { return c.name == name; });
    if (change == plan.changes.end()) continue;  // left out by the preview already
    // An error names what was being done to which record.
    const ErrorAction doing("changing " + std::string(batch_field.caption) + " of " + name);
    std::string why_not;
    if (!LoadRecord(i, why_not)) {
      // Whatever the page shows now belongs to another record.
      dialogs().Message(why_not);
      ++run.skipped;
      continue;
    }
    // The plan and the page read the record separately, and earlier saves of this batch lie
    // between them. Comparing the texts makes sure that the user agreed to this very change.
    if (Ss(field->text()) != change->old_value) {
      dialogs().Message(name + " was skipped: its " + batch_field.caption + " is " +
                        Ss(field->text()) + " now, not " + change->old_value +
                        " as shown before, so it was not changed.");
      ++run.skipped;
      continue;
    }
    current_record_label_->setText(Chooser()->currentText());
    // Repaint the progress; the user's input waits until the batch is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Scaled again from the edit's text, which was just found equal to the planned old value. 600
    // at 110 gives 66000 / 100 = 660; 7 at 50 gives 350 / 100, truncated to 3.
    field->setText(
        QString::number(ScaleTextByPercent(Ss(field->text()), Ss(percent_edit_->text()))));
    // Has to be created before the save, as the comparison needs the file's earlier state.
    const SavedBytes bytes(*editor_.session, change->file);
    SaveRecord();
    // Reached only when the save returned, so a failed one is not counted. A value can scale to
    // itself, as 1 at 110 does (110 / 100 truncates to 1), and such a save may leave the file as
    // it was.
    ++(bytes.Changed() ? run.changed : run.unchanged);
  }
}

}  // namespace zkv
