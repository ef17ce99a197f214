// Real dialogs: message boxes, questions, change previews, text prompts, file
// dialogs.
#pragma once

#include <QPointer>
#include <QWidget>

#include "session/dialogs.h"

namespace zkv {

// Implements the Dialogs interface with Qt boxes that share one parent window. It can be created
// before that window exists and be given it later through SetParent, since each box reads the
// parent at the moment it opens.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  void Message(const std::string& text) override;
  bool Question(const std::string& text) override;
  SaveChoice SaveChanges(const std::string& text) override;
  std::size_t Choose(const std::string& text, const std::vector<std::string>& answers) override;
  bool ConfirmChanges(const ChangePreview& preview) override;
  std::string Prompt(const std::string& title, const std::string& label,
                     const std::string& proposal) override;
  std::optional<std::string> PromptOrCancel(const std::string& title, const std::string& label,
                                            const std::string& proposal) override;
  std::optional<std::string> OpenFile(const FileDialogOptions& options) override;
  std::optional<std::string> SaveFile(const FileDialogOptions& options) override;
  std::optional<SaveTarget> SaveFileWithChoice(const FileDialogOptions& options) override;
  void ShowError(const std::string& text) override;

 private:
  // Not owned. QPointer turns null when the widget is deleted, so a box opened afterwards has no
  // parent instead of a dangling one.
  QPointer<QWidget> parent_;
};

}  // namespace zkv
