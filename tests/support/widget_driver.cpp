/*
 * Works widgets by name for a test and reads back what they show. Each control is looked up anew
 * at every call, and when the lookup gives null the method does nothing or returns an empty
 * result. Clicks on buttons and keys go out as QTest input events, while texts, combo entries and
 * list rows are set on the widget directly.
 */
#include "support/widget_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace zkv::testing {

void WidgetDriver::Click(const std::string& button) const {
  QAbstractButton* target = Find<QAbstractButton>(button);
  if (!target) return;
  // isHidden looks at the button's own state, so one whose window is not shown yet still passes.
  // The assertion leaves only this method; the calling test goes on.
  ASSERT_FALSE(target->isHidden()) << button << " is hidden";
  QTest::mouseClick(target, Qt::LeftButton);
}

void WidgetDriver::SetText(const std::string& edit, const std::string& text) const {
  // setText emits textChanged but not textEdited, which Qt keeps for typing; use Type to get both.
  if (QLineEdit* target = Edit(edit)) target->setText(QString::fromStdString(text));
}

std::string WidgetDriver::Text(const std::string& edit) const {
  QLineEdit* target = Edit(edit);
  return target ? target->text().toStdString() : std::string();
}

void WidgetDriver::Choose(const std::string& combo, const std::string& entry) const {
  QComboBox* target = Combo(combo);
  if (!target) return;
  const int index = target->findText(QString::fromStdString(entry));
  ASSERT_GE(index, 0) << entry << " in " << combo;
  target->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, so it is sent by hand, even when the entry was
  // already the current one.
  emit target->activated(index);
}

void WidgetDriver::Choose(const std::string& combo, int index) const {
  QComboBox* target = Combo(combo);
  if (!target) return;
  ASSERT_GE(index, 0) << combo;
  // With three entries the indexes 0 to 2 pass; an empty combo box refuses every index.
  ASSERT_LT(index, target->count()) << combo;
  target->setCurrentIndex(index);
  emit target->activated(index);
}

std::string WidgetDriver::ChooserText(const std::string& chooser) const {
  QWidget* widget = Find<QWidget>(chooser);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
  ADD_FAILURE() << chooser << " is neither a combo box nor an edit";
  return {};
}

std::vector<std::string> WidgetDriver::Items(const std::string& combo) const {
  std::vector<std::string> items;
  if (QComboBox* target = Combo(combo)) {
    for (int i = 0; i < target->count(); ++i) items.push_back(target->itemText(i).toStdString());
  }
  return items;
}

std::vector<std::string> WidgetDriver::Lines(const std::string& list) const {
  std::vector<std::string> lines;
  if (QListWidget* target = List(list)) {
    for (int i = 0; i < target->count(); ++i)
      lines.push_back(target->item(i)->text().toStdString());
  }
  return lines;
}

void WidgetDriver::ClickRow(const std::string& list, int row) const {
  // No mouse event is sent, so itemClicked does not come, and choosing the row that is already
  // current changes nothing.
  if (QListWidget* target = List(list)) target->setCurrentRow(row);
}

void WidgetDriver::PressKey(const std::string& control, Qt::Key key,
                            Qt::KeyboardModifiers modifiers) const {
  QWidget* target = Find<QWidget>(control);
  if (!target) return;
  // Focus takes hold only in the active window, so a test that depends on it needs Activate first.
  target->setFocus();
  QTest::keyClick(target, key, modifiers);
}

void WidgetDriver::Type(const std::string& control, const std::string& keys) const {
  QWidget* target = Find<QWidget>(control);
  if (!target) return;
  target->setFocus();
  QTest::keyClicks(target, QString::fromStdString(keys));
}

void WidgetDriver::Activate() const {
  QWidget* root = root_();
  // In PageTest the root is null until a page has been added.
  ASSERT_NE(root, nullptr);
  QWidget* window = root->window();
  window->show();
  QApplication::setActiveWindow(window);
}

}  // namespace zkv::testing
