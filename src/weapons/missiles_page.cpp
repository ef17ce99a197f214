#include "weapons/missiles_page.h"

namespace zkv {

MissilesPage::MissilesPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet3", parent) {
  SetHelpContext(this, 40000);
}

}  // namespace zkv
