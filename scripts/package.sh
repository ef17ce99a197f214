#!/usr/bin/env bash
# Makes the Debian package from the normal build (build/package/zkvedit_<version>-1_<arch>.deb)
# and checks it: every file is in it, the libraries it needs were derived by
# dpkg-shlibdeps, lintian finds no error and no warning other than those named
# below, and, unpacked into a scratch root, the menu entry and the AppStream
# file validate, the man pages format without warnings, the programs start,
# and the menu entry's icon is found through the icon theme (a picture of it
# is left in build/package/menu-entry.png).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build"
"$root/scripts/build.sh" normal

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")"
deb="$dir/package/zkvedit_${version}-1_$(dpkg --print-architecture).deb"
rm -rf "$dir/package"
(cd "$dir" && cpack -G DEB > "$dir/cpack.log") || { cat "$dir/cpack.log"; exit 1; }
[ -f "$deb" ] || { echo "package.sh: cpack made no $deb" >&2; ls "$dir/package" >&2; exit 1; }
echo "Made $deb"

failed=0
fail() { echo "package.sh: $*" >&2; failed=1; }

# Every file of the install rules.
programs=(zkvedit zkv zkv-render)
expected=(
  usr/bin/zkvedit usr/bin/zkv-demo-game
  usr/share/applications/zkvedit.desktop
  usr/share/metainfo/net.zkvedit.zkvedit.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/zkvedit.svg
  usr/share/man/man1/zkvedit.1.gz usr/share/man/man1/zkv-demo-game.1.gz
  usr/share/doc/zkvedit/zkvedit.html usr/share/doc/zkvedit/README.md
  usr/share/doc/zkvedit/copyright usr/share/doc/zkvedit/changelog.Debian.gz
)
for program in "${programs[@]}"; do
  expected+=("usr/bin/$program" "usr/share/man/man1/$program.1.gz")
done
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/zkvedit.png")
done
contents="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||')"
for path in "${expected[@]}"; do
  grep -qxF "$path" <<< "$contents" || fail "the package lacks $path"
done

# The control fields; Depends from dpkg-shlibdeps (versioned library packages).
for field in Package Version Architecture Section Priority Maintainer Depends Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field field"
done
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libstdc++6 libqt6widgets6 libqt6opengl6 qt6-qpa-plugins hicolor-icon-theme; do
  [[ ", $depends," == *", $library"[\ ,]* ]] || fail "Depends lacks $library: $depends"
done
echo "Depends: $depends"

# lintian: no errors, and no warnings but this one (README, developers):
#   initial-upload-closes-no-bugs: the package is not uploaded to Debian, so its
#   first changelog entry closes no "intent to package" bug.
lintian --fail-on error,warning --display-info --suppress-tags initial-upload-closes-no-bugs "$deb" ||
  fail "lintian found errors or warnings"

# The files as installed.
scratch="$dir/package/root"
mkdir -p "$scratch"
dpkg -x "$deb" "$scratch"
desktop-file-validate "$scratch/usr/share/applications/zkvedit.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$scratch/usr/share/metainfo/net.zkvedit.zkvedit.metainfo.xml" ||
  fail "appstreamcli validate"
for page in "$scratch"/usr/share/man/man1/*.1.gz; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)"
  [ -z "$warnings" ] || fail "man $(basename "$page"): $warnings"
done
exec_program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$scratch/usr/share/applications/zkvedit.desktop")"
[ -x "$scratch/usr/bin/$exec_program" ] || fail "the menu entry starts $exec_program, which the package lacks"
for program in "${programs[@]}"; do
  out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$scratch/usr/bin/$program" --version 2>&1)" ||
    fail "$program --version failed: $out"
  grep -qF "$version" <<< "$out" || fail "$program --version gave: $out"
  echo "$program --version: $out"
done
# The menu sees only the scratch root, with the theme that the dependency
# hicolor-icon-theme defines.
cp /usr/share/icons/hicolor/index.theme "$scratch/usr/share/icons/hicolor/"
mkdir -p -m 700 "$dir/package/runtime"
XDG_DATA_DIRS="$scratch/usr/share" XDG_DATA_HOME="$scratch/no-home" XDG_RUNTIME_DIR="$dir/package/runtime" \
  xvfb-run -a -s "-screen 0 640x480x24" \
  "$dir/tests/package/zkv-menu-entry-view" "$scratch/usr/share/applications/zkvedit.desktop" \
  "$dir/packaging/icons" "$dir/package/menu-entry.png" || fail "the menu entry's icon"

[ "$failed" -eq 0 ] || exit 1
echo "Package checks passed."
