// Small helpers the two weapon pages share.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/editor.h"

class QComboBox;
class QLineEdit;

namespace zkv {

// The session's dialogs, looked up at each call: the pages and their edits are
// built before start-up opens the session.
class EditorDialogs : public Dialogs {
 public:
  explicit EditorDialogs(const Editor& editor) : editor_(editor) {}
  void Message(const std::string& text) override { editor_.dialogs().Message(text); }
  bool Question(const std::string& text) override { return editor_.dialogs().Question(text); }
  std::string Prompt(const std::string& title, const std::string& label,
                     const std::string& proposal) override {
    return editor_.dialogs().Prompt(title, label, proposal);
  }
  std::optional<std::string> OpenFile(const FileDialogOptions& options) override {
    return editor_.dialogs().OpenFile(options);
  }
  std::optional<std::string> SaveFile(const FileDialogOptions& options) override {
    return editor_.dialogs().SaveFile(options);
  }
  void ShowError(const std::string& text) override { editor_.dialogs().ShowError(text); }

 private:
  const Editor& editor_;
};

// A whole-number field of the page, named for messages by its accessible name.
std::int32_t ParseEdit(const QLineEdit* edit);
std::uint8_t ParseByteEdit(const QLineEdit* edit);

// Refills a chooser; the selected position stays when the new list still has
// it. No change signal is sent.
void RefillChooser(QComboBox* chooser, const std::vector<std::string>& names);

// The name of the selected weapon: its defaults section.
std::string SelectedName(const QComboBox* chooser);

}  // namespace zkv
