/*
 * Shows the progress of an archive copy in a small modal window. Begin clears the counters and the
 * bar, and SetTotal, which must come after it, gives the size that ShowBytes is measured against.
 * The copy shares the thread with the window, so Repaint runs the event loop from inside these
 * calls, and since_repaint_ holds back how often that happens.
 */
#include "install/backup_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "qt/qt_text.h"

namespace zkv {

TFormBackup::TFormBackup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint) {
  setObjectName(QStringLiteral("FormBackup"));
  setFixedSize(256, 70);
  // The copy runs inside the caller's handler: no other window may take input
  // meanwhile.
  setWindowModality(Qt::ApplicationModal);
  QFont compact = font();
  compact.setPixelSize(11);
  setFont(compact);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(4);
  file_label_ = new QLabel(this);
  file_label_->setObjectName(QStringLiteral("Label1"));
  // Ignored lets a long file name be cut off instead of asking for more width than the fixed
  // window has.
  file_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(file_label_);
  progress_bar_ = new QProgressBar(this);
  progress_bar_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_bar_->setTextVisible(false);
  progress_bar_->setFixedHeight(14);
  progress_bar_->setAccessibleName(QStringLiteral("File progress"));
  layout->addWidget(progress_bar_);

  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  auto* bytes_caption = new QLabel(QStringLiteral("Bytes written:"), this);
  bytes_caption->setObjectName(QStringLiteral("Label2"));
  bytes_label_ = new QLabel(QStringLiteral("0"), this);
  bytes_label_->setObjectName(QStringLiteral("Label3"));
  bytes_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bytes_label_->setAccessibleName(QStringLiteral("Bytes written"));
  auto* bytes_unit = new QLabel(QStringLiteral("bytes"), this);
  bytes_unit->setObjectName(QStringLiteral("Label4"));
  row->addWidget(bytes_caption);
  row->addWidget(bytes_label_, 1);
  row->addWidget(bytes_unit);
  layout->addLayout(row);
}

void TFormBackup::Begin(const std::string& caption, bool show) {
  setWindowTitle(Qs(caption));
  bytes_ = 0;
  total_ = 0;
  file_label_->clear();
  progress_bar_->setRange(0, kBarSteps);
  if (show) this->show();
  Show();
  Repaint();
}

void TFormBackup::SetTotal(std::int64_t bytes) {
  total_ = bytes;
  Show();
}

void TFormBackup::ShowFile(const std::string& name_line) {
  file_label_->setText(Qs(name_line));
  RepaintSoon();
}

void TFormBackup::ShowBytes(std::int64_t count) {
  bytes_ = count;
  Show();
  RepaintSoon();
}

void TFormBackup::Finish() noexcept {
  Show();
  close();
}

void TFormBackup::Show() {
  bytes_label_->setText(Qs(GroupedCount(bytes_)));
  // std::clamp needs total_ to be 0 or more; a count beyond the total leaves the bar full.
  const std::int64_t copied = std::clamp<std::int64_t>(bytes_, 0, total_);
  // Multiplied before dividing, as integer division would otherwise give 0 until the end: 300 of
  // 1,200 bytes gives 3,000,000 / 1,200 = 2500, a quarter of the bar. A total of 0 shows an empty
  // bar.
  progress_bar_->setValue(total_ > 0 ? static_cast<int>(copied * kBarSteps / total_) : 0);
}

void TFormBackup::RepaintSoon() {
  // Relies on Begin having called Repaint, which starts the timer.
  if (since_repaint_.elapsed() >= kRepaintMs) Repaint();
}

void TFormBackup::Repaint() {
  QApplication::processEvents();
  since_repaint_.start();
}

}  // namespace zkv
