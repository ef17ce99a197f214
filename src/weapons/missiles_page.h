#pragma once

#include "app/page.h"

namespace zkv {

class MissilesPage : public Page {
  Q_OBJECT

 public:
  explicit MissilesPage(Editor& editor, QWidget* parent = nullptr);
};

}  // namespace zkv
