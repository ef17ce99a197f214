#!/usr/bin/env bash
# Builds the benchmarks in release mode and prints every figure of the
# performance table against its reference measured in the same run (medians
# of repetitions interleaved at random), each with its goal, its spread and
# the machine's load, then one verdict line per goal:
#   scripts/bench.sh [repetitions]        (default 5)
# The start-up and viewer benchmarks need an X server: the script runs them
# in Xvfb with Mesa's software renderer, as the tests do. Each benchmark's own
# output goes to build-release/bench-logs/. The whole run takes a few minutes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs="${ZKV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
repetitions="${1:-5}"
dir="$root/build-release"
logs="$dir/bench-logs"
started=$SECONDS

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZKV_BUILD_TESTS=OFF > /dev/null
cmake --build "$dir" -j "$jobs" --target zkv bench_startup bench_startup_child bench_blank_window \
  bench_viewer bench_viewer_reference bench_ini bench_backup bench_zkv bench_zkv_unlocked \
  bench_read_files bench_peak_of bench_window_batch
mkdir -p "$logs"
echo "Machine: $(nproc) processors; $(cut -d' ' -f1-3 /proc/loadavg) load (1, 5, 15 minutes)"

interleaved=(--benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true
  --benchmark_report_aggregates_only=true)
in_x() {
  xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 "$@"
}
# The games of the command-line benchmark lie in memory where the machine has
# room there, so that its growth figures measure the program, not the disk's
# syncs (the backup benchmark measures those).
memory_tmp="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then memory_tmp=/dev/shm; fi

# Runs one benchmark program, keeps its output, and collects its figures.
figures=()
run() {
  local name="$1"
  shift
  local at=$SECONDS
  echo "=== $name"
  "$@" > "$logs/$name.txt" 2>&1 || { echo "$name failed; see $logs/$name.txt" >&2; exit 1; }
  grep -E '^(BM_|Benchmark|---)' "$logs/$name.txt" || true
  while IFS= read -r line; do figures+=("$line"); done < <(grep '^figure\[' "$logs/$name.txt" || true)
  echo "    ($((SECONDS - at)) s)"
}

run startup in_x "$dir/bench/bench_startup" "${interleaved[@]}"
run viewer in_x "$dir/bench/bench_viewer" "${interleaved[@]}" --benchmark_min_time=0.5
run catalogue "$dir/bench/bench_ini" "${interleaved[@]}"
run zkv env TMPDIR="$memory_tmp" "$dir/bench/bench_zkv" "${interleaved[@]}"
run window-batch env TMPDIR="$memory_tmp" "$dir/bench/bench_window_batch" "${interleaved[@]}"
run backup "$dir/bench/bench_backup"

echo
echo "=== Figures (medians of $repetitions interleaved repetitions; logs in $logs)"
for line in "${figures[@]}"; do echo "  ${line#figure\[*\]: }"; done

# One verdict per goal: met when every figure with a goal is.
echo
echo "=== Verdicts"
declare -A what=(
  [linear]="zkv batch, zkv list hardpoints and the window's batch grow linearly with the ships"
  [one-open]="one open per file per operation"
  [one-lookup]="path lookups resolved once per folder per operation"
  [show]="zkv show within 3x a minimal C program reading its files"
  [diff]="zkv diff within 2x reading its inputs"
  [startup]="start-up within 1.3x a blank Qt Widgets window, linear in the ships"
  [viewer]="a viewer frame within 1.2x a minimal GL program drawing the same mesh"
  [backup]="backup and restore at least 0.95x cp + sync"
  [lock]="the game folder's lock adds at most 5 % to a zkv set"
)
for goal in linear one-open one-lookup show diff startup viewer backup lock; do
  lines=()
  for line in "${figures[@]}"; do
    case "$line" in "figure[$goal]:"*) lines+=("$line") ;; esac
  done
  if [ ${#lines[@]} -eq 0 ]; then
    verdict="not measured"
  elif printf '%s\n' "${lines[@]}" | grep -q 'NOT met'; then
    verdict="NOT met: $(printf '%s\n' "${lines[@]}" | grep 'NOT met' | sed 's/^figure\[[^]]*\]: //; s/ (goal.*//' | paste -sd ';' -)"
  else
    verdict="met"
  fi
  echo "  ${what[$goal]}: $verdict"
done
memory="$(printf '%s\n' "${figures[@]}" | grep '^figure\[memory\]' | sed 's/^figure\[[^]]*\]: //' || true)"
[ -z "$memory" ] || echo "  (shown: $memory)"
echo
echo "bench.sh took $((SECONDS - started)) s"
