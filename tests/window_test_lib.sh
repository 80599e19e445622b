# Helpers for looking at the Kivotalk window on an X display, shared by
# tests/window_test.sh and scripts/screenshot.sh. Source it; it uses $work
# (a scratch directory) and increments $failures when a check fails.

unifont_hex=${KIVO_UNIFONT_HEX:-/usr/share/unifont/unifont.hex}

# Prints the X id of the window titled Kivotalk once it is shown.
find_window() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name '^Kivotalk$' 2>/dev/null | head -1) || true
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# Runs xdotool with the window's id in place of the word WINDOW. The id is
# looked up afresh, with retries, for every call, and the call is tried
# again when the id went stale meanwhile (BadWindow on a loaded machine).
on_window() {
  local id args
  for _ in 1 2 3 4 5; do
    id=$(find_window) || { echo "no window titled Kivotalk" >&2; return 1; }
    args=("${@/#WINDOW/$id}")
    xdotool "${args[@]}" 2>/dev/null && return 0
    sleep 0.2
  done
  xdotool "${args[@]}"
}

# Waits up to 10 s until no window titled Kivotalk is left, so that the next
# session's window is not mistaken for the old one.
wait_window_gone() {
  for _ in $(seq 100); do
    xdotool search --name '^Kivotalk$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# Binds keysyms (such as eacute) to spare keycodes for good, so that typing
# them does not depend on xdotool's own binding lasting until the program
# has read the key.
bind_keysyms() {
  local sym code keymap
  for sym in "$@"; do
    keymap=$(xmodmap -pke)
    grep -qw -- "$sym" <<<"$keymap" && continue
    code=$(awk 'NF == 3 && $2 >= 200 && !found { print $2; found = 1 }' <<<"$keymap")
    [ -n "$code" ] || { echo "no spare keycode for $sym" >&2; return 1; }
    xmodmap -e "keycode $code = $sym"
  done
  sleep 0.2
}

# Saves what the window shows as $work/shot.png.
take_screenshot() {
  import -window Kivotalk "$work/shot.png" 2>/dev/null
}

# The colour of one pixel of the last screenshot, as RRGGBB.
pixel_at() {
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 rgb:- | od -An -v -tx1 | tr -d ' \n' | tr a-f A-F
  echo
}

# Compares cells of the last screenshot with unifont's glyphs. Each line of
# standard input is "ROW COLUMN CODEPOINT FOREGROUND BACKGROUND [mark]": the
# cell must show the glyph of that code point, lit pixels in the foreground
# colour and the others in the background colour; with "mark", its bottom
# pixel row is the insertion mark, all in the foreground colour. SCALE,
# OFFSET_X and OFFSET_Y place the page in the window (1, 0, 0 by default);
# every window pixel of a page pixel is checked.
check_cells() {
  local checks=$work/checks.txt width
  cat >"$checks"
  width=$(identify -format '%w' "$work/shot.png")
  convert "$work/shot.png" -depth 8 rgb:- | od -An -v -tx1 -w3 |
    awk -v checks="$checks" -v hexfile="$unifont_hex" -v width="$width" \
        -v scale="${SCALE:-1}" -v ox="${OFFSET_X:-0}" -v oy="${OFFSET_Y:-0}" '
      function hexvalue(h,   i, v) {
        v = 0
        for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789ABCDEF", toupper(substr(h, i, 1))) - 1
        return v
      }
      BEGIN {
        n = 0
        while ((getline line < checks) > 0) {
          split(line, f, " ")
          if (f[1] == "") continue
          n++; row[n] = f[1]; col[n] = f[2]; cp[n] = toupper(f[3]); fg[n] = toupper(f[4]); bg[n] = toupper(f[5])
          mark[n] = (f[6] == "mark"); wantglyph[cp[n]] = 1
        }
        while ((getline line < hexfile) > 0) {
          split(line, f, ":")
          if (f[1] in wantglyph) glyph[f[1]] = f[2]
        }
        # The pixels to look at, with the colour each must have.
        for (k = 1; k <= n; k++) {
          g = glyph[cp[k]]
          if (length(g) != 32) { print "  no 8x16 glyph for U+" cp[k]; bad++; continue }
          for (y = 0; y < 16; y++) {
            bits = hexvalue(substr(g, 2 * y + 1, 2))
            for (x = 0; x < 8; x++) {
              lit = int(bits / 2 ^ (7 - x)) % 2
              colour = (lit || (mark[k] && y == 15)) ? fg[k] : bg[k]
              for (sy = 0; sy < scale; sy++) for (sx = 0; sx < scale; sx++) {
                px = ox + ((col[k] - 1) * 8 + x) * scale + sx
                py = oy + ((row[k] - 1) * 16 + y) * scale + sy
                index_ = py * width + px
                want[index_] = colour; owner[index_] = k
              }
            }
          }
        }
      }
      { pixel = toupper($1 $2 $3); i = NR - 1
        if ((i in want) && pixel != want[i]) wrong[owner[i]]++ }
      END {
        for (k = 1; k <= n; k++) if (wrong[k]) {
          printf "  cell %d,%d: %d pixels differ from U+%s in %s on %s%s\n", row[k], col[k], wrong[k], cp[k], fg[k], bg[k], mark[k] ? " with the mark" : ""
          bad++
        }
        exit bad > 0
      }'
}

# expect NAME < CHECKS: waits up to about 30 s (a loaded machine, a
# sanitizer build) for the window to show the cells.
expect() {
  local name=$1 checks report
  checks=$(cat)
  for _ in $(seq 80); do
    if take_screenshot && report=$(check_cells <<<"$checks"); then
      echo "ok: $name"
      return 0
    fi
    sleep 0.25
  done
  echo "FAIL: $name"
  echo "$report"
  # One name per run and check, so that runs side by side keep their own.
  local kept="${TMPDIR:-/tmp}/kivo-window-test-failure-$$-$failures.png"
  cp "$work/shot.png" "$kept" 2>/dev/null && echo "  (screenshot kept as $kept)"
  failures=$((failures + 1))
  return 0
}

# Measures the tone in a raw file of signed 16-bit mono samples: the span from
# the first to the last sample that is not silent must last 250 ms, and the
# zero crossings within it must give 1000 Hz (both within 2%).
check_tone() {
  local file=$1 rate=$2 result
  [ -s "$file" ] || { echo "FAIL: no audio was written to $file"; return 1; }
  result=$(od -An -v -td2 -w2 "$file" | awk -v rate="$rate" '
    { s[NR] = $1 + 0; if (s[NR] != 0) { if (!first) first = NR; last = NR } }
    END {
      if (!first) { print "0 0"; exit }
      for (i = first + 1; i <= last; i++) if ((s[i - 1] < 0) != (s[i] < 0)) crossings++
      seconds = (last - first + 1) / rate
      printf "%.1f %.1f\n", seconds * 1000, crossings / 2 / seconds
    }')
  read -r milliseconds hertz <<<"$result"
  if awk -v ms="$milliseconds" -v hz="$hertz" 'BEGIN { exit !(ms >= 245 && ms <= 255 && hz >= 980 && hz <= 1020) }'; then
    echo "ok: tone of $hertz Hz for $milliseconds ms"
    return 0
  fi
  echo "FAIL: the tone lasted $milliseconds ms at $hertz Hz, not 250 ms at 1000 Hz"
  return 1
}

# Waits for a child process to end; its exit status, or 124 after SECONDS.
wait_for_exit() {
  local pid=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      return $?
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  return 124
}
