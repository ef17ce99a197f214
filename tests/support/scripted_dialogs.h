// Dialogs for tests: every dialog the program opens must have been scripted,
// in order, with its exact text; each gets the scripted answer. An unexpected
// dialog or a different text fails the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/dialogs.h"

namespace zkv::testing {

class ScriptedDialogs : public Dialogs {
 public:
  enum class Kind {
    kMessage,
    kQuestion,
    kSaveChanges,
    kChoice,
    kConfirmChanges,
    kPrompt,
    kOpenFile,
    kSaveFile,
    kError
  };

  struct Step {
    Kind kind;
    std::string text;     // message, question, prompt label, dialog title or error text
    std::string answer;   // prompt reply or chosen file; "" with cancel for file dialogs
    bool yes = false;     // question answer
    bool cancel = false;  // prompt or file dialog cancelled
    SaveChoice choice = SaveChoice::kCancel;  // answer to the unsaved-changes question
    std::vector<std::string> answers = {};    // a question's own answers, and the one chosen
    std::size_t chosen = 0;
    bool text_begins = false;  // `text` is only how the dialog's text begins
    int file_choice = -1;      // the save dialog's choice; -1: the one it proposed
  };

  struct Seen {
    Kind kind;
    std::string text;
    std::string title;  // prompt title
    FileDialogOptions options;
    ChangePreview preview;
  };

  // Steps left over mean the program skipped a dialog, so each one fails the test here. The object
  // must therefore be destroyed while the test is still running.
  ~ScriptedDialogs() override {
    for (const Step& step : script_) {
      ADD_FAILURE() << "scripted dialog never came: " << step.text;
    }
  }

  ScriptedDialogs& ExpectMessage(std::string text) {
    script_.push_back({Kind::kMessage, std::move(text), "", false, false});
    return *this;
  }
  ScriptedDialogs& ExpectQuestion(std::string text, bool yes) {
    script_.push_back({Kind::kQuestion, std::move(text), "", yes, false});
    return *this;
  }
  ScriptedDialogs& ExpectSaveChanges(std::string text, SaveChoice choice) {
    Step step{Kind::kSaveChanges, std::move(text), "", false, false};
    step.choice = choice;
    script_.push_back(std::move(step));
    return *this;
  }
  // A question with answers of its own; `chosen` names the answer given.
  // With text_begins, the question's text need only begin with `text`.
  ScriptedDialogs& ExpectChoice(std::string text, std::vector<std::string> answers,
                                const std::string& chosen, bool text_begins = false) {
    Step step{Kind::kChoice, std::move(text), "", false, false};
    step.text_begins = text_begins;
    const auto at = std::find(answers.begin(), answers.end(), chosen);
    EXPECT_NE(at, answers.end()) << chosen;
    step.chosen = static_cast<std::size_t>(at - answers.begin());
    step.answers = std::move(answers);
    script_.push_back(std::move(step));
    return *this;
  }
  // The table of changes, by its text above the table; OK when `ok`.
  ScriptedDialogs& ExpectConfirmChanges(std::string text, bool ok) {
    script_.push_back({Kind::kConfirmChanges, std::move(text), "", ok, false});
    return *this;
  }
  ScriptedDialogs& ExpectPrompt(std::string label, std::string reply) {
    script_.push_back({Kind::kPrompt, std::move(label), std::move(reply), false, false});
    return *this;
  }
  ScriptedDialogs& ExpectPromptCancel(std::string label) {
    script_.push_back({Kind::kPrompt, std::move(label), "", false, true});
    return *this;
  }
  ScriptedDialogs& ExpectOpenFile(std::string title, std::optional<std::string> file) {
    script_.push_back({Kind::kOpenFile, std::move(title), file.value_or(""), false, !file});
    return *this;
  }
  ScriptedDialogs& ExpectSaveFile(std::string title, std::optional<std::string> file) {
    script_.push_back({Kind::kSaveFile, std::move(title), file.value_or(""), false, !file});
    return *this;
  }
  // A save dialog with a choice: the file and the entry chosen.
  ScriptedDialogs& ExpectSaveFileWithChoice(std::string title, std::string file, int choice) {
    Step step{Kind::kSaveFile, std::move(title), std::move(file), false, false};
    step.file_choice = choice;
    script_.push_back(std::move(step));
    return *this;
  }
  ScriptedDialogs& ExpectError(std::string text) {
    script_.push_back({Kind::kError, std::move(text), "", false, false});
    return *this;
  }

