/*
 * Shows the program's messages, questions and file choices as modal Qt boxes over a parent window
 * and turns the answers into plain values. Texts pass through Qs on the way in and Ss on the way
 * out, so callers deal in std::string alone. The three file choosers share RunFileDialog and
 * differ only in the save flag and in how much of its result they hand on.
 */
#include "app/qt_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "app/change_preview_dialog.h"
#include "qt/qt_text.h"

namespace zkv {

namespace {

QString Title() { return QApplication::applicationName(); }

// A label "Ship" with the pattern "*.zks" gives "Ship (*.zks)", while a label that already holds a
// parenthesis stays as it is. Filters are joined by ";;", the separator Qt splits them on.
QString FilterText(const FileDialogOptions& options) {
  QStringList filters;
  for (const auto& filter : options.filters) {
    QString label = Qs(filter.label);
    // Qt reads the patterns from the parentheses; give them when the label has none.
    if (!label.contains(QLatin1Char('('))) label += QStringLiteral(" (") + Qs(filter.pattern) + ")";
    filters << label;
  }
  return filters.join(QStringLiteral(";;"));
}

// The file dialog of the options. A save dialog with a choice gets it as a
// list beside the file type (in Qt's own dialog, which takes further rows).
std::optional<SaveTarget> RunFileDialog(QWidget* parent, const FileDialogOptions& options,
                                        bool save) {
  QFileDialog dialog(parent, Qs(options.title), Qs(options.folder), FilterText(options));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save
                         ? QFileDialog::AnyFile
                         : (options.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
  // Comes after the general file mode and replaces it: when a folder is asked for, must_exist has
  // no say.
  if (!save && options.folder_only) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
  }
  if (!options.default_suffix.empty()) dialog.setDefaultSuffix(Qs(options.default_suffix));
  // QFileDialog asks before replacing a file unless this option is set.
  if (save && !options.confirm_overwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (save && !options.file_name.empty()) dialog.selectFile(Qs(options.file_name));
  QComboBox* choice = nullptr;
  if (save && !options.choices.empty()) {
    // Must be set before layout() is asked: the option makes Qt build its own widgets, and with
    // them the grid. If the layout is no grid, choice stays null and options.choice is returned
    // unchanged.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      choice = new QComboBox(&dialog);
      choice->setObjectName(QStringLiteral("FileDialogChoice"));
      choice->addItems(QsList(options.choices));
      // With three choices, 5 selects index 2 and -1 selects 0. The list is not empty here, so the
      // upper bound is never below the lower one, as std::clamp requires.
      choice->setCurrentIndex(
          std::clamp(options.choice, 0, static_cast<int>(options.choices.size()) - 1));
      auto* label = new QLabel(Qs(options.choice_label), &dialog);
      label->setBuddy(choice);
      // Read once before anything is added: after the label is in, rowCount() would already count
      // the new row and the box would land one lower.
      const int row = grid->rowCount();
      grid->addWidget(label, row, 0);
      grid->addWidget(choice, row, 1);
    }
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return SaveTarget{Ss(dialog.selectedFiles().front()),
                    choice ? choice->currentIndex() : options.choice};
}

}  // namespace

void QtDialogs::Message(const std::string& text) {
  QMessageBox::information(parent_, Title(), Qs(text), QMessageBox::Ok);
}

bool QtDialogs::Question(const std::string& text) {
  return QMessageBox::question(parent_, Title(), Qs(text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

SaveChoice QtDialogs::SaveChanges(const std::string& text) {
  QMessageBox box(QMessageBox::Question, Title(), Qs(text),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  // Escape and closing the box count as Cancel, which the default branch takes.
  switch (box.exec()) {
    case QMessageBox::Save:
      return SaveChoice::kSave;
    case QMessageBox::Discard:
      return SaveChoice::kDiscard;
    default:
      return SaveChoice::kCancel;
  }
}

std::size_t QtDialogs::Choose(const std::string& text, const std::vector<std::string>& answers) {
  // Without answers there is no last button to make the default, and size() - 1 would wrap around;
  // 0 is returned and no box is shown.
  if (answers.empty()) return 0;
  QMessageBox box(QMessageBox::Question, Title(), Qs(text), QMessageBox::NoButton, parent_);
  // Kept in the order of the answers, so a button's position is the index to return, wherever the
  // platform's style places it in the box.
  std::vector<QPushButton*> buttons;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const bool last = i + 1 == answers.size();
    buttons.push_back(
        box.addButton(Qs(answers[i]), last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
  }
  // The last answer has to be the harmless one: Enter, Escape and closing the box all give it. For
  // "Reload", "Overwrite", "Cancel" that is 2.
  box.setDefaultButton(buttons.back());
  box.setEscapeButton(buttons.back());
  box.exec();
  const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  return chosen == buttons.end() ? answers.size() - 1
                                 : static_cast<std::size_t>(chosen - buttons.begin());
}

// A cancelled prompt returns the proposal, just as accepting it does; a caller that must tell the
// two apart uses PromptOrCancel.
std::string QtDialogs::Prompt(const std::string& title, const std::string& label,
                              const std::string& proposal) {
  return PromptOrCancel(title, label, proposal).value_or(proposal);
}

std::optional<std::string> QtDialogs::PromptOrCancel(const std::string& title,
                                                     const std::string& label,
                                                     const std::string& proposal) {
  bool ok = false;
  const QString reply =
      QInputDialog::getText(parent_, Qs(title), Qs(label), QLineEdit::Normal, Qs(proposal), &ok);
  // Only ok tells a cancel from an empty reply: an empty text confirmed with OK comes back as an
  // empty string.
  if (!ok) return std::nullopt;
  return Ss(reply);
}

bool QtDialogs::ConfirmChanges(const ChangePreview& preview) {
  ChangePreviewDialog dialog(preview, parent_);
  return dialog.exec() == QDialog::Accepted;
}

std::optional<std::string> QtDialogs::OpenFile(const FileDialogOptions& options) {
  std::optional<SaveTarget> chosen = RunFileDialog(parent_, options, false);
  if (!chosen) return std::nullopt;
  return std::move(chosen->path);
}

std::optional<std::string> QtDialogs::SaveFile(const FileDialogOptions& options) {
  std::optional<SaveTarget> chosen = RunFileDialog(parent_, options, true);
  if (!chosen) return std::nullopt;
  return std::move(chosen->path);
}

std::optional<SaveTarget> QtDialogs::SaveFileWithChoice(const FileDialogOptions& options) {
  return RunFileDialog(parent_, options, true);
}

void QtDialogs::ShowError(const std::string& text) {
  QMessageBox::critical(parent_, Title(), Qs(text), QMessageBox::Ok);
}

}  // namespace zkv
