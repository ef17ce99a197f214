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

// Leaving an edit holds it to its field's range with the one range error
// every save shows; a text that is no number is the conversion error.
TEST(NumberEditTest, LeavingAnEditChecksItsText) {
  testing::ScriptedDialogs dialogs;
  struct Case {
    const char* text;
    const char* left;
    const char* error;  // "" for none
    std::int64_t low = INT32_MIN;
    std::int64_t high = INT32_MAX;
  };
  const Case cases[] = {
      {"", "0", ""},
      {"-", "0", "'-' is not a valid integer value"},
      {"2147483648", "2147483647",
       "Range check error\nCount: 2147483648 is outside -2147483648 to 2147483647"},
      {"2147483647", "2147483647", ""},
      {"-12", "-12", ""},
      {"2000000001", "2000000001", ""},  // values in range stay as typed
      {"2147483521", "2147483520",
       "Range check error\nCount: 2147483521 is outside -2147483648 to 2147483520", INT32_MIN,
       2147483520},
      {"300", "255", "Range check error\nCount: 300 is outside 0 to 255", 0, 255},
      {"-1", "0", "Range check error\nCount: -1 is outside 0 to 255", 0, 255},
  };
  for (const Case& c : cases) {
    if (*c.error) dialogs.ExpectError(c.error);
    EXPECT_EQ(NumberEditExitText(c.text, dialogs, c.low, c.high, QStringLiteral("Count")), c.left)
        << c.text;
    EXPECT_TRUE(dialogs.Done()) << c.text;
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
  edit->clear();
  SetNumberRange(edit, 0, 255);
  edit->setAccessibleName(QStringLiteral("Count"));
  dialogs.ExpectError("Range check error\nCount: 300 is outside 0 to 255");
  edit->setText("300");
  // Enter moves the focus on, and leaving the edit checks its text.
  QTest::keyClick(edit, Qt::Key_Return);
  QFocusEvent focus_out(QEvent::FocusOut);
  QApplication::sendEvent(edit, &focus_out);
  EXPECT_EQ(edit->text(), "255");
  EXPECT_NE(edit->palette().color(QPalette::Base), kFocusColour);
  EXPECT_TRUE(next->hasFocus());
}

}  // namespace
}  // namespace zkv
