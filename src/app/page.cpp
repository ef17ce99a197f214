#include "app/page.h"

#include <QLabel>
#include <QVariant>

namespace zkv {

Page::Page(Editor& editor, const char* object_name, QWidget* parent)
    : QWidget(parent), editor_(editor) {
  setObjectName(QString::fromLatin1(object_name));
}

void Page::Guard(const std::function<void()>& handler) const { Guarded(dialogs(), handler); }

void SetAccessibleFromCaption(QWidget* control, const QString& caption) {
  QString name = caption;
  name.remove(QLatin1Char('&'));
  name = name.trimmed();
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  control->setAccessibleName(name.trimmed());
}

QLabel* MakeLabel(const QString& caption, QWidget* parent, QWidget* buddy) {
  auto* label = new QLabel(caption, parent);
  if (buddy) {
    label->setBuddy(buddy);
    SetAccessibleFromCaption(buddy, caption);
  }
  return label;
}

void AddUnseenLabel(QWidget* control, const QString& name) {
  QLabel* label = MakeLabel(name, control->parentWidget(), control);
  label->setVisible(false);
}

void SetHelpContext(QWidget* widget, int context) { widget->setProperty("helpContext", context); }

int HelpContextOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant context = w->property("helpContext");
    if (context.isValid() && context.toInt() > 0) return context.toInt();
  }
  return 10000;
}

}  // namespace zkv
