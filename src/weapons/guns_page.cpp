#include "weapons/guns_page.h"

namespace zkv {

GunsPage::GunsPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet2", parent) {
  SetHelpContext(this, 30000);
}

}  // namespace zkv
