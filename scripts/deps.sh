#!/usr/bin/env bash
# Installs the Debian 12 packages that ZKVEdit's scripts need, skipping those
# already installed. Uses sudo when not run as root.
#   scripts/deps.sh          everything: building, running and testing (the test command)
#   scripts/deps.sh package  making the Debian package (scripts/package.sh)
#   scripts/deps.sh check    making and checking it (scripts/package.sh --check)
set -euo pipefail

# Building the programs and the package's other files: the compiler and build
# tools, the libraries, the test and benchmark libraries that configuring the
# tree looks for, the icon renderer, and CPack's tools for a Debian package
# (dpkg-shlibdeps, and file to find the programs among the files).
package=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin dpkg-dev file
)
# Checking the package: lintian, the menu entry and AppStream validators, the
# man page formatter, and an X server with Qt's platform plugins and a font for
# the picture of the menu entry.
check=(
  lintian appstream desktop-file-utils man-db hicolor-icon-theme
  xvfb xauth fonts-dejavu-core qt6-qpa-plugins libgl1-mesa-dri libglx-mesa0
)
# The rest of the test command: the format check, the installer's menu test,
# the Windows cross-build run under wine, and clang's sanitizers for fuzzing.
rest=(
  clang-format python3-xdg
  g++-mingw-w64-x86-64 googletest wine wine64
  clang libclang-rt-14-dev
)

case "${1:-all}" in
  package) packages=("${package[@]}") ;;
  check) packages=("${package[@]}" "${check[@]}") ;;
  all) packages=("${package[@]}" "${check[@]}" "${rest[@]}") ;;
  *)
    echo "usage: $0 [package|check|all]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -gt 0 ] || exit 0

echo "Installing the Debian packages that are missing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null; then
    echo "$0: sudo is not installed; install these packages as root:" >&2
    echo "    apt-get install ${missing[*]}" >&2
    echo "or run this script as root." >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
