// The entry of one libFuzzer program: the target named at compile time, and
// a crash (which libFuzzer records with the input) for every input that fails.
//
// A failure that matches an open finding (one of the patterns, "*" for any
// text, in the environment's ZKV_FUZZ_OPEN, one per line) is a fault known
// and not fixed yet: it is counted and reported, and the run goes on, so that
// it does not stop the search for others.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "gamefile/game_paths.h"
#include "gamefile/iff_reader.h"

#ifndef ZKV_FUZZ_TARGET_NAME
#error "ZKV_FUZZ_TARGET_NAME names the target of this program"
#endif

namespace {

std::vector<std::string> OpenFindings() {
  std::vector<std::string> patterns;
  const char* text = std::getenv("ZKV_FUZZ_OPEN");
  std::istringstream lines(text ? text : "");
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) patterns.push_back(line);
  }
  return patterns;
}

bool IsOpenFinding(const std::string& failure) {
  static const std::vector<std::string> patterns = OpenFindings();
  for (const std::string& pattern : patterns) {
    if (zkv::WildcardMatch(pattern, failure)) return true;
  }
  return false;
}

long g_open = 0;  // inputs that failed with an open finding

void ReportOpenFindings() {
  std::fprintf(stderr, "==zkv-fuzz== inputs with open findings: %ld\n", g_open);
}

}  // namespace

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
  if (verdict.outcome != zkv::fuzz::Outcome::kFailed) return 0;
  if (IsOpenFinding(verdict.failure)) {
    // The first few in full, and the count when the run ends.
    if (++g_open == 1) std::atexit(ReportOpenFindings);
    if (g_open <= 3) {
      std::fprintf(stderr, "==zkv-fuzz== open finding: %s: %s\n", target->name,
                   verdict.failure.c_str());
    }
    return 0;
  }
  std::fprintf(stderr, "==zkv-fuzz== %s: %s\n", target->name, verdict.failure.c_str());
  std::abort();
}
