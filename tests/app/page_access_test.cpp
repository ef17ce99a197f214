// What a screen reader says of every page: each input, group and separator
// has a name, a chooser is labelled by its label (on Linux a combo box's
// name is its current text, so its label must be its buddy), and no two
// buttons of a page sound alike.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <map>

#include "app/main_window.h"
#include "app/page.h"
#include "install/setup_window.h"
#include "ships/booster_dialog.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/demo_game.h"

namespace zkv {
namespace {

std::string Describe(const QWidget* widget) {
  return std::string(widget->metaObject()->className()) + " \"" +
         widget->objectName().toStdString() + "\"";
}

QString SpokenName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// A label whose buddy the widget is: the relation a screen reader follows.
bool HasLabel(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  if (!face) return false;
  for (const auto& [other, relation] : face->relations(QAccessible::Label)) {
    if (qobject_cast<QLabel*>(other->object())) return true;
  }
  return false;
}

bool IsSeparator(const QWidget* widget) {
  const auto* frame = qobject_cast<const QFrame*>(widget);
  return frame && frame->metaObject() == &QFrame::staticMetaObject &&
         (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

bool IsInput(const QWidget* widget) {
  // A combo box's own edit and list belong to it.
  for (const QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
    if (qobject_cast<const QComboBox*>(above)) return false;
  }
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
         qobject_cast<const QAbstractItemView*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QAbstractButton*>(widget);
}

// Every nameless input, group and separator of the page, and every button
// name that two buttons share.
std::vector<std::string> Faults(QWidget* page) {
  std::vector<std::string> faults;
  std::map<QString, int> button_names;
  for (QWidget* widget : page->findChildren<QWidget*>()) {
    if (qobject_cast<QComboBox*>(widget) && IsInput(widget)) {
      if (!HasLabel(widget)) faults.push_back(Describe(widget) + " has no label as buddy");
      if (widget->accessibleName().trimmed().isEmpty()) {
        faults.push_back(Describe(widget) + " has no accessible name");
      }
    } else if (IsInput(widget) || qobject_cast<QGroupBox*>(widget) || IsSeparator(widget)) {
      if (SpokenName(widget).isEmpty()) faults.push_back(Describe(widget) + " has no name");
    }
    if (qobject_cast<QPushButton*>(widget)) ++button_names[SpokenName(widget).remove('&')];
  }
  for (const auto& [name, count] : button_names) {
    if (count > 1) faults.push_back(std::to_string(count) + " buttons named " + name.toStdString());
  }
  return faults;
}

TEST(PageAccessTest, TheWalkFindsNamelessInputsAndButtonsThatSoundAlike) {
  QWidget page;
  auto* edit = new QLineEdit(QStringLiteral("12"), &page);
  auto* chooser = new QComboBox(&page);
  chooser->addItem(QStringLiteral("Kestrel"));
  new QPushButton(QStringLiteral("Save"), &page);
  new QPushButton(QStringLiteral("&Save"), &page);
  EXPECT_EQ(Faults(&page).size(), 4u);  // the edit, the chooser twice, the two buttons
  MakeLabel(QStringLiteral("&Ammo:"), &page, edit);
  MakeLabel(QStringLiteral("Ship:"), &page, chooser);
  EXPECT_EQ(Faults(&page).size(), 1u);
}

TEST(PageAccessTest, EveryPageNamesEachInputGroupAndButton) {
  testing::TempDir dir;
  testkit::DemoOptions options;
  options.ask_backup = false;
  testkit::writeDemoGame(dir.path(), options);
  testing::ScriptedDialogs dialogs;
  testing::RecordingLauncher launcher;
  dialogs.AllowUnscriptedMessages(true);  // start-up messages of the demo game
  TForm1 form(GameDir(dir.str()), CommandLine{}, dialogs, launcher);
  form.FormCreate();
  ASSERT_EQ(form.pages().size(), 9u);
  for (Page* page : form.pages()) {
    for (const std::string& fault : Faults(page)) {
      ADD_FAILURE() << page->objectName().toStdString() << ": " << fault;
    }
  }
}

TEST(PageAccessTest, TheBoosterDialogAndTheInstallerNameTheirInputs) {
  testing::ScriptedDialogs dialogs;
  std::array<std::int32_t, kBoosterValueCount> values{};
  TForm3 booster(values, dialogs);
  for (const std::string& fault : Faults(&booster)) ADD_FAILURE() << "TForm3: " << fault;
  testing::RecordingLauncher launcher;
  TShellShortCut shortcuts;
  TFormSetup setup({"/setup/", "/games/Vorune/", "", "/home/pat/zkvedit/", ""}, dialogs, launcher,
                   shortcuts);
  for (const std::string& fault : Faults(&setup)) ADD_FAILURE() << "TFormSetup: " << fault;
}

}  // namespace
}  // namespace zkv
