// Counts the whole-file replacements of one file while it lives.
#pragma once

#include <string>

#include "gamefile/atomic_file.h"
#include "gamefile/file_access.h"

namespace zkv::testing {

// Registers itself as the replacement observer when built and puts the earlier one back when
// destroyed, so nested counters must end in reverse order. The earlier observer is not called in
// the meantime.
class ReplacementCount : public ReplacementObserver {
 public:
  explicit ReplacementCount(std::string target) : target_(std::move(target)) {
    previous_ = SetReplacementObserver(this);
  }
  ~ReplacementCount() override { SetReplacementObserver(previous_); }
  ReplacementCount(const ReplacementCount&) = delete;
  ReplacementCount& operator=(const ReplacementCount&) = delete;

  void BeforeReplace(const std::string& target, const std::string&) override {
    // Compares the strings exactly, so another spelling of the same path is not counted.
    if (target == target_) ++count;
  }
  void AfterReplace(const std::string&) override {}

  int count = 0;

 private:
  std::string target_;
  ReplacementObserver* previous_ = nullptr;
};

}  // namespace zkv::testing
