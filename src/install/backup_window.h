// TFormBackup: the small progress window of the backup, the restore and the
// installer's archives. It shows the current file, a bar that follows the
// bytes copied and the running byte count ("1,234,567"); it repaints at most
// every 50 ms, however many files and steps come in between.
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
  void SetTotal(std::int64_t bytes) override;
  void ShowFile(const std::string& name_line) override;
  void ShowBytes(std::int64_t count) override;
  void Finish() noexcept override;

  // The shortest interval between two repaints.
  static constexpr int kRepaintMs = 50;
  // The bar's range: its position is the share of the total copied.
  static constexpr int kBarSteps = 10000;

 private:
  void Show();
  void RepaintSoon();
  void Repaint();

  QLabel* file_label_;
  QProgressBar* progress_bar_;
  QLabel* bytes_label_;
  QElapsedTimer since_repaint_;
  std::int64_t bytes_ = 0;
  std::int64_t total_ = 0;
};

}  // namespace zkv
