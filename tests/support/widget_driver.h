// Drives a window's controls as the user does, finding them by their object
// names below one root: the main window, a dialog, or the pages' holder of
// a page test. A control that is not there fails the test. Fixtures derive
// from it with their root; a test makes one for a dialog it is handed.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace zkv::testing {

class WidgetDriver {
 public:
  // The controls below `root`.
  explicit WidgetDriver(QWidget* root) : root_([root] { return root; }) {}
  // The controls below what `root` gives when a step runs (a window the
  // fixture makes later, or makes again).
  explicit WidgetDriver(std::function<QWidget*()> root) : root_(std::move(root)) {}

  template <typename T>
  T* Find(const std::string& name) const {
    QWidget* root = root_();
    T* widget = root ? root->findChild<T*>(QString::fromStdString(name)) : nullptr;
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QLineEdit* Edit(const std::string& name) const { return Find<QLineEdit>(name); }
  QComboBox* Combo(const std::string& name) const { return Find<QComboBox>(name); }
  QListWidget* List(const std::string& name) const { return Find<QListWidget>(name); }
  QCheckBox* CheckBox(const std::string& name) const { return Find<QCheckBox>(name); }
  QPushButton* Button(const std::string& name) const { return Find<QPushButton>(name); }

  // A left click in the middle of the button (a push or tool button); a
  // hidden one cannot be clicked and fails the test.
  void Click(const std::string& button) const;
  // The edit's text replaced, as a paste does (no key filter runs).
  void SetText(const std::string& edit, const std::string& text) const;
  std::string Text(const std::string& edit) const;
  // Picks the entry of the combo box as the user does: it becomes current
  // and the box reports it activated. A missing entry fails the test.
  void Choose(const std::string& combo, const std::string& entry) const;
  void Choose(const std::string& combo, int index) const;
  // The current text of a chooser, a combo box or an edit.
  std::string ChooserText(const std::string& chooser) const;
  // The entries of a combo box and the lines of a list, in order.
  std::vector<std::string> Items(const std::string& combo) const;
  std::vector<std::string> Lines(const std::string& list) const;
  // The row becomes the list's current one, as a click on it makes it.
  void ClickRow(const std::string& list, int row) const;
  // The control gets the focus and the key is pressed on it; for the
  // window's shortcuts, Activate the window first.
  void PressKey(const std::string& control, Qt::Key key,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
  // The control gets the focus and the text is typed into it key by key
  // (an edit's key filter sees every key).
  void Type(const std::string& control, const std::string& keys) const;
  // Shows the root's window and makes it the active one, as when the user
  // works in it (focus and shortcuts need that).
  void Activate() const;

 private:
  std::function<QWidget*()> root_;
};

}  // namespace zkv::testing
