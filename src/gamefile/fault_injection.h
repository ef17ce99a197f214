// Fault injection for tests of interrupted writes. The file layer counts its
// physical writes, the syncs that make a replacement's new file durable and
// the renames that put it in place; a test makes one of them fail, or gives
// the disk a limited free space. A test may also hold a writer at one of
// these points (or where it has just taken the folder's lock) while another
// writer runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zkv {

namespace testing {

// What an injected failure counts.
enum class Counted {
  kEveryOperation,  // writes, syncs and renames; a write fails with "Disk full",
                    // a sync or a rename with the system's input/output error
  kWritesAndSyncs,  // writes and syncs only, every failure "Disk full"
};

// Makes the n-th counted call from now on (1 = the next one) fail; 0 switches
// the injection off. The count starts again at every call.
void FailAfter(int n, Counted counted = Counted::kEveryOperation);
// How many calls were counted since the injection was last set, and whether
// its failure was raised.
int CountedOperations();
bool InjectedFailureRaised();
// A disk with `bytes` of free space: a write beyond it stores what still fits
// and then fails with "Disk full", as on a full file system. Negative: no limit.
void LimitFreeSpace(std::int64_t bytes);

}  // namespace testing

// --- the counting points of the file layer ----------------------------------

enum class CountedCall { kWrite, kSync, kRename };

namespace testing {

// Where a writer can be held: the folder's lock just taken (before anything
// is read), and every write, sync and rename of the file layer.
enum class WriterPoint { kLocked, kWrite, kSync, kRename };
// Called at every such point with the file concerned (the lock file for
// kLocked); nothing: no hook.
using WriterPointHook = std::function<void(WriterPoint point, const std::string& file_name)>;
void SetWriterPointHook(WriterPointHook hook);

}  // namespace testing

void ReachWriterPoint(testing::WriterPoint point, const std::string& file_name);

// Counts one call and raises the injected failure when it is this one.
void CountCall(CountedCall call, const std::string& file_name);
// How many of `count` new bytes the (limited) disk still takes.
std::size_t SpaceFor(std::size_t count);

// One write as the injected faults let it happen: counted, and cut to what
// the (limited) disk still takes, after which it fails as on a full disk.
// `transfer` writes the first `fits` bytes.
template <typename Transfer>
void InjectedWrite(const std::string& file_name, std::size_t count, Transfer transfer);

}  // namespace zkv

#include "gamefile/errors.h"

namespace zkv {

template <typename Transfer>
void InjectedWrite(const std::string& file_name, std::size_t count, Transfer transfer) {
  CountCall(CountedCall::kWrite, file_name);
  const std::size_t fits = SpaceFor(count);
  transfer(fits);
  if (fits < count) throw IoError(kIoDiskFull, file_name);
}

}  // namespace zkv
