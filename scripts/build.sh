#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh [normal|sanitize]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-normal}"
jobs="${ZKV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
case "$kind" in
  normal)   dir="$root/build";      flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  sanitize) dir="$root/build-asan"; flags=(-DCMAKE_BUILD_TYPE=Debug -DZKV_SANITIZE=ON -DZKV_BUILD_BENCH=OFF) ;;
  *) echo "usage: $0 [normal|sanitize]" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" > /dev/null
cmake --build "$dir" -j "$jobs"
