// The entry of one libFuzzer program: the target named at compile time, and
// a crash (which libFuzzer records with the input) for every input that fails.
#include <cstdio>
#include <cstdlib>

#include "fuzz/harness.h"
#include "gamefile/iff_reader.h"

#ifndef ZKV_FUZZ_TARGET_NAME
#error "ZKV_FUZZ_TARGET_NAME names the target of this program"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zkv::fuzz::Target* const target = [] {
    zkv::IffInit();
    const zkv::fuzz::Target* found = zkv::fuzz::FindTarget(ZKV_FUZZ_TARGET_NAME);
    if (!found) {
      std::fprintf(stderr, "no fuzz target %s in this program\n", ZKV_FUZZ_TARGET_NAME);
      std::abort();
    }
    return found;
  }();
  const zkv::fuzz::Verdict verdict = zkv::fuzz::RunOne(*target, {data, size});
  if (verdict.outcome == zkv::fuzz::Outcome::kFailed) {
    std::fprintf(stderr, "==zkv-fuzz== %s: %s\n", target->name, verdict.failure.c_str());
    std::abort();
  }
  return 0;
}
