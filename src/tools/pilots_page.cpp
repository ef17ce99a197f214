#include "tools/pilots_page.h"

namespace zkv {

PilotsPage::PilotsPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet8", parent) {}

}  // namespace zkv
