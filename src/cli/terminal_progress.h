// Progress of a long operation on standard error, when that is a terminal:
// one line, rewritten in place, with the count of files so far and the
// current one.
#pragma once

#include <ostream>
#include <string>

#include "install/backup_archive.h"

namespace zkv::cli {

class TerminalProgress : public BackupProgress {
 public:
  // `total` records, or 0 when the count is not known ahead.
  TerminalProgress(std::ostream& err, bool enabled, std::size_t total = 0)
      : err_(err), enabled_(enabled), total_(total) {}

  void Begin(const std::string& caption, bool) override { caption_ = caption; }
  void SetTotal(std::int64_t) override {}
  void ShowFile(const std::string& name_line) override;
  void ShowBytes(std::int64_t) override {}
  void Finish() noexcept override;

 private:
  std::ostream& err_;
  bool enabled_;
  std::size_t total_;
  bool shown_ = false;
  std::string caption_;
  std::size_t shown_files_ = 0;
};

}  // namespace zkv::cli
