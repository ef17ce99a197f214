#!/usr/bin/env bash
# Makes the Debian package: scripts/package.sh [--check]
# Installs the Debian packages that are missing (scripts/deps.sh), builds in
# the normal build folder (build/) only what the package holds, the programs,
# icons and man pages, not the tests or benchmarks, and makes
# build/package/zkvedit_<version>-<revision>_<arch>.deb. ZKV_JOBS sets the
# number of compile jobs (every core by default).
#
# --check also checks the package (the test command does): every file is in
# it, the libraries it needs were derived by dpkg-shlibdeps, lintian finds no
# error and no warning other than those named below, and, unpacked into a
# scratch root, the menu entry and the AppStream file validate, the man pages
# format without warnings and carry the release's date as the tree's pages
# do, the programs start, and the menu entry's icon is found through the icon
# theme (a picture of it is left in build/package/menu-entry.png).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build"
usage="usage: $0 [--check]"
check=0
case "$#:${1:-}" in
  0:) ;;
  1:--check) check=1 ;;
  1:-h | 1:--help)
    echo "$usage"
    exit 0
    ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac

if [ "$check" -eq 1 ]; then "$root/scripts/deps.sh" check; else "$root/scripts/deps.sh" package; fi
jobs="${ZKV_JOBS:-$(nproc 2> /dev/null || echo 2)}"
targets=(zkv-package-contents)
[ "$check" -eq 0 ] || targets+=(zkv-menu-entry-view)
echo "Building the package's contents in $dir ($jobs jobs)"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$dir" -j "$jobs" --target "${targets[@]}"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")"
revision="$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_RELEASE "\(.*\)")$/\1/p' "$dir/CPackConfig.cmake")"
deb="$dir/package/zkvedit_${version}-${revision}_$(dpkg --print-architecture).deb"
rm -rf "$dir/package"
(cd "$dir" && cpack -G DEB > "$dir/cpack.log") || {
  cat "$dir/cpack.log"
  exit 1
}
[ -f "$deb" ] || {
  echo "package.sh: cpack made no $deb" >&2
  ls "$dir/package" >&2
  exit 1
}
echo "Made $deb"
if [ "$check" -eq 0 ]; then
  shown="${deb#"$PWD"/}"
  [ "$shown" = "$deb" ] || shown="./$shown"
  echo "Install it with: sudo apt install $shown"
  exit 0
fi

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
# The description names every program the package installs.
description="$(dpkg-deb -f "$deb" Description)"
for program in "${programs[@]}" zkv-demo-game; do
  grep -qw -- "$program" <<< "$description" || fail "the Description does not name $program"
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
# The release: the changelog's newest entry is this version's, the AppStream
# file's newest release is the same, and every man page, in the package and
# in the tree (man ./zkv.1), shows its date.
heading="$(head -n 1 "$root/packaging/changelog.Debian")"
[[ "$heading" == "zkvedit ($version-$revision) "* ]] ||
  fail "packaging/changelog.Debian has no entry for $version-$revision first: $heading"
release_line="$(grep -m 1 -o '<release [^>]*>' "$scratch/usr/share/metainfo/net.zkvedit.zkvedit.metainfo.xml")"
release_date="$(sed -n 's/.*date="\([^"]*\)".*/\1/p' <<< "$release_line")"
[[ "$release_line" == *"version=\"$version\""* ]] ||
  fail "the AppStream file's newest release is not $version: $release_line"
for page in "$scratch"/usr/share/man/man1/*.1.gz; do
  name="$(basename "$page" .gz)"
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)"
  [ -z "$warnings" ] || fail "man $name: $warnings"
  title="$(zcat "$page" | grep -m 1 '^\.TH ')"
  [[ "$title" == ".TH "*" 1 \"$release_date\" \"ZKVEdit $version\""* ]] ||
    fail "$name in the package is not dated $release_date (ZKVEdit $version): $title"
  source="$root/packaging/$name"
  case "$name" in zkv.1 | zkv-render.1) source="$root/zkv.1" ;; esac  # zkv-render's is a link to zkv's
  tree_title="$(grep -m 1 '^\.TH ' "$source")"
  [ "$tree_title" = "$title" ] ||
    fail "${source#"$root"/} has the title line $tree_title; the package's page has $title"
done
echo "Release: $version-$revision of $release_date"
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
