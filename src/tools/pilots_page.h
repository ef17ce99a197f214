#pragma once

#include "app/page.h"

namespace zkv {

class PilotsPage : public Page {
  Q_OBJECT

 public:
  explicit PilotsPage(Editor& editor, QWidget* parent = nullptr);
};

}  // namespace zkv
