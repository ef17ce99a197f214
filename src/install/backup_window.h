// TFormBackup: the small progress window of the backup, the restore and the
// installer's archives. It shows the current file, the file's position in the
// list and a running byte count; it repaints at each new file and otherwise
// at most every 50 ms, however small the blocks are.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include "install/backup_archive.h"

class QLabel;
class QProgressBar;

namespace zkv {

class TFormBackup : public QDialog, public BackupProgress {
  Q_OBJECT

 public:
  explicit TFormBackup(QWidget* parent = nullptr);

  void Begin(const std::string& caption, bool show) override;
  void SetMaximum(std::int32_t maximum) override;
  void SetPosition(std::int32_t index) override;
  void ShowFile(const std::string& name_line) override;
  void ShowBytes(std::int64_t count) override;
  void Finish() noexcept override;

  // The interval between two repaints of the byte count.
  static constexpr int kRepaintMs = 50;

 private:
  void Repaint();

  QLabel* label1_;
  QProgressBar* progress_bar1_;
  QLabel* label3_;
  QElapsedTimer since_repaint_;
  std::int64_t bytes_ = 0;
};

}  // namespace zkv
