/*
 * Shows a mod file as a table of changes checked against the game folder, and exports, opens and
 * applies such files from its buttons. The mod, its path and the last report are the state shared
 * between clicks. Show replaces the mod and path, then Fill derives the report, the table, the
 * summary and the state of the apply buttons from them. Apply runs its step through the PutBack
 * hook and hands over Fill as the refresh, so the window is checked again against the changed
 * files. Export works from the backup and leaves the mod on show alone.
 */
#include "app/mods_window.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/save_history.h"
#include "qt/qt_text.h"
#include "session/session.h"

namespace zkv {

namespace {

const std::vector<FileFilter> kModFilters = {{"ZKVEdit mod (*.zkm)", "*.zkm"},
                                             {"All files (*.*)", "*"}};

// Conflicts (and what cannot be applied at all) are shown in red, changes
// applied already dimmed.
QBrush StateBrush(ModState state, const QPalette& palette) {
  // kApplies leaves the switch for the normal text colour below. There is no default branch, so a
  // compiler that warns about unhandled enumerators can point out a new state here.
  switch (state) {
    case ModState::kConflict:
    case ModState::kUnknownField:
    case ModState::kRefused:
      return QBrush(QColor(0xc0, 0x10, 0x10));
    case ModState::kApplied:
      return palette.brush(QPalette::Disabled, QPalette::Text);
    case ModState::kApplies:
      break;
  }
  return palette.brush(QPalette::Active, QPalette::Text);
}

// The file dialogs' options: mod files, starting in the game folder.
FileDialogOptions ModFileDialog(const char* title, const GameSession& session) {
  // Holds only what both dialogs share: Export adds the overwrite question and a file name, Open
  // the demand that the file exists.
  FileDialogOptions options;
  options.title = title;
  options.folder = session.game.str();
  options.filters = kModFilters;
  options.default_suffix = kModSuffix;
  return options;
}

// Puts a newline between lines but none at the ends: "a" and "b" become "a\nb", and an empty list
// gives an empty text.
std::string Sentences(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

std::string ApplyAnywayQuestion(const ModReport& report) {
  const std::size_t conflicts = report.Count(ModState::kConflict);
  std::string text =
      conflicts == 1 ? std::string(
                           "1 change of the mod conflicts with this game folder: its "
                           "field has neither the mod's old value nor its new one.")
                     : std::to_string(conflicts) +
                           " changes of the mod conflict with this game folder: their fields have "
                           "neither the mod's old values nor its new ones.";
  // The plural wording above is also built for a count of 0, so it is dropped here. With no
  // conflicts and other_game set, the question then begins with "The mod was made for the other
  // game".
  if (conflicts == 0) text.clear();
  if (report.other_game) {
    text += std::string(text.empty() ? "" : " ") + "The mod was made for the other game, not for " +
            report.game + ".";
  }
  return text + " Apply it anyway and set every field it names to the mod's value?";
}

ModsWindow::ModsWindow(GameSession& session, SaveHistory& history, DescribeFileChanges describe,
                       Dialogs& dialogs, HistoryWindow::Hooks hooks, QWidget* parent)
    : QDialog(parent),
      session_(session),
      history_(history),
      describe_(std::move(describe)),
      dialogs_(dialogs),
      hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("ModsWindow"));
  setWindowTitle(QStringLiteral("Mods"));
  resize(760, 440);
  auto* layout = new QVBoxLayout(this);

  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("ModsSummary"));
  summary_->setWordWrap(true);
  layout->addWidget(summary_);

  table_ = ReadOnlyTable(this, QStringLiteral("ModTable"), QStringLiteral("The changes of the mod"),
                         {QStringLiteral("State"), QStringLiteral("Kind"), QStringLiteral("Record"),
                          QStringLiteral("Field"), QStringLiteral("From"), QStringLiteral("To"),
                          QStringLiteral("Now")});
  layout->addWidget(table_, 1);

