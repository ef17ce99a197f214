// The "&stredit" buttons of the weapon pages: they start the external string
// editor stredit.exe of the game folder on the game's string file with the
// weapon's string number, as two separate arguments (the string file in its
// Windows form). They are shown only when stredit.exe was there at start-up.
#pragma once

#include <string>
#include <vector>

#include "gamefile/game_paths.h"

class QLineEdit;
class QPushButton;
class QWidget;

namespace zkv {

struct Editor;

std::string StringEditorFile(const GameDir& game);
std::vector<std::string> StringEditorArguments(const GameDir& game,
                                               const std::string& string_number);

// A hidden "&stredit" button that starts the string editor with the number
// typed into number_edit.
QPushButton* MakeStringEditorButton(Editor& editor, const char* object_name, QLineEdit* number_edit,
                                    QWidget* parent);

// Start-up: shows the button when stredit.exe exists in the game folder.
void ShowStringEditorButton(QPushButton* button, const GameDir& game);

}  // namespace zkv
