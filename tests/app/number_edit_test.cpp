/*
 * Drives the number edit in two ways: the first test calls the exit check directly on a table of
 * texts, the second sends real key and focus events to a wired QLineEdit. Both script the
 * out-of-range message in advance, and the check replaces text that doesn't convert with
 * 2000000000.
 */
#include "app/number_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "support/scripted_dialogs.h"

namespace zkv {
namespace {

// The program's own texts, spelled out so that a changed text fails here.
constexpr const char* kOutOfRangeMessageText =
    "Out of range. Please try a value less than 2000000001.";

TEST(NumberEditTest, LeavingAnEditChecksItsText) {
  testing::ScriptedDialogs dialogs;
  const std::pair<const char*, const char*> cases[] = {
      {"", "0"},
      {"-", "2000000000"},
      {"2147483648", "2000000000"},
      {"2147483647", "2147483647"},
      {"-12", "-12"},
      {"2000000001", "2000000001"},  // values that convert stay as typed
  };
  for (const auto& [text, left] : cases) {
    // The expected text also decides whether a message is due, so a row typing a plain 2000000000
    // would wrongly wait for one.
    if (QString(left) == "2000000000") dialogs.ExpectMessage(kOutOfRangeMessageText);
    EXPECT_EQ(NumberEditExitText(text, dialogs), left) << text;
  }
}

TEST(NumberEditTest, TypedKeysAreFilteredAndFocusChangesTheColour) {
  testing::ScriptedDialogs dialogs;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new QLineEdit(&window);
  auto* next = new QLineEdit(&window);
  layout->addWidget(edit);
  layout->addWidget(next);
  MakeNumberEdit(edit, dialogs);
  window.show();
  QApplication::setActiveWindow(&window);
  edit->setFocus();
  QFocusEvent focus_in(QEvent::FocusIn);
  QApplication::sendEvent(edit, &focus_in);
  EXPECT_EQ(edit->palette().color(QPalette::Base), kFocusColour);
  QTest::keyClicks(edit, "12a-3 x");
  EXPECT_EQ(edit->text(), "12-3");
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), "12-");
  edit->paste();  // pasting is not filtered
  // Drops whatever the clipboard held, so the next step starts from a known text.
  edit->clear();
  // Must be queued before Return, since leaving the edit is what raises the message.
  dialogs.ExpectMessage(kOutOfRangeMessageText);
  edit->setText("-");
  // Enter moves the focus on, and leaving the edit checks its text.
  QTest::keyClick(edit, Qt::Key_Return);
  QFocusEvent focus_out(QEvent::FocusOut);
  QApplication::sendEvent(edit, &focus_out);
  EXPECT_EQ(edit->text(), "2000000000");
  EXPECT_NE(edit->palette().color(QPalette::Base), kFocusColour);
  EXPECT_TRUE(next->hasFocus());
}

}  // namespace
}  // namespace zkv
