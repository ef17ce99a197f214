// The one way the program talks to the user in boxes: messages (OK),
// questions (Yes/No), the question before unsaved changes would be lost
// (Save/Discard/Cancel), questions with answers of their own, the table of
// changes to confirm before they are written (OK/Cancel), text prompts and
// file dialogs, and the error box. The
// Qt implementation shows real dialogs; tests script the answers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zkv {

struct FileFilter {
  std::string label;    // "Ship File (*.iff)"
  std::string pattern;  // "*.iff"
};

struct FileDialogOptions {
  std::string title;
  std::string folder;  // where the dialog starts
  std::vector<FileFilter> filters;
  std::string default_suffix;      // without the dot
  bool must_exist = false;         // open: only existing files
  bool confirm_overwrite = false;  // save: ask before replacing a file
  bool folder_only = false;        // open: an existing folder is chosen, not a file
  std::string file_name;           // save: the name proposed in `folder`
  // Save: a choice offered beside the name (the size of a picture): what it
  // is, its entries, and the entry chosen at first. None when empty.
  std::string choice_label;
  std::vector<std::string> choices;
  int choice = 0;
};

// The file a save dialog chose, and the entry of its choice.
struct SaveTarget {
  std::string path;
  int choice = 0;
};

// What an operation is about to change, one row per change, for the user
// to confirm before anything is written.
struct ChangePreview {
  std::string title;                           // of the window
  std::string text;                            // above the table
  std::vector<std::string> columns;            // the table's headings
  std::vector<std::vector<std::string>> rows;  // a cell per heading
  std::vector<std::string> notes;              // below the table (what is left out)
};

// The answer to the question about unsaved changes.
enum class SaveChoice { kSave, kDiscard, kCancel };

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A message box with an OK button.
  virtual void Message(const std::string& text) = 0;
  // A confirmation box with Yes and No; true for Yes.
  virtual bool Question(const std::string& text) = 0;
  // A box with Save, Discard and Cancel. Where no user can be asked, the
  // changes are kept: Cancel.
  virtual SaveChoice SaveChanges(const std::string& text) { return SaveChoice::kCancel; }
  // A question with answers of its own ("Reload", "Overwrite", "Cancel"):
  // the position of the one chosen. The last answer is the one that changes
  // nothing: Esc and Enter give it, and so does every box where no user can
  // be asked.
  virtual std::size_t Choose(const std::string& text, const std::vector<std::string>& answers) {
    return answers.empty() ? 0 : answers.size() - 1;
  }
  // The table of changes with OK and Cancel; true for OK. Where no user can
  // be asked, nothing is written: false.
  virtual bool ConfirmChanges(const ChangePreview& preview) { return false; }
  // A text prompt; Cancel returns the proposal.
  virtual std::string Prompt(const std::string& title, const std::string& label,
                             const std::string& proposal) = 0;
  // The same where Cancel means "stop": nothing when it was cancelled. Where
  // a cancel cannot be told apart, Prompt's answer.
  virtual std::optional<std::string> PromptOrCancel(const std::string& title,
                                                    const std::string& label,
                                                    const std::string& proposal) {
    return Prompt(title, label, proposal);
  }
  // The chosen file's path, or nothing when the dialog was cancelled.
  virtual std::optional<std::string> OpenFile(const FileDialogOptions& options) = 0;
  virtual std::optional<std::string> SaveFile(const FileDialogOptions& options) = 0;
  // A save dialog that also offers the options' choice; where it cannot be
  // shown, the entry chosen at first with the file SaveFile gives.
  virtual std::optional<SaveTarget> SaveFileWithChoice(const FileDialogOptions& options) {
    std::optional<std::string> path = SaveFile(options);
    if (!path) return std::nullopt;
    return SaveTarget{std::move(*path), options.choice};
  }
  // The application's error box.
  virtual void ShowError(const std::string& text) = 0;
};

// Dialogs where no one can be asked (the benchmarks, the fuzz targets): every
// message is dropped, every question answered No, every prompt with its
// proposal, and no file is chosen.
class SilentDialogs : public Dialogs {
 public:
  void Message(const std::string&) override {}
  bool Question(const std::string&) override { return false; }
  std::string Prompt(const std::string&, const std::string&, const std::string& proposal) override {
    return proposal;
  }
  std::optional<std::string> OpenFile(const FileDialogOptions&) override { return {}; }
  std::optional<std::string> SaveFile(const FileDialogOptions&) override { return {}; }
  void ShowError(const std::string&) override {}
};

// Runs action; an error it raises is shown in the error box and the program
// goes on. Returns false when the action did not finish: an error was shown,
// or the user cancelled it in a question (Cancelled, which shows nothing).
// EndProgram passes through.
bool Guarded(Dialogs& dialogs, const std::function<void()>& action);

}  // namespace zkv
