#pragma once

#include "app/page.h"

namespace zkv {

class MeshPage : public Page {
  Q_OBJECT

 public:
  explicit MeshPage(Editor& editor, QWidget* parent = nullptr);
};

}  // namespace zkv
