#include "tools/batch_page.h"

namespace zkv {

BatchPage::BatchPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet9", parent) {}

}  // namespace zkv
