#!/usr/bin/env bash
# The window front-end as a person meets it, on a virtual X display:
# the pages drawn with the right glyphs and colours (pixels of screenshots
# compared with unifont's glyphs), typing and its echo with the insertion
# mark, a typed accent, the close button delivering a key without ending the
# program, whole-number scaling, the minimum size, the icon, the beep's tone
# (through SDL's disk audio driver), pastes (Ctrl+V, Shift+Insert, the middle
# button, 100 kB), #QUIT, no audio device, no display, SIGTERM keeping the
# words, and full screen (F11, Alt+Enter) under a window manager.
#
# Usage: window_test.sh KIVO_BINARY X_CLOSE_WINDOW
# Needs xvfb-run, xdotool, xclip, xprop, xmodmap, openbox and ImageMagick
# (scripts/install_deps).
set -euo pipefail

kivo=$(realpath "$1")
closer=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${KIVO_WINDOW_TEST_INSIDE:-}" ]; then
  for tool in xvfb-run xdotool xclip xprop xmodmap import convert openbox; do
    command -v "$tool" >/dev/null || { echo "window_test: $tool is missing (scripts/install_deps)"; exit 1; }
  done
  # No display: the window front-end says so and ends at once.
  status=0
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$kivo" --window --no-recovery </dev/null 2>&1) || status=$?
  if [ "$status" -ne 1 ] || ! grep -q "window cannot be used" <<<"$output"; then
    echo "FAIL: without a display, kivo --window should end with status 1 and a message (status $status: $output)"
    exit 1
  fi
  echo "ok: no display"
  export KIVO_WINDOW_TEST_INSIDE=1
  exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-noreset -screen 0 1400x900x24" bash "$0" "$@"
fi

source "$here/window_test_lib.sh"

# In a sanitizer build, the system's display and message-bus libraries that
# SDL loads leave allocations behind at exit; they are not the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
export XDG_STATE_HOME="$work/state"   # recovery files stay out of the home
pid=""
clipboard_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$clipboard_pid" ] && kill "$clipboard_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
failures=0

# --- one session: pages, close button, typing, beep, scaling, #QUIT ---------
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/tone.raw" "$kivo" --window >"$work/out.txt" 2>&1 &
pid=$!
find_window >/dev/null || { echo "FAIL: no window titled Kivotalk appeared"; cat "$work/out.txt"; exit 1; }
size=$(on_window getwindowgeometry WINDOW | awk '/Geometry/ {print $2}')
[ "$size" = "640x400" ] || { echo "FAIL: the window is $size, not 640x400"; failures=$((failures + 1)); }

# The version page: the title frame in bright white on blue (corner, line,
# side, title letter), "Version 2.4" in yellow, the black cells that page
# preparation leaves right of the title, "Press any key..." in light red.
expect "version page" <<'EOF'
1 1 2554 FFFFFF 0000AA
1 2 2550 FFFFFF 0000AA
1 80 2557 FFFFFF 0000AA
2 1 2551 FFFFFF 0000AA
3 1 255A FFFFFF 0000AA
3 80 255D FFFFFF 0000AA
2 34 004B FFFFFF 0000AA
2 36 0076 FFFFFF 0000AA
9 36 0056 FFFF55 0000AA
9 44 0032 FFFF55 0000AA
2 60 0020 000000 000000
20 32 0050 FF5555 0000AA
EOF

# The close button ends the version page's wait for a key (the window-close
# key), and the program goes on to the greeting.
"$closer" Kivotalk
expect "greeting after the close button" <<'EOF'
4 2 004B FFFF55 0000AA
4 9 0048 FFFF55 0000AA
5 2 0055 AAAAAA 0000AA
5 10 0020 AAAAAA 0000AA mark
EOF
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the close button ended the program"; exit 1; }

# At the prompt the close button is ignored by the line editor.
"$closer" Kivotalk
sleep 0.3
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the close button at the prompt ended the program"; exit 1; }

