#pragma once

#include "session/launcher.h"

namespace zkv {

// Starts detached processes and opens addresses through the desktop.
class QtLauncher : public Launcher {
 public:
  bool Start(const StartCommand& command) override;
  void OpenUrl(const std::string& url) override;
};

}  // namespace zkv
