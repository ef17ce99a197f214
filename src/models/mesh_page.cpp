#include "models/mesh_page.h"

namespace zkv {

MeshPage::MeshPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet7", parent) {}

}  // namespace zkv