  auto* export_button = new QPushButton(QString::fromUtf8("&Export\u2026"), this);
  export_button->setObjectName(QStringLiteral("ExportModButton"));
  export_button->setToolTip(QStringLiteral("The changes since backup.dat as a mod file"));
  auto* open_button = new QPushButton(QString::fromUtf8("&Open\u2026"), this);
  open_button->setObjectName(QStringLiteral("OpenModButton"));
  open_button->setToolTip(QStringLiteral("A mod file, checked against this game folder"));
  apply_ = new QPushButton(QStringLiteral("&Apply"), this);
  apply_->setObjectName(QStringLiteral("ApplyModButton"));
  apply_->setToolTip(QStringLiteral("Every change of the mod, as one entry of the history"));
  apply_anyway_ = new QPushButton(QString::fromUtf8("Apply an&yway\u2026"), this);
  apply_anyway_->setObjectName(QStringLiteral("ApplyAnywayButton"));
  apply_anyway_->setToolTip(QStringLiteral("Also the conflicting changes, over what is there"));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  // Created without a parent; addLayout below hands it to the window's layout, which then owns it.
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(export_button);
  buttons->addWidget(open_button);
  buttons->addStretch(1);
  buttons->addWidget(apply_);
  buttons->addWidget(apply_anyway_);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  connect(export_button, &QPushButton::clicked, this,
          [this] { Guarded(dialogs_, [this] { Export(); }); });
  connect(open_button, &QPushButton::clicked, this,
          [this] { Guarded(dialogs_, [this] { Open(); }); });
  connect(apply_, &QPushButton::clicked, this,
          [this] { Guarded(dialogs_, [this] { Apply(false); }); });
  connect(apply_anyway_, &QPushButton::clicked, this,
          [this] { Guarded(dialogs_, [this] { Apply(true); }); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // Has to come last, as it uses the label, the table and both apply buttons. With no mod yet it
  // shows the hint text and leaves those two buttons disabled.
  Fill();
}

void ModsWindow::Export() {
  if (!FileExists(session_.game.Path("backup.dat"))) {
    dialogs_.Message("There is no backup (backup.dat) of this game folder to make a mod from.");
    return;
  }
  // What the mod holds is known before anything is asked: a backup that
  // gives no mod says so at once.
  ModExport made = ModSinceBackup(session_, describe_);
  RefuseEmptyMod(made);
  const std::optional<std::string> title =
      dialogs_.PromptOrCancel("Export a mod", "Title of the mod:", "");
  // Only a cancelled prompt stops here. An empty title is not refused at this point, and Fill
  // shows the file name for a mod without one.
  if (!title) return;
  FileDialogOptions options = ModFileDialog("Export mod", session_);
  options.confirm_overwrite = true;
  options.file_name = ModFileName(*title);
  const std::optional<std::string> path = dialogs_.SaveFile(options);
  if (!path) return;
  // The mod was made before the title was asked for, so the title must be set before the write or
  // the file would lack it.
  made.mod.title = *title;
  dialogs_.Message(Sentences(WriteMadeMod(*path, made)));
}

void ModsWindow::Open() {
  FileDialogOptions options = ModFileDialog("Open mod", session_);
  options.must_exist = true;
  const std::optional<std::string> path = dialogs_.OpenFile(options);
  // Cancelling the dialog keeps the mod already on show.
  if (path) Show(*path);
}

// The path must not be a reference to path_ itself, which is cleared before the file is read.
void ModsWindow::Show(const std::string& path) {
  // A file that is no mod leaves the window without one (and says why).
  mod_.reset();
  path_.clear();
  Fill();
  // If the read throws, path_ stays empty and the second Fill is skipped; the Fill before it has
  // already emptied the window.
  mod_ = ReadModFile(path);
  path_ = path;
  Fill();
}

// With force set, the question is worded from the report of the last Fill, and a refusal ends the
// call before anything is written.
void ModsWindow::Apply(bool force) {
  if (!mod_) return;
  if (force && !dialogs_.Question(ApplyAnywayQuestion(report_))) return;
  const Mod mod = *mod_;
  const std::string action = ModAction(mod, path_);
  // Filled by the step through a reference, so PutBack must run the step before it returns. Still
  // empty afterwards means that ApplyMod gave no result, and no message is shown.
  std::optional<ModApplied> applied;
  hooks_.PutBack(
      [&] {
        ModApplyOptions options;
        options.force = force;
        applied = ApplyMod(session_, history_, mod, path_, options);
      },
      [this] { Fill(); });
  if (!applied) return;
  std::vector<std::string> lines = ModAppliedText(*applied, action, false);
  // The hint appears only if files were written, since otherwise there is nothing to revert. It is
  // added to the last line, so ModAppliedText must give at least one.
  if (!applied->written.empty()) lines.back() += " History\u2026 reverts it.";
  dialogs_.Message(Sentences(lines));
}

// Clears the table and disables both apply buttons first, so they stay that way if there is no mod
// or CheckMod throws. Without a mod report_ keeps its old value, but Apply returns before reading
// it.
void ModsWindow::Fill() {
  table_->setRowCount(0);
  apply_->setEnabled(false);
  apply_anyway_->setEnabled(false);
  if (!mod_) {
    summary_->setText(QStringLiteral(
        "Export\u2026 writes the changes since backup.dat as a mod file; Open\u2026 shows what a "
        "mod file changes in this game folder."));
    return;
  }
  report_ = CheckMod(session_, *mod_);
  // The label shows rich text, so text from the mod is escaped and a "<" in a title appears as
  // typed. Both values go into one arg call, because with chained calls a title containing "%2"
  // would be replaced by the path.
  QString summary =
      QStringLiteral("<b>%1</b> (%2)")
          .arg(Qs(mod_->title.empty() ? FileNamePart(path_) : mod_->title).toHtmlEscaped(),
               Qs(path_).toHtmlEscaped());
  if (!mod_->author.empty()) summary += QStringLiteral(" by ") + Qs(mod_->author).toHtmlEscaped();
  if (!mod_->description.empty()) {
    summary += QStringLiteral("<br>") + Qs(mod_->description).toHtmlEscaped();
  }
  summary += QStringLiteral("<br>") + Qs(ModSummary(report_)).toHtmlEscaped();
  summary_->setText(summary);

  for (const ModCheck& check : report_.checks) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    const ModChange& c = check.change;
    // The order must match the column headings set in the constructor. A missing field shows
    // "(missing)" in the last column instead of a found value.
    const QStringList cells = {Qs(ModStateText(check.state)),
                               Qs(c.kind),
                               Qs(c.name),
                               Qs(c.field),
                               Qs(c.from),
                               Qs(c.to),
                               Qs(check.missing ? "(missing)" : check.found)};
    const QBrush brush = StateBrush(check.state, palette());
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      item->setForeground(brush);
      if (!check.reason.empty()) item->setToolTip(Qs(check.reason));
      table_->setItem(row, column, item);
    }
  }
  // Runs after the rows are in, as the widths come from their contents. The last column is left
  // out: of seven, 0 to 5 are resized.
  for (int column = 0; column + 1 < table_->columnCount(); ++column) {
    table_->resizeColumnToContents(column);
  }
  // True if at least one change is not applied yet: 4 applied of 5 gives true, 5 of 5 or an empty
  // mod gives false.
  const bool something = report_.Count(ModState::kApplied) < report_.checks.size();
  // Clean is required here and ruled out below, so at most one of the two buttons is offered. The
  // argument of Files matches the force value that button passes to Apply.
  hooks_.EnableWriting(apply_, report_.Clean() && something, report_.Files(false));
  hooks_.EnableWriting(apply_anyway_, !report_.Clean() && !report_.Blocked(), report_.Files(true));
}

}  // namespace zkv
