#!/usr/bin/env bash
# Builds the benchmarks in release mode and prints every figure of the
# performance table as a ratio against its reference measured in the same run
# (medians of repetitions interleaved at random), each with its goal:
#   scripts/bench.sh [repetitions]        (default 5)
# The start-up and viewer benchmarks need an X server: the script runs them
# in Xvfb with Mesa's software renderer, as the tests do. Each benchmark's own
# output goes to build-release/bench-logs/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs="${ZKV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
repetitions="${1:-5}"
dir="$root/build-release"
logs="$dir/bench-logs"

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZKV_BUILD_TESTS=OFF > /dev/null
cmake --build "$dir" -j "$jobs" --target bench_startup bench_startup_child bench_viewer bench_ini \
  bench_backup bench_zkv zkv bench_zkv_unlocked
mkdir -p "$logs"

interleaved=(--benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true
  --benchmark_report_aggregates_only=true)
in_x() {
  xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 "$@"
}

# Runs one benchmark program, keeps its output, and collects its figures.
figures=()
run() {
  local name="$1"
  shift
  echo "=== $name"
  "$@" > "$logs/$name.txt" 2>&1 || { echo "$name failed; see $logs/$name.txt" >&2; exit 1; }
  grep -E '^(BM_|Benchmark|---)' "$logs/$name.txt" || true
  while IFS= read -r line; do figures+=("${line#figure: }"); done \
    < <(grep '^figure: ' "$logs/$name.txt" || true)
}

run startup in_x "$dir/bench/bench_startup" "${interleaved[@]}"
run viewer in_x "$dir/bench/bench_viewer" "${interleaved[@]}" --benchmark_min_time=1
run catalogue "$dir/bench/bench_ini" "${interleaved[@]}"
run zkv "$dir/bench/bench_zkv" "${interleaved[@]}"

# The backup and restore rows: bench_backup prints its own ratios (medians of
# its interleaved runs), "RATIO backup_vs_cp_sync <value>" and the like; the
# in-kernel copy is the program's, the "_buffered" one its fallback.
run backup "$dir/bench/bench_backup"
backup_figure() {
  local key="$1" what="$2" goal="$3" ratio
  ratio="$(awk -v k="$key" '$1 == "RATIO" && $2 == k { print $3 }' "$logs/backup.txt" | head -n 1)"
  if [ -z "$ratio" ]; then
    figures+=("$what = n/a (not measured)")
  elif [ -z "$goal" ]; then
    figures+=("$what = $ratio")
  else
    met="$(awk -v r="$ratio" -v g="$goal" 'BEGIN { print (r >= g) ? "met" : "NOT met" }')"
    figures+=("$what = $ratio (goal >= $goal, $met)")
  fi
}
backup_figure backup_vs_cp_sync \
  "backup of a game folder with a 256 MB data.tre, throughput vs cp + sync -d" 0.95
backup_figure restore_vs_cp_sync "restore of that archive into an empty folder, same reference" 0.95
backup_figure backup_vs_cp_sync_buffered "backup, copying through user space (the fallback)" ""
backup_figure restore_vs_cp_sync_buffered "restore, copying through user space (the fallback)" ""
grep '^PEAK_RSS_MB' "$logs/backup.txt" | sed 's/^PEAK_RSS_MB /  peak memory of a child doing it once (MB): /' || true

echo
echo "=== Figures (medians of $repetitions interleaved repetitions; logs in $logs)"
for line in "${figures[@]}"; do echo "  $line"; done
