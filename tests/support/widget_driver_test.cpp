// The widget driver acts as the user does and fails the test where the user
// could not act: a control that is not there, a hidden button, an entry a
// chooser does not hold.
#include "support/widget_driver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <functional>

namespace zkv::testing {
namespace {

// The failures a step reports, kept from the test's own result.
std::vector<::testing::TestPartResult> FailuresOf(const std::function<void()>& step) {
  ::testing::TestPartResultArray results;
  {
    // Failures go to `results` only while this reporter lives, and only those raised on the
    // calling thread. The inner block ends its life before the results are read, so the caller's
    // own assertions count again.
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    step();
  }
  std::vector<::testing::TestPartResult> failures;
  for (int i = 0; i < results.size(); ++i) failures.push_back(results.GetTestPartResult(i));
  return failures;
}

// `window_` is declared first because the initializers of the other members take its address. As
// their parent it also deletes the controls, so the raw pointers need no cleanup.
class WidgetDriverTest : public ::testing::Test {
 protected:
  WidgetDriverTest() {
    auto* layout = new QVBoxLayout(&window_);
    for (const char* name : {"Button1", "Hidden"}) {
      auto* button = new QPushButton(QString::fromLatin1(name), &window_);
      button->setObjectName(QString::fromLatin1(name));
      layout->addWidget(button);
    }
    // The fixture never shows `window_`, so this button needs a hide of its own to differ from
    // Button1.
    window_.findChild<QPushButton*>("Hidden")->hide();
    combo_->setObjectName("ComboBox1");
    // Filling the empty combo box makes its first entry current, so every test starts at index 0.
    combo_->addItems({"Ion Pulse", "Flak Repeater"});
    layout->addWidget(combo_);
    list_->setObjectName("ListBox1");
    list_->addItems({"gun_l", "gun_r"});
    layout->addWidget(list_);
  }

  QWidget window_;
  QComboBox* combo_ = new QComboBox(&window_);
  QListWidget* list_ = new QListWidget(&window_);
  const WidgetDriver driver_{&window_};
};

TEST_F(WidgetDriverTest, ActsOnTheControlsByTheirNames) {
  int clicks = 0;
  QObject::connect(driver_.Button("Button1"), &QPushButton::clicked, [&] { ++clicks; });
  std::vector<int> activated;
  // Qt emits `activated` for a user's choice but not for a plain `setCurrentIndex`, so this
  // records whether the driver acts as a user.
  QObject::connect(combo_, &QComboBox::activated, [&](int index) { activated.push_back(index); });

  driver_.Click("Button1");
  driver_.Choose("ComboBox1", "Flak Repeater");
  driver_.Choose("ComboBox1", 0);
  driver_.ClickRow("ListBox1", 1);
  EXPECT_EQ(clicks, 1);
  // "Flak Repeater" is entry 1, then index 0 is chosen directly, which gives {1, 0} and leaves
  // "Ion Pulse" current.
  EXPECT_EQ(activated, (std::vector<int>{1, 0}));
  EXPECT_EQ(driver_.ChooserText("ComboBox1"), "Ion Pulse");
  EXPECT_EQ(list_->currentRow(), 1);
  EXPECT_EQ(driver_.Items("ComboBox1"), (std::vector<std::string>{"Ion Pulse", "Flak Repeater"}));
  EXPECT_EQ(driver_.Lines("ListBox1"), (std::vector<std::string>{"gun_l", "gun_r"}));
}

TEST_F(WidgetDriverTest, FailsWhereTheUserCouldNotAct) {
  int hidden_clicks = 0;
  // The lookup goes by name and ignores visibility, so a hidden button is still found here; only
  // the click on it must fail.
  QObject::connect(driver_.Button("Hidden"), &QPushButton::clicked, [&] { ++hidden_clicks; });
  // `says` is a fragment the failure message must contain. With two entries, index 2 is the first
  // one past the end.
  const struct {
    const char* step;
    std::function<void()> act;
    const char* says;
  } cases[] = {
      {"a missing control", [&] { driver_.Click("Button9"); }, "Button9"},
      {"a hidden button", [&] { driver_.Click("Hidden"); }, "Hidden is hidden"},
      {"a missing entry", [&] { driver_.Choose("ComboBox1", "Rail Spitter"); }, "Rail Spitter"},
      {"an entry past the end", [&] { driver_.Choose("ComboBox1", 2); }, "ComboBox1"},
      {"a list that is not there", [&] { driver_.Lines("ListBox9"); }, "ListBox9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    const auto failures = FailuresOf(c.act);
    // Exactly one failure means a step stops after reporting, without a follow-up error from a
    // null control. The assertion is fatal because `failures[0]` is read next.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(std::string(failures[0].message()).find(c.says), std::string::npos)
        << failures[0].message();
  }
  EXPECT_EQ(hidden_clicks, 0);
  EXPECT_EQ(combo_->currentIndex(), 0);  // no failed choice changed it
}

}  // namespace
}  // namespace zkv::testing
