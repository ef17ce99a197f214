#include "ships/add_guns_page.h"

namespace zkv {

AddGunsPage::AddGunsPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet5", parent) {}

}  // namespace zkv
