#pragma once

#include "app/page.h"

namespace zkv {

class SwitcherPage : public Page {
  Q_OBJECT

 public:
  explicit SwitcherPage(Editor& editor, QWidget* parent = nullptr);
};

}  // namespace zkv
