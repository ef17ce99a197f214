#include "install/backup_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

namespace zkv {
namespace {

TEST(BackupWindowTest, ShowsTheFileItsPlaceAndTheByteCount) {
  TFormBackup window;
  EXPECT_EQ(window.size(), QSize(256, 70));
  EXPECT_EQ(window.findChild<QLabel*>("Label2")->text(), "Bytes written:");
  EXPECT_EQ(window.findChild<QLabel*>("Label4")->text(), "bytes");
  auto* label1 = window.findChild<QLabel*>("Label1");
  auto* label3 = window.findChild<QLabel*>("Label3");
  auto* bar = window.findChild<QProgressBar*>("ProgressBar1");
  EXPECT_TRUE(label3->alignment() & Qt::AlignRight);

  window.Begin("Backing up files...", true);
  EXPECT_EQ(window.windowTitle(), "Backing up files...");
  EXPECT_TRUE(window.isVisible());
  window.SetMaximum(4);
  window.SetPosition(2);
  EXPECT_EQ(bar->maximum(), 4);
  EXPECT_EQ(bar->value(), 2);
  window.ShowBytes(76);
  window.ShowFile("ships\\kestrel.iff, 9000 bytes");
  EXPECT_EQ(label1->text(), "ships\\kestrel.iff, 9000 bytes");
  EXPECT_EQ(label3->text(), "76");  // a new file shows the count at once
  window.ShowBytes(4173);
  window.ShowBytes(9076);
  window.Finish();
  EXPECT_EQ(label3->text(), "9076");  // and the end shows the last count
  EXPECT_FALSE(window.isVisible());

  // The next operation starts from nothing; without `show` the window stays hidden.
  window.Begin("Restoring files...", false);
  EXPECT_EQ(label3->text(), "0");
  EXPECT_TRUE(label1->text().isEmpty());
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace zkv
