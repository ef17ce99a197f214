#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every target for SECONDS seconds each
# (default 60), as many at once as the machine has cores (ZKV_FUZZ_JOBS sets
# how many). Then prints per target its executions, their rate (for the
# readers of user files beside the goal of 20,000 a second), the coverage
# reached, the inputs that met an open finding and the new findings, and
# exits with 1 when there is a new finding.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# An input fails when the program raises anything but its own errors, breaks
# a property the target checks, trips a sanitizer, takes more than a second
# or allocates more than 512 MB. Each target keeps the corpus it grew in
# build-fuzz/fuzz/corpus/<target>/ and the inputs of its findings in
# build-fuzz/fuzz/findings/<target>/. Keep a finding as a regression case
# (replayed by the test suite) with
#   build-fuzz/fuzz/zkv-fuzz-seeds --hex FILE "what it found" > fuzz/regressions/<target>/<name>.hex
# once it is fixed. Until then it is an open finding: its input goes to
# fuzz/findings/<target>/<name>.hex (not replayed) with a comment line
#   # open: PATTERN
# where PATTERN ("*" for any text) matches the target's failure message. An
# input that fails so is counted, and the run goes on without stopping there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="$root/build-fuzz"
work="$build/fuzz"
cxx="${ZKV_FUZZ_CXX:-clang++}"

if ! command -v "$cxx" > /dev/null ||
   ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
     "$cxx" -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null 2> /dev/null; then
  echo "fuzz.sh: $cxx with libFuzzer is needed (Debian: clang, libclang-rt-14-dev)." >&2
  exit 2
fi

jobs="${ZKV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZKV_FUZZ=ON -DZKV_BUILD_TESTS=OFF -DZKV_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" -j "$jobs" --target zkv-fuzz

mapfile -t listing < "$work/targets.txt"
declare -A dictionary=() role=()
names=()
for line in "${listing[@]}"; do
  read -r name dict kind <<< "$line"
  dictionary[$name]="$dict"
  role[$name]="$kind"
  names+=("$name")
done
goal=20000

# The patterns of a target's open findings, one per line.
open_patterns() {
  cat "$root/fuzz/findings/$1"/*.hex 2> /dev/null | sed -n 's/^# open: //p' || true
}
if [ $# -gt 0 ]; then
  for name in "$@"; do
    [ -n "${dictionary[$name]:-}" ] || { echo "fuzz.sh: no target $name" >&2; exit 2; }
  done
  names=("$@")
fi

# A smaller quarantine keeps many targets at once within the memory of a shared machine.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0:quarantine_size_mb=64}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
parallel="${ZKV_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# The targets' scratch folders; a target that crashes leaves its own behind.
scratch_parent=/dev/shm
[ -d "$scratch_parent" ] && [ -w "$scratch_parent" ] || scratch_parent="${TMPDIR:-/tmp}"
export ZKV_FUZZ_SCRATCH="$(mktemp -d "$scratch_parent/zkv-fuzz-run.XXXXXX")"
# The targets' own scratch files (the backup comparison's copies) go there too.
export TMPDIR="$ZKV_FUZZ_SCRATCH"
trap 'rm -rf "$ZKV_FUZZ_SCRATCH"' EXIT

# Runs one target for the whole time. libFuzzer stops at a finding; the run
# then goes on from the grown corpus, up to a few findings per target.
run_target() {
  local name="$1" end=$((SECONDS + seconds)) runs=0
  local corpus="$work/corpus/$name" findings="$work/findings/$name" log="$work/logs/$name.log"
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  : > "$log"
  while [ $SECONDS -lt $end ] && [ "$(find "$findings" -type f | wc -l)" -lt 5 ]; do
    runs=$((runs + 1))
    ZKV_FUZZ_OPEN="$(open_patterns "$name")" \
    "$work/zkv-fuzz-$name" "$corpus" "$work/seeds/$name" -dict="${dictionary[$name]}" \
      -max_total_time=$((end - SECONDS)) -timeout=1 -malloc_limit_mb=512 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 -close_fd_mask=1 \
      >> "$log" 2>&1 || true
    [ $runs -lt 100 ] || break
  done
}

start=$SECONDS
running=0
for name in "${names[@]}"; do
  if [ $running -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$name" &
  running=$((running + 1))
done
wait || true

# libFuzzer's time limit counts wall-clock time, so a busy machine can stop a
# quick input. Each timeout is tried again alone once every run is over (a
# replay has no time limit of its own: its time is read from its output); one
# that then passes within half the limit is set aside as slow under load
# (build-fuzz/fuzz/slow/<target>/) instead of counting as a finding.
for name in "${names[@]}"; do
  for input in "$work/findings/$name"/timeout-*; do
    [ -f "$input" ] || continue
    took=$("$work/zkv-fuzz-$name" -rss_limit_mb=2048 "$input" 2>&1 |
           awk '/^Executed .* in [0-9]+ ms$/ { print $(NF - 1) }' || true)
    if [ -n "$took" ] && [ "$took" -lt 500 ]; then
      mkdir -p "$work/slow/$name"
      mv "$input" "$work/slow/$name/"
      echo "fuzz.sh: $name: $(basename "$input") finishes in time when run alone (machine load)"
    fi
  done
done

printf '%-16s %14s %10s %-13s %8s %8s %8s  %s\n' target executions "exec/s" "(goal)" cov ft open \
  findings
found=0
for name in "${names[@]}"; do
  log="$work/logs/$name.log"
  executions=$( (grep -o 'stat::number_of_executed_units: [0-9]*' "$log" || true) |
                awk '{s += $2} END {print s + 0}')
  rate=$((executions / (seconds > 0 ? seconds : 1)))
  against="-"
  if [ "${role[$name]}" = reader ]; then
    against="$goal: ok"
    [ "$rate" -ge "$goal" ] || against="$goal: below"
  fi
  cov=$( (grep -o 'cov: [0-9]*' "$log" || true) | tail -1 | awk '{print $2 + 0}')
  ft=$( (grep -o 'ft: [0-9]*' "$log" || true) | tail -1 | awk '{print $2 + 0}')
  open=$( (grep -o 'inputs with open findings: [0-9]*' "$log" || true) |
          awk '{s += $NF} END {print s + 0}')
  findings=$(find "$work/findings/$name" -type f | sort)
  count=$(printf '%s' "$findings" | grep -c . || true)
  printf '%-16s %14s %10s %-13s %8s %8s %8s  %s\n' "$name" "$executions" "$rate" "$against" "$cov" \
    "$ft" "$open" "$count"
  if [ "$count" -gt 0 ]; then
    found=1
    printf '%s\n' "$findings" | sed 's/^/    /'
    (grep -E '^==zkv-fuzz== [a-z_]+:|^SUMMARY|ERROR: libFuzzer|^==[0-9]+==ERROR' "$log" || true) |
      sort -u | head -5 | sed 's/^/    /'
  fi
done
echo "($((SECONDS - start)) s)"
exit $found