# Typing: the echo in light grey with the insertion mark after it; a typed
# accent arrives as its code page 437 byte and shows as that glyph.
bind_keysyms eacute
on_window windowfocus --sync WINDOW
xdotool type --delay 20 'hi é'
expect "typed text and insertion mark" <<'EOF'
5 10 0068 AAAAAA 0000AA
5 11 0069 AAAAAA 0000AA
5 13 00E9 AAAAAA 0000AA
5 14 0020 AAAAAA 0000AA mark
EOF

# Delete at the end of the line beeps: 1000 Hz for 250 ms.
xdotool key Delete
sleep 1
check_tone "$work/tone.raw" 44100 || failures=$((failures + 1))

# Enter: the line is answered in yellow.
xdotool key Return
expect "reply" <<'EOF'
6 2 004B FFFF55 0000AA
6 8 0048 FFFF55 0000AA
6 9 0049 FFFF55 0000AA
7 10 0020 AAAAAA 0000AA mark
EOF

# A larger window shows the page at a whole multiple, centred, with black
# bars, every pixel still exactly its colour.
on_window windowmove --sync WINDOW 0 0
on_window windowsize --sync WINDOW 1300 850
SCALE=2 OFFSET_X=10 OFFSET_Y=25 expect "scaled by 2" <<'EOF'
1 1 2554 FFFFFF 0000AA
1 2 2550 FFFFFF 0000AA
2 34 004B FFFFFF 0000AA
6 8 0048 FFFF55 0000AA
EOF
pixel_at 0 0 | grep -qi '^000000$' || { echo "FAIL: no black bar around the scaled page"; failures=$((failures + 1)); }

# Smaller than 640x400 would crop the page: the window grows back.
on_window windowsize WINDOW 300 200
for _ in $(seq 50); do
  size=$(on_window getwindowgeometry WINDOW | awk '/Geometry/ {print $2}')
  [ "$size" = "640x400" ] && break
  sleep 0.1
done
[ "$size" = "640x400" ] && echo "ok: not smaller than 640x400" || { echo "FAIL: the window was resized to $size"; failures=$((failures + 1)); }

# The icon, drawn from the font.
icon=$(xprop -id "$(find_window)" _NET_WM_ICON 2>&1 | head -c 200 | tr -cd '[:print:]' || true)
if grep -q 'Icon (64 x 64)' <<<"$icon"; then
  echo "ok: icon"
else
  echo "FAIL: the window has no 64x64 icon"; failures=$((failures + 1))
fi

# Pastes: Ctrl+V and Shift+Insert take the clipboard, the middle button
# the primary selection; each line arrives whole (46 words in 300
# characters, an accent among them), and so does 100 kB of lines. Every
# word in the saved file is one that was pasted or typed: a lost key
# would leave a broken word.
# Serves FILE as the selection (clipboard or primary) and waits until it is
# offered, so that a paste on a loaded machine finds it.
set_selection() {
  [ -n "$clipboard_pid" ] && kill "$clipboard_pid" 2>/dev/null
  xclip -quiet -selection "$1" -i "$2" 2>/dev/null &
  clipboard_pid=$!
  for _ in $(seq 100); do
    cmp -s <(xclip -o -selection "$1" 2>/dev/null) "$2" && return 0
    sleep 0.1
  done
  echo "FAIL: xclip does not offer $2"; failures=$((failures + 1))
}
long_line=$(awk 'BEGIN { for (i = 1; i <= 45; i++) printf "%sw%02d%s", (i > 1 ? " " : ""), i, (i <= 26 ? "xyz" : "xy"); }')
printf '%s café' "$long_line" >"$work/long.txt"
[ "$(wc -m <"$work/long.txt")" -eq 300 ] || { echo "FAIL: the test line is $(wc -m <"$work/long.txt") characters"; exit 1; }
set_selection clipboard "$work/long.txt"
on_window windowfocus --sync WINDOW
xdotool key ctrl+v Return
printf 'shift insert words' >"$work/short.txt"
set_selection clipboard "$work/short.txt"
xdotool key shift+Insert Return
printf 'middle button words' >"$work/primary.txt"
set_selection primary "$work/primary.txt"
xdotool mousemove --window "$(find_window)" 100 100 click 2
xdotool key Return
awk 'BEGIN { for (i = 0; i < 1400; i++) printf "big paste line of words, the words w%02d and more words to fill most of a row\n", i % 50
            print "the paste ends here" }' >"$work/big.txt"
