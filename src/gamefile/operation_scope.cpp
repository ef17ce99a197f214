/*
 * Numbers the outermost scope on each thread and pairs BeginFileImages with EndFileImages for
 * every scope, nested ones included.
 */
#include "gamefile/operation_scope.h"

#include "gamefile/file_access.h"

namespace zkv {

namespace {

thread_local int t_depth = 0;
thread_local std::uint64_t t_current = 0;
std::uint64_t g_last = 0;

}  // namespace

OperationScope::OperationScope() {
  // Incrementing first makes 1 the first number, which leaves 0 for "no scope".
  if (t_depth++ == 0) t_current = ++g_last;
  BeginFileImages();
}

OperationScope::~OperationScope() {
  EndFileImages();
  if (--t_depth == 0) t_current = 0;
}

std::uint64_t OperationScope::Current() { return t_current; }

}  // namespace zkv
