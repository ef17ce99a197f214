// A launcher for tests: records what would have been started or opened.
#pragma once

#include <string>
#include <vector>

#include "session/launcher.h"

namespace zkv::testing {

class RecordingLauncher : public Launcher {
 public:
  bool Start(const StartCommand& command) override {
    started.push_back(command);
    return start_result;
  }
  void OpenUrl(const std::string& url) override { urls.push_back(url); }

  std::vector<StartCommand> started;
  std::vector<std::string> urls;
  bool start_result = true;
};

}  // namespace zkv::testing
