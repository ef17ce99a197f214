/*
 * Rewrites one status line for each file by returning to its start, and ends it once.
 */
#include "cli/terminal_progress.h"

namespace zkv::cli {

void TerminalProgress::ShowFile(const std::string& name_line) {
  ++shown_files_;
  if (!enabled_) return;
  std::string line = caption_ + " " + std::to_string(shown_files_);
  if (total_ > 0) line += "/" + std::to_string(total_);
  line += " " + name_line;
  constexpr std::size_t kWidth = 79;
  if (line.size() > kWidth) line.resize(kWidth);
  // Padding to the full width wipes what a longer previous line left behind.
  err_ << "\r" << line << std::string(kWidth - line.size(), ' ') << std::flush;
  shown_ = true;
}

void TerminalProgress::Finish() noexcept {
  if (!shown_) return;
  try {
    err_ << "\n" << std::flush;
  } catch (...) {
  }
  shown_ = false;
}

}  // namespace zkv::cli
