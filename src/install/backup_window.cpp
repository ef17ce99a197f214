#include "install/backup_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/qt_text.h"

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
  label1_ = new QLabel(this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(label1_);
  progress_bar1_ = new QProgressBar(this);
  progress_bar1_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_bar1_->setTextVisible(false);
  progress_bar1_->setFixedHeight(14);
  progress_bar1_->setAccessibleName(QStringLiteral("File progress"));
  layout->addWidget(progress_bar1_);

  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  auto* label2 = new QLabel(QStringLiteral("Bytes written:"), this);
  label2->setObjectName(QStringLiteral("Label2"));
  label3_ = new QLabel(QStringLiteral("0"), this);
  label3_->setObjectName(QStringLiteral("Label3"));
  label3_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label3_->setAccessibleName(QStringLiteral("Bytes written"));
  auto* label4 = new QLabel(QStringLiteral("bytes"), this);
  label4->setObjectName(QStringLiteral("Label4"));
  row->addWidget(label2);
  row->addWidget(label3_, 1);
  row->addWidget(label4);
  layout->addLayout(row);
}

void TFormBackup::Begin(const std::string& caption, bool show) {
  setWindowTitle(Qs(caption));
  bytes_ = 0;
  total_ = 0;
  label1_->clear();
  progress_bar1_->setRange(0, kBarSteps);
  if (show) this->show();
  Show();
  Repaint();
}

void TFormBackup::SetTotal(std::int64_t bytes) {
  total_ = bytes;
  Show();
}

void TFormBackup::ShowFile(const std::string& name_line) {
  label1_->setText(Qs(name_line));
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
  label3_->setText(Qs(GroupedCount(bytes_)));
  const std::int64_t copied = std::clamp<std::int64_t>(bytes_, 0, total_);
  progress_bar1_->setValue(total_ > 0 ? static_cast<int>(copied * kBarSteps / total_) : 0);
}

void TFormBackup::RepaintSoon() {
  if (since_repaint_.elapsed() >= kRepaintMs) Repaint();
}

void TFormBackup::Repaint() {
  QApplication::processEvents();
  since_repaint_.start();
}

}  // namespace zkv