  // Runs `action` while the next dialog is open, before it is answered
  // (another program at work while the user thinks).
  void WhileNextDialogIsOpen(std::function<void()> action) { meanwhile_ = std::move(action); }

  // Accept every message and error without a script (for set-up code).
  void AllowUnscriptedMessages(bool allow) { allow_messages_ = allow; }

  bool Done() const { return script_.empty(); }
  const std::vector<Seen>& seen() const { return seen_; }
  // The texts of every dialog so far, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Seen& s : seen_) texts.push_back(s.text);
    return texts;
  }

  void Message(const std::string& text) override { Take(Kind::kMessage, text); }
  bool Question(const std::string& text) override {
    const auto step = Take(Kind::kQuestion, text);
    return step && step->yes;
  }
  SaveChoice SaveChanges(const std::string& text) override {
    const auto step = Take(Kind::kSaveChanges, text);
    return step ? step->choice : SaveChoice::kCancel;
  }
  std::size_t Choose(const std::string& text, const std::vector<std::string>& answers) override {
    const auto step = Take(Kind::kChoice, text);
    if (!step) return answers.empty() ? 0 : answers.size() - 1;
    EXPECT_EQ(step->answers, answers) << text;
    return step->chosen;
  }
  bool ConfirmChanges(const ChangePreview& preview) override {
    const auto step = Take(Kind::kConfirmChanges, preview.text, preview.title, {}, preview);
    return step && step->yes;
  }
  std::string Prompt(const std::string& title, const std::string& label,
                     const std::string& proposal) override {
    return PromptOrCancel(title, label, proposal).value_or(proposal);
  }
  std::optional<std::string> PromptOrCancel(const std::string& title, const std::string& label,
                                            const std::string&) override {
    const auto step = Take(Kind::kPrompt, label, title);
    if (!step || step->cancel) return std::nullopt;
    return step->answer;
  }
  std::optional<std::string> OpenFile(const FileDialogOptions& options) override {
    const auto step = Take(Kind::kOpenFile, options.title, "", options);
    if (!step || step->cancel) return std::nullopt;
    return step->answer;
  }
  std::optional<std::string> SaveFile(const FileDialogOptions& options) override {
    const auto step = Take(Kind::kSaveFile, options.title, "", options);
    if (!step || step->cancel) return std::nullopt;
    return step->answer;
  }
  std::optional<SaveTarget> SaveFileWithChoice(const FileDialogOptions& options) override {
    const auto step = Take(Kind::kSaveFile, options.title, "", options);
    if (!step || step->cancel) return std::nullopt;
    return SaveTarget{step->answer, step->file_choice < 0 ? options.choice : step->file_choice};
  }
  void ShowError(const std::string& text) override { Take(Kind::kError, text); }

 private:
  std::optional<Step> Take(Kind kind, const std::string& text, const std::string& title = "",
                           const FileDialogOptions& options = {},
                           const ChangePreview& preview = {}) {
    seen_.push_back({kind, text, title, options, preview});
    if (meanwhile_) std::exchange(meanwhile_, {})();
    if (script_.empty()) {
      if (allow_messages_ && (kind == Kind::kMessage || kind == Kind::kError)) return std::nullopt;
      ADD_FAILURE() << "unexpected dialog: " << text;
      return std::nullopt;
    }
    Step step = script_.front();
    script_.pop_front();
    EXPECT_EQ(static_cast<int>(step.kind), static_cast<int>(kind)) << "dialog kind for: " << text;
    if (step.text_begins) {
      EXPECT_TRUE(text.starts_with(step.text)) << text;
    } else {
      EXPECT_EQ(step.text, text);
    }
    return step;
  }

  std::deque<Step> script_;
  std::function<void()> meanwhile_;
  std::vector<Seen> seen_;
  bool allow_messages_ = false;
};

}  // namespace zkv::testing
