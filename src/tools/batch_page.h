#pragma once

#include "app/page.h"

namespace zkv {

class BatchPage : public Page {
  Q_OBJECT

 public:
  explicit BatchPage(Editor& editor, QWidget* parent = nullptr);
};

}  // namespace zkv
