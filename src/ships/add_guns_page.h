#pragma once

#include "app/page.h"

namespace zkv {

class AddGunsPage : public Page {
  Q_OBJECT

 public:
  explicit AddGunsPage(Editor& editor, QWidget* parent = nullptr);
};

}  // namespace zkv
