#pragma once

#include "app/page.h"

namespace zkv {

class GunsPage : public Page {
  Q_OBJECT

 public:
  explicit GunsPage(Editor& editor, QWidget* parent = nullptr);
};

}  // namespace zkv
