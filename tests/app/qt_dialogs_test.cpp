// The real dialogs, answered the way a user answers them: the preview of
// changes by OK, Cancel and Esc; the save dialog with a choice by the name it
// proposes and the entry picked in it.
#include "app/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/change_preview_dialog.h"
#include "qt/qt_text.h"
#include "support/temp_dir.h"

namespace zkv {
namespace {

// Runs `answer` on the modal window once it is shown.
void WhenModal(const std::function<void(QWidget*)>& answer) {
  // The zero timer fires only when an event loop runs, so this must be called before the dialog is
  // opened: the dialog's own loop then runs the answer while the opening call is still waiting.
  // The lambda copies `answer`, but whatever that captured by reference has to live until the
  // dialog returns.
  QTimer::singleShot(0, [answer] {
    QWidget* modal = QApplication::activeModalWidget();
    // A failed ASSERT returns from this lambda only, so the answer is skipped and the test itself
    // goes on.
    ASSERT_NE(modal, nullptr);
    answer(modal);
  });
}

ChangePreview KestrelAndTarn() {
  ChangePreview preview;
  preview.title = "Batch";
  preview.text = "Hitpoints at 50 % of its value.";
  preview.columns = {"Record", "Hitpoints"};
  preview.rows = {{"Kestrel", "380 \u2192 190"}, {"Tarn Gunboat", "1400 \u2192 700"}};
  preview.notes = {"Marrow Lancer was skipped."};
  return preview;
}

TEST(QtDialogsTest, ThePreviewShowsEveryChangeAndOnlyOkAcceptsIt) {
  struct Answer {
    const char* how;
    std::function<void(QWidget*)> act;
    bool accepted;
  };
  // The buttons are found by object name, so the names PreviewButtons, PreviewTable and
  // PreviewNotes in the dialog have to stay in step with this test.
  const auto button = [](QWidget* modal, QDialogButtonBox::StandardButton which) {
    return modal->findChild<QDialogButtonBox*>(QStringLiteral("PreviewButtons"))->button(which);
  };
  const Answer answers[] = {
      {"OK",
       [&](QWidget* modal) {
         QTest::mouseClick(button(modal, QDialogButtonBox::Ok), Qt::LeftButton);
       },
       true},
      {"Cancel",
       [&](QWidget* modal) {
         QTest::mouseClick(button(modal, QDialogButtonBox::Cancel), Qt::LeftButton);
       },
       false},
      {"Esc", [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }, false},
  };
  QtDialogs dialogs;
  for (const Answer& answer : answers) {
    SCOPED_TRACE(answer.how);
    QStringList cells, notes;
    // The contents are read before the answer is given, as the answer closes the dialog. They go
    // into locals that are compared after ConfirmChanges returns.
    WhenModal([&](QWidget* modal) {
      EXPECT_EQ(modal->objectName(), "ChangePreview");
      EXPECT_EQ(modal->windowTitle(), "Batch");
      const auto* table = modal->findChild<QTableWidget*>(QStringLiteral("PreviewTable"));
      for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column)
          cells << table->item(row, column)->text();
      }
      notes << modal->findChild<QLabel*>(QStringLiteral("PreviewNotes"))->text();
      answer.act(modal);
    });
    EXPECT_EQ(dialogs.ConfirmChanges(KestrelAndTarn()), answer.accepted);
    // Read row by row, so two rows of two columns give four texts: name, change, name, change.
    EXPECT_EQ(cells, (QStringList{"Kestrel", "380 \u2192 190", "Tarn Gunboat", "1400 \u2192 700"}));
    EXPECT_EQ(notes, QStringList{"Marrow Lancer was skipped."});
  }
}

TEST(QtDialogsTest, TheSaveDialogProposesTheNameAndGivesTheChosenEntry) {
  testing::TempDir folder;
  FileDialogOptions options;
  options.title = "Save image";
  options.folder = folder.str();
  options.file_name = "Kestrel.png";
  options.filters = {{"PNG image (*.png)", "*.png"}};
  options.default_suffix = "png";
  options.choice_label = "Size:";
  options.choices = {"Window (240 \u00d7 200)", "1024 \u00d7 768", "1920 \u00d7 1080"};
  QStringList offered;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    auto* sizes = dialog->findChild<QComboBox*>(QStringLiteral("FileDialogChoice"));
    ASSERT_NE(sizes, nullptr);
    for (int i = 0; i < sizes->count(); ++i) offered << sizes->itemText(i);
    // The options name no preselected choice, so the first entry is the current one. Index 2 is
    // then picked, 1920 × 1080, and has to come back as choice 2.
    EXPECT_EQ(sizes->currentIndex(), 0);
    sizes->setCurrentIndex(2);
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const std::optional<SaveTarget> chosen = QtDialogs().SaveFileWithChoice(options);
  ASSERT_TRUE(chosen.has_value());
  // The folder and the name are joined without a separator, so folder.str() has to end with one.
  EXPECT_EQ(chosen->path, folder.str() + "Kestrel.png");
  EXPECT_EQ(chosen->choice, 2);
  EXPECT_EQ(offered, QsList(options.choices));
}

}  // namespace
}  // namespace zkv
