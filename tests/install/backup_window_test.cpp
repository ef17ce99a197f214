/*
 * Checks the progress window: how counts are grouped, how the labels and the bar follow the calls,
 * and how often it lets the event loop run. An operation goes through Begin, SetTotal, ShowFile,
 * ShowBytes and Finish in that order. One window serves several operations, so Begin has to clear
 * what the last one left.
 */
#include "install/backup_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTest>

namespace zkv {
namespace {

// A minus sign does not count as a digit: -1234 has four digits and gets one comma.
TEST(BackupWindowTest, GroupedCountsSeparateThousands) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {76543, "76,543"},
      {268435524, "268,435,524"},
      {-1234, "-1,234"},
  };
  for (const auto& [count, text] : cases) EXPECT_EQ(GroupedCount(count), text) << count;
}

TEST(BackupWindowTest, ShowsTheFileTheBytesAndABarThatFollowsThem) {
  TFormBackup window;
  EXPECT_EQ(window.size(), QSize(256, 70));
  // The children are found by object name, so renaming one in the window makes findChild return
  // null here.
  EXPECT_EQ(window.findChild<QLabel*>("Label2")->text(), "Bytes written:");
  EXPECT_EQ(window.findChild<QLabel*>("Label4")->text(), "bytes");
  auto* label1 = window.findChild<QLabel*>("Label1");
  auto* label3 = window.findChild<QLabel*>("Label3");
  auto* bar = window.findChild<QProgressBar*>("ProgressBar1");
  EXPECT_TRUE(label3->alignment() & Qt::AlignRight);

  window.Begin("Backing up files...", true);
  EXPECT_EQ(window.windowTitle(), "Backing up files...");
  EXPECT_TRUE(window.isVisible());
  window.SetTotal(40000);
  window.ShowFile("ships\\kestrel.iff, 9000 bytes");
  EXPECT_EQ(label1->text(), "ships\\kestrel.iff, 9000 bytes");
  window.ShowBytes(10000);
  EXPECT_EQ(label3->text(), "10,000");
  // Compared by multiplying, so the test does not depend on the bar's actual maximum: 10000 of
  // 40000 is a quarter.
  EXPECT_EQ(bar->value() * 4, bar->maximum());  // a quarter of the bytes
  window.ShowBytes(30000);
  EXPECT_EQ(bar->value() * 4, bar->maximum() * 3);
  window.ShowBytes(40000);
  window.Finish();
  EXPECT_EQ(label3->text(), "40,000");
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_FALSE(window.isVisible());

  // The next operation starts from nothing; without `show` the window stays hidden.
  window.Begin("Restoring files...", false);
  EXPECT_EQ(label3->text(), "0");
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(label1->text().isEmpty());
  EXPECT_FALSE(window.isVisible());
}

// Counts the turns of the event loop, which is when the window repaints: a
// marker event stays posted until a turn delivers it.
class EventLoopTurns : public QObject {
 public:
  // At most one marker is under way, so a turn is counted once however often this is called in
  // between.
  void Mark() {
    if (pending_) return;
    pending_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
  }
  int turns = 0;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    // Cleared on delivery, so that the next Mark() posts a new marker for the next turn.
    pending_ = false;
    ++turns;
    return true;
  }

 private:
  bool pending_ = false;
};

TEST(BackupWindowTest, RepaintsAtABoundedRateHoweverManyStepsComeIn) {
  TFormBackup window;
  window.Begin("Backing up files...", true);
  window.SetTotal(1000000);
  EventLoopTurns loop;
  QElapsedTimer clock;
  clock.start();
  std::int64_t bytes = 0;
  int steps = 0;
  // Runs for four intervals; if the clock then reads exactly that, the limit below is 4 + 1 = 5
  // turns.
  while (clock.elapsed() < 4 * TFormBackup::kRepaintMs) {
    // Posted before the two calls, so that a turn taken inside either of them finds a marker to
    // deliver.
    loop.Mark();
    window.ShowFile("file, " + std::to_string(steps) + " bytes");
    window.ShowBytes(++bytes);
    ++steps;
  }
  const qint64 elapsed = clock.elapsed();
  // With so many steps, a window that ran the loop on each of them would far exceed the limit
  // below.
  EXPECT_GT(steps, 100);
  // At most one turn per interval, but it does let the window repaint.
  EXPECT_LE(loop.turns, elapsed / TFormBackup::kRepaintMs + 1) << steps << " steps";
  EXPECT_GE(loop.turns, 1);
  window.Finish();
}

}  // namespace
}  // namespace zkv
