// The base of every page of the main window's page control.
#pragma once

#include <QWidget>
#include <functional>

#include "app/editor.h"
#include "ships/ship_lists.h"

class QLabel;

namespace zkv {

class Page : public QWidget {
  Q_OBJECT

 public:
  Page(Editor& editor, const char* object_name, QWidget* parent = nullptr);

  // The catalogue's lists were (re)filled.
  virtual void FillLists(const ShipLists& lists) {}
  // The user switched to this page.
  virtual void PageChanged() {}
  // Start-up: select the first item of the page's chooser, then load it.
  virtual void StartUpSelect() {}
  virtual void StartUpLoad() {}

 protected:
  // Runs an event handler through the error guard.
  void Guard(const std::function<void()>& handler) const;
  Dialogs& dialogs() const { return editor_.dialogs(); }

  Editor& editor_;
};

// A label for a control: the label is the control's buddy and gives it its
// accessible name (the caption without "&" and ":").
QLabel* MakeLabel(const QString& caption, QWidget* parent, QWidget* buddy = nullptr);
void SetAccessibleFromCaption(QWidget* control, const QString& caption);
// A control the layout gives no visible label (a weapon chooser under its
// list): a label that is never drawn is its buddy, so that a screen reader,
// which takes a combo box's name from its label on Linux, still says it.
void AddUnseenLabel(QWidget* control, const QString& name);

// The help context of a widget, used by F1 (it walks up the parents).
void SetHelpContext(QWidget* widget, int context);
int HelpContextOf(const QWidget* widget);

}  // namespace zkv
