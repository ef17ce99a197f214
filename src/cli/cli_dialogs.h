// The dialogs of the command line. There is no one to ask: a message is kept
// for the command to print, a question is answered by the command's flags
// (through the answer rule the command sets) or refused, and prompts and file
// dialogs are refused. A refusal raises before the operation goes on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gamefile/errors.h"
#include "session/dialogs.h"
#include "session/launcher.h"

namespace zkv::cli {

// A question the command line has no answer for.
class UnansweredQuestion : public Error {
 public:
  using Error::Error;
};

class CliDialogs : public Dialogs {
 public:
  // Gives the answer to a question, or nothing to refuse it.
  using AnswerRule = std::function<std::optional<bool>(const std::string& question)>;

  void SetAnswerRule(AnswerRule rule) { answer_ = std::move(rule); }

  void Message(const std::string& text) override { messages_.push_back(text); }
  bool Question(const std::string& text) override;
  std::string Prompt(const std::string& title, const std::string& label,
                     const std::string& proposal) override;
  std::optional<std::string> OpenFile(const FileDialogOptions& options) override;
  std::optional<std::string> SaveFile(const FileDialogOptions& options) override;
  void ShowError(const std::string& text) override { messages_.push_back(text); }

  // The messages so far, in order; Take empties the list.
  const std::vector<std::string>& messages() const { return messages_; }
  std::vector<std::string> Take() { return std::exchange(messages_, {}); }

 private:
  AnswerRule answer_;
  std::vector<std::string> messages_;
};

}  // namespace zkv::cli
