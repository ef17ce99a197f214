#include "ships/switcher_page.h"

namespace zkv {

SwitcherPage::SwitcherPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet6", parent) {
  SetHelpContext(this, 50000);
}

}  // namespace zkv