set_selection clipboard "$work/big.txt"
xdotool key ctrl+v
# The paste is typed line by line; the save waits behind it.
xdotool type --delay 20 '#save'
xdotool key Return
sleep 0.5
xdotool type --delay 20 'pasted'
xdotool key Return
for _ in $(seq 600); do [ -s "$work/PASTED.KV" ] && break; sleep 0.1; done
# Words as the program stores them: upper case, code page 437 (é is 0x82).
export LC_ALL=C
{
  for pasted in long short primary big; do cat "$work/$pasted.txt"; echo; done | tr ' ,.' '\n'
  printf 'hi\n\x82\ncaf\x82\n'   # typed before: "hi é"
} | tr a-z A-Z | sort -u >"$work/allowed.txt"
grep -ao '^"[^"]*"' "$work/PASTED.KV" 2>/dev/null | tr -d '"' | sort -u >"$work/saved.txt" || true
unexpected=$(comm -23 "$work/saved.txt" "$work/allowed.txt" | cat -v | tr '\n' ' ')
missing=$( (tr ' ' '\n' <<<"$long_line"; printf 'caf\x82\nshift\nmiddle\nw49\nends\n') | tr a-z A-Z | sort -u |
  comm -23 - "$work/saved.txt" | tr '\n' ' ')
unset LC_ALL
if [ -s "$work/saved.txt" ] && [ -z "$unexpected" ] && [ -z "$missing" ]; then
  echo "ok: pastes arrive whole ($(wc -l <"$work/saved.txt") words saved)"
else
  echo "FAIL: pastes: missing words: $missing; broken words: $unexpected"; failures=$((failures + 1))
fi

# #QUIT closes the window with status 0.
xdotool type --delay 20 '#quit'
xdotool key Return
status=0
wait_for_exit "$pid" 10 || status=$?
pid=""
[ "$status" -eq 0 ] || { echo "FAIL: #QUIT ended with status $status"; cat "$work/out.txt"; failures=$((failures + 1)); }
wait_window_gone || { echo "FAIL: the window is still open after #QUIT"; failures=$((failures + 1)); }
echo "ok: session"

# --- no audio device: the beep is silent, says nothing, nothing else changes
# SDL picks its audio driver itself; sound servers are pointed nowhere, so
# that a machine with sound behaves as one without.
env -u SDL_AUDIODRIVER PULSE_SERVER=unix:/nonexistent PIPEWIRE_REMOTE=/nonexistent \
  "$kivo" --window >"$work/out2.txt" 2>"$work/err2.txt" &
pid=$!
find_window >/dev/null || { echo "FAIL: no window in the run without audio"; cat "$work/out2.txt" "$work/err2.txt"; exit 1; }
on_window windowfocus --sync WINDOW
xdotool key Return Delete Delete
xdotool type --delay 20 'ok'
expect "typing after a silent beep" <<'EOF'
5 10 006F AAAAAA 0000AA
5 11 006B AAAAAA 0000AA
EOF
if [ -s "$work/err2.txt" ]; then
  echo "FAIL: without audio, the beep printed:"; cat "$work/err2.txt"; failures=$((failures + 1))
else
  echo "ok: a silent beep says nothing"
