#!/usr/bin/env bash
# Installs what is missing, builds ZKVEdit, writes a fresh demo game folder and
# opens the editor on it. Any arguments are passed on to the editor (e.g. /guru).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" normal
game="$(mktemp -d "${TMPDIR:-/tmp}/zkv-demo-game.XXXXXX")"
"$root/build/testkit/zkv-demo-game" "$game"
echo "Demo game folder: $game"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the editor under Xvfb."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$root/build/zkvedit" --game-dir "$game" "$@"
fi
exec "$root/build/zkvedit" --game-dir "$game" "$@"
