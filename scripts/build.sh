#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh [normal|sanitize|windows]
# "windows" cross-builds the core library and its tests for 64-bit Windows
# with MinGW-w64 (GoogleTest from its Debian sources); scripts/test.sh runs
# them under wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-normal}"
jobs="${ZKV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
case "$kind" in
  normal)   dir="$root/build";      flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  sanitize) dir="$root/build-asan"; flags=(-DCMAKE_BUILD_TYPE=Debug -DZKV_SANITIZE=ON -DZKV_BUILD_BENCH=OFF) ;;
  windows)  dir="$root/build-windows"
            flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZKV_CORE_ONLY=ON -DZKV_BUILD_BENCH=OFF
                   -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
                   -DZKV_GTEST_SOURCE="${ZKV_GTEST_SOURCE:-/usr/src/googletest}") ;;
  *) echo "usage: $0 [normal|sanitize|windows]" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" > /dev/null
cmake --build "$dir" -j "$jobs"