fi
xdotool key Return
xdotool type --delay 20 '#quit'
xdotool key Return
status=0
wait_for_exit "$pid" 10 || status=$?
pid=""
[ "$status" -eq 0 ] || { echo "FAIL: without audio, #QUIT ended with status $status"; cat "$work/out2.txt"; failures=$((failures + 1)); }
wait_window_gone || { echo "FAIL: the window is still open after #QUIT"; failures=$((failures + 1)); }
echo "ok: no audio device"

# --- SIGTERM and Ctrl+C: the program ends through its own path and keeps
# its words, with the status of the signal (Ctrl+C in the window is SIGINT) --
# end_and_keep NAME STATUS COMMAND: types a line, ends the program with the
# shell command COMMAND (run once the program is up, so it may use $pid) and
# checks the exit status and the notice of the recovery file.
end_and_keep() {
  local name=$1 expected=$2 command=$3
  "$kivo" --window >"$work/out3.txt" 2>&1 &
  pid=$!
  find_window >/dev/null || { echo "FAIL: no window in the $name run"; cat "$work/out3.txt"; exit 1; }
  on_window windowfocus --sync WINDOW
  xdotool key Return
  xdotool type --delay 20 'ok'
  xdotool key Return
  expect "the reply before $name" <<'EOF'
6 8 004F FFFF55 0000AA
6 9 004B FFFF55 0000AA
EOF
  eval "$command"
  status=0
  wait_for_exit "$pid" 10 || status=$?
  pid=""
  if [ "$status" -eq "$expected" ] && grep -q "kivo: unsaved words kept in $XDG_STATE_HOME/kivotalk/RECOVERED-" "$work/out3.txt"; then
    echo "ok: $name keeps the words"
  else
    echo "FAIL: $name ended with status $status"; cat "$work/out3.txt"; failures=$((failures + 1))
  fi
  wait_window_gone || { echo "FAIL: the window is still open after $name"; failures=$((failures + 1)); }
}
end_and_keep SIGTERM 143 'kill -TERM "$pid"'
end_and_keep Ctrl+C 130 'xdotool key ctrl+c'

# --- full screen: F11 and Alt+Enter switch it under a window manager that
# honours full-screen requests; the page shows at 2x, centred, on 1400x900 --
# wait_geometry SIZE: true once the window is SIZE (up to 20 s); leaves the
# last size seen in $size.
wait_geometry() {
  for _ in $(seq 200); do
    size=$(on_window getwindowgeometry WINDOW | awk '/Geometry/ {print $2}')
    [ "$size" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
openbox >/dev/null 2>&1 &
wm_pid=$!
# The window manager is ready once it names itself on the root window.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
"$kivo" --window --no-recovery >"$work/out4.txt" 2>&1 &
pid=$!
find_window >/dev/null || { echo "FAIL: no window in the full-screen run"; cat "$work/out4.txt"; exit 1; }
wait_geometry 640x400 || true
for key in F11 alt+Return; do
  on_window windowfocus --sync WINDOW
  xdotool key "$key"
  if wait_geometry 1400x900; then
    echo "ok: $key makes the window full screen"
  else
    echo "FAIL: after $key the window is $size, not the 1400x900 screen"; failures=$((failures + 1))
  fi
  SCALE=2 OFFSET_X=60 OFFSET_Y=50 expect "full screen at 2x after $key" <<'EOF'
1 1 2554 FFFFFF 0000AA
2 34 004B FFFFFF 0000AA
20 32 0050 FF5555 0000AA
EOF
  xdotool key "$key"
  if wait_geometry 640x400; then
    echo "ok: $key again gives the window back"
  else
    echo "FAIL: after $key again the window is $size, not 640x400"; failures=$((failures + 1))
  fi
done
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
wait_window_gone || { echo "FAIL: the full-screen window is still open"; failures=$((failures + 1)); }
kill "$wm_pid"
wait "$wm_pid" 2>/dev/null || true

echo "window front-end: $failures failed"
[ "$failures" -eq 0 ]
