/*
 * Connects a name number field to stredit.exe in the game folder. The button starts hidden, and
 * ShowStringEditorButton() reveals it once that program exists. A click starts the program with
 * the game's string file and the number then in the field.
 */
#include "weapons/string_editor.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "app/editor.h"
#include "gamefile/file_access.h"
#include "platform/wine_registry.h"
#include "qt/qt_text.h"

namespace zkv {

std::string StringEditorFile(const GameDir& game) { return game.Path("stredit.exe"); }

std::vector<std::string> StringEditorArguments(const GameDir& game,
                                               const std::string& string_number) {
  const std::string strings = game.Path("language\\spacefli.eng");
#ifdef _WIN32
  return {strings, string_number};
#else
  // A Windows program takes a leading "/" for a switch: it gets the path as
  // the Wine prefix it runs in maps it onto a drive.
  std::string prefix = WinePrefixOf(game.str());
  // A game folder outside any Wine prefix yields an empty result, and the general prefix folder is
  // used instead.
  if (prefix.empty()) prefix = WinePrefixFolder();
  return {WindowsPathInPrefix(prefix, strings), string_number};
#endif
}

QPushButton* MakeStringEditorButton(Editor& editor, const char* object_name, QLineEdit* number_edit,
                                    QWidget* parent) {
  auto* button = new QPushButton(QStringLiteral("&stredit"), parent);
  button->setObjectName(QString::fromLatin1(object_name));
  button->setAccessibleName(QStringLiteral("Edit the name string"));
  button->setVisible(false);
  // QPointer turns null when the field is destroyed, so a late click does nothing. The editor is
  // captured by reference and must outlive the button.
  QPointer<QLineEdit> edit(number_edit);
  QObject::connect(button, &QPushButton::clicked, button, [&editor, edit] {
    Guarded(editor.dialogs(), [&editor, edit] {
      if (!edit) return;
      const GameDir& game = editor.game();
      StartProgram(editor.session->launcher, editor.dialogs(), StringEditorFile(game),
                   StringEditorArguments(game, Ss(edit->text())), game.str());
    });
  });
  return button;
}

void ShowStringEditorButton(QPushButton* button, const GameDir& game) {
  // The file is looked up on each call, so another game folder needs another call.
  button->setVisible(FileExists(StringEditorFile(game)));
}

}  // namespace zkv
