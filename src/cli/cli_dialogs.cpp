/*
 * Replaces interactive dialogs for a run with nobody to ask: a question goes to the rule the
 * command has set, and whatever stays unanswered is thrown as an exception, which unwinds the core
 * operation that asked.
 */
#include "cli/cli_dialogs.h"

namespace zkv::cli {

bool CliDialogs::Question(const std::string& text) {
  if (answer_) {
    // Tests whether there is an answer, not its value: a No is returned as false, and only an
    // empty result is refused.
    if (const std::optional<bool> answer = answer_(text)) return *answer;
  }
  throw UnansweredQuestion("zkv can't answer the question \"" + text + "\". Nothing was changed.");
}

std::string CliDialogs::Prompt(const std::string& title, const std::string& label,
                               const std::string&) {
  throw UnansweredQuestion("zkv can't answer the prompt \"" + title + ": " + label +
                           "\". Nothing was changed.");
}

std::optional<std::string> CliDialogs::OpenFile(const FileDialogOptions& options) {
  throw UnansweredQuestion("zkv can't choose a file for \"" + options.title +
                           "\"; name it on the command line.");
}

std::optional<std::string> CliDialogs::SaveFile(const FileDialogOptions& options) {
  throw UnansweredQuestion("zkv can't choose a file for \"" + options.title +
                           "\"; name it on the command line.");
}

}  // namespace zkv::cli
