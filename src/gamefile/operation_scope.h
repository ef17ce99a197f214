// One user's action as the file layer sees it: a command of zkv, a handler of
// the window, the start-up. While a scope lives, every file read through the
// positioned primitives is opened once (file_access.h) and every folder
// looked into for a name in other letter case is listed once (game_paths.h),
// however often the operation reads it. Scopes nest (an inner one joins the
// outermost); everything is dropped when the outermost ends, so the next
// action sees the disk afresh.
#pragma once

#include <cstdint>

#include "gamefile/game_paths.h"

namespace zkv {

class OperationScope {
 public:
  OperationScope();
  ~OperationScope();
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

  // A number of the outermost scope alive on this thread, different for
  // every operation; 0 outside any.
  static std::uint64_t Current();

 private:
  FolderIndexScope folders_;
};

}  // namespace zkv
