#!/usr/bin/env bash
# Makes docs/screenshot.png: the Kivotalk window after a short conversation,
# taken on a virtual X display the way tests/window_test.sh takes its
# screenshots.
# Usage: scripts/screenshot.sh [KIVO_BINARY] [OUTPUT]   (build/kivo, docs/screenshot.png)
# Needs xvfb-run, xdotool and ImageMagick (scripts/install_deps).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
kivo=$(realpath "${1:-$root/build/kivo}")
output=$(realpath -m "${2:-$root/docs/screenshot.png}")

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-noreset -screen 0 1024x768x24" bash "$0" "$kivo" "$output"
fi

source "$root/tests/window_test_lib.sh"
work=$(mktemp -d)
export XDG_STATE_HOME="$work/state"   # recovery files stay out of the home
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

SDL_AUDIODRIVER=dummy "$kivo" --window &
pid=$!
window=$(find_window)
xdotool windowfocus --sync "$window"
sleep 0.5
xdotool key Return
say() {
  xdotool type --delay 15 "$1"
  xdotool key Return
  sleep 0.3
}
say "Hello there."
say "The cat sat on the mat. The dog sat on the cat."
say "Where is the cat?"
say "The dog is on the mat."
say "Where is the dog?"
xdotool type --delay 15 "What a clever program"
sleep 0.5
take_screenshot
cp "$work/shot.png" "$output"
echo "wrote $output"
xdotool key Escape
xdotool type --delay 15 "#quit"
xdotool key Return
wait "$pid" || true
pid=""
