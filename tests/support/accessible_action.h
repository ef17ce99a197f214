// Runs an action the way a screen reader or another assistive tool does:
// through the control's accessible interface, without a mouse click.
#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QWidget>

namespace zkv::testing {

// The accessible Toggle action of a check box or a toggle button.
inline void AccessibleToggle(QWidget* control) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  ASSERT_NE(accessible, nullptr);
  QAccessibleActionInterface* actions = accessible->actionInterface();
  ASSERT_NE(actions, nullptr);
  const QString toggle = QAccessibleActionInterface::toggleAction();
  ASSERT_TRUE(actions->actionNames().contains(toggle)) << control->objectName().toStdString();
  actions->doAction(toggle);
}

}  // namespace zkv::testing
