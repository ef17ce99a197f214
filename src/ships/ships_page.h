#pragma once

#include "app/page.h"

namespace zkv {

class ShipsPage : public Page {
  Q_OBJECT

 public:
  explicit ShipsPage(Editor& editor, QWidget* parent = nullptr);
};

}  // namespace zkv
