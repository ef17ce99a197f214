#include "ships/ships_page.h"

namespace zkv {

ShipsPage::ShipsPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet1", parent) {
  SetHelpContext(this, 20000);
}

}  // namespace zkv
