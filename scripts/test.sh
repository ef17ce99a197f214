#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in a normal
# build and in one with AddressSanitizer and UndefinedBehaviorSanitizer. The
# widget tests use Qt's offscreen platform; the OpenGL tests run in Xvfb with
# Mesa's software renderer. Then the Debian package is made from the normal
# build and checked (scripts/package.sh --check). Then the core and its tests
# are cross-built for Windows and run under wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs="${ZKV_JOBS:-$(nproc 2>/dev/null || echo 2)}"

echo "=== format"
# Every C++ file of the tree must be as clang-format writes it (the root
# .clang-format); the build folders are left out.
find "$root" \( -path "$root/build*" -o -path "$root/.git" \) -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror
# Leaks fail every test but the GL ones (tests/CMakeLists.txt says why).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for kind in normal sanitize; do
  echo "=== $kind build"
  "$root/scripts/build.sh" "$kind"
  dir="$root/build"; [ "$kind" = sanitize ] && dir="$root/build-asan"
  echo "=== $kind tests"
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done

# The Debian package, made from the normal build and checked.
echo "=== package"
"$root/scripts/package.sh" --check

# --- Windows: the core tests as Windows programs under wine -----------------
# A scratch prefix inside the build folder (never the user's ~/.wine); no
# display, no debug output, and no offer to install Mono or Gecko when the
# prefix is made.
echo "=== windows build"
"$root/scripts/build.sh" windows
echo "=== windows tests (under wine)"
(
  export WINEPREFIX="$root/build-windows/wineprefix"
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  timeout 600 wine wineboot --init < /dev/null > /dev/null 2>&1
  status=0
  ctest --test-dir "$root/build-windows" --output-on-failure -j "$jobs" --timeout 600 < /dev/null ||
    status=$?
  wineserver -k 2> /dev/null || true
  exit "$status"
)
# --- end of the Windows step ------------------------------------------------

# The fuzz targets: a short run of each (their regression inputs are replayed
# by the suite above, with or without clang).
if command -v clang++ > /dev/null; then
  echo "=== fuzz targets, ${ZKV_FUZZ_SECONDS:-5} s each"
  ZKV_FUZZ_JOBS="${ZKV_FUZZ_JOBS:-$jobs}" "$root/scripts/fuzz.sh" "${ZKV_FUZZ_SECONDS:-5}"
else
  echo "=== fuzz targets skipped: clang++ is not installed"
fi

echo "All tests passed."
