/*
 * Lets a test fail a chosen file operation, limit the disk space or hold a writer, all through
 * shared state that starts switched off. InjectedWrite goes through CountCall first and SpaceFor
 * second, so a write failed by the countdown uses up no space.
 */
#include "gamefile/fault_injection.h"

#include <algorithm>
#include <cerrno>

#include "gamefile/errors.h"

namespace zkv {

namespace {

struct Injection {
  int countdown = 0;  // 0: off; n > 0: the n-th counted call fails
  testing::Counted counted = testing::Counted::kEveryOperation;
  bool raised = false;
  int calls = 0;
  std::int64_t free_space = -1;  // negative: no limit
};
Injection g_injection;
testing::WriterPointHook g_writer_point_hook;

testing::WriterPoint PointOf(CountedCall call) {
  switch (call) {
    case CountedCall::kWrite:
      return testing::WriterPoint::kWrite;
    case CountedCall::kSync:
      return testing::WriterPoint::kSync;
    case CountedCall::kRename:
      break;
  }
  return testing::WriterPoint::kRename;
}

}  // namespace

void ReachWriterPoint(testing::WriterPoint point, const std::string& file_name) {
  if (g_writer_point_hook) g_writer_point_hook(point, file_name);
}

void CountCall(CountedCall call, const std::string& file_name) {
  // The hook runs before any counting, so it also sees renames that the count leaves out.
  ReachWriterPoint(PointOf(call), file_name);
  const bool writes_and_syncs = g_injection.counted == testing::Counted::kWritesAndSyncs;
  if (writes_and_syncs && call == CountedCall::kRename) return;
  ++g_injection.calls;
  // After FailAfter(2) the first call lowers the countdown to 1 and passes; the second reaches 0
  // and fails. Zero also means off, so later calls pass again.
  if (g_injection.countdown == 0 || --g_injection.countdown > 0) return;
  g_injection.raised = true;
  if (call == CountedCall::kWrite || writes_and_syncs) throw IoError(kIoDiskFull, file_name);
  ThrowIoFromErrno(EIO, file_name);
}

std::size_t SpaceFor(std::size_t count) {
  if (g_injection.free_space < 0) return count;
  const auto fits = static_cast<std::size_t>(
      std::min<std::int64_t>(g_injection.free_space, static_cast<std::int64_t>(count)));
  // With 10 bytes free, a request for 16 gets 10 and the next gets 0.
  g_injection.free_space -= static_cast<std::int64_t>(fits);
  return fits;
}

namespace testing {

void FailAfter(int n, Counted counted) {
  // Clears the count and the raised flag but carries the space limit over, so the two settings
  // stay independent.
  g_injection = {n, counted, false, 0, g_injection.free_space};
}
int CountedOperations() { return g_injection.calls; }
bool InjectedFailureRaised() { return g_injection.raised; }
void LimitFreeSpace(std::int64_t bytes) { g_injection.free_space = bytes; }
void SetWriterPointHook(WriterPointHook hook) { g_writer_point_hook = std::move(hook); }

}  // namespace testing

}  // namespace zkv
