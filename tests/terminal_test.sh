#!/usr/bin/env bash
# The terminal front-end as a person meets it, in a tmux pane of 80x25:
# the frames drawn with box characters, the greeting, a typed line and its
# reply in their colours, the line editor's keys, a typed accent, the bell,
# a terminal too small (keys held) and then larger again, keys typed during a long
# import, and the terminal left usable after #QUIT, SIGHUP and a crash;
# unsaved words kept in a recovery file after #QUIT, Ctrl+C, SIGTERM, killed
# tmux sessions and two signals at once, and said so once the terminal is back.
# Pastes (bracketed paste): a long line and three lines arrive whole, a
# 100 kB paste is learned line by line, Escape drops the rest of one; keys
# sent at once arrive whole as a paste does; an 80x24 terminal shows the page
# without its bottom row.
#
# Usage: terminal_test.sh KIVO_BINARY
# Needs tmux (scripts/install_deps). Runs without a terminal or a display.
set -euo pipefail

kivo=$(realpath "$1")
command -v tmux >/dev/null || { echo "terminal_test: tmux is missing (scripts/install_deps)"; exit 1; }

work=$(mktemp -d)
export XDG_STATE_HOME="$work/state"   # recovery files stay out of the home
socket="kivo-terminal-test-$$"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset TMUX DISPLAY WAYLAND_DISPLAY
t() { tmux -u -L "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
  t kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  echo "  the pane shows:"
  t capture-pane -p -t kivo | sed 's/^/  | /'
  failures=$((failures + 1))
}

cat >"$work/tmux.conf" <<'CONF'
set -g default-terminal tmux-256color
set -g monitor-bell on
set -g bell-action any
CONF

# Row N of the pane, trailing blanks removed.
row() { t capture-pane -p -t kivo | sed -n "$1p" | sed 's/ *$//'; }
# Waits up to 10 s for row N to read TEXT exactly.
wait_row() {
  local n=$1 text=$2
  for _ in $(seq 100); do
    [ "$(row "$n")" = "$text" ] && return 0
    sleep 0.1
  done
  fail "row $n should read \"$text\", not \"$(row "$n")\""
  return 1
}
# The number of recovery files in FOLDER (the state folder).
recovery_files() { find "$1/kivotalk" -name 'RECOVERED-*.KV' 2>/dev/null | wc -l; }
# Waits up to SECONDS (10) for TEXT anywhere in the pane.
wait_text() {
  local text=$1 seconds=${2:-10}
  for _ in $(seq $((seconds * 10))); do
    t capture-pane -p -t kivo | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  fail "the pane should show \"$text\""
  return 1
}
# The SGR parameters used on row N, one per line.
row_colours() {
  t capture-pane -p -e -t kivo -S $(($1 - 1)) -E $(($1 - 1)) | grep -o $'\e\\[[0-9;]*m' | tr -d '\033[m' | tr ';' '\n' | sort -u
}
has_colours() {
  local n=$1 what=$2 found
  shift 2
  found=$(row_colours "$n")
  for code in "$@"; do
    grep -qx "$code" <<<"$found" || { fail "$what: row $n lacks colour code $code (has: $(echo $found))"; return 0; }
  done
  echo "ok: $what"
}
keys() { t send-keys -t kivo "$@"; }
typed() { t send-keys -t kivo -l "$1"; }
# Starts kivo from the pane's shell; KIVO_PID is its process id.
start_kivo() {
  keys "$* ; echo EXIT=\$?" Enter
  local shell_pid
  shell_pid=$(t display -p -t kivo '#{pane_pid}')
  KIVO_PID=""
  for _ in $(seq 100); do
    KIVO_PID=$(pgrep -P "$shell_pid" -x kivo || true)
    [ -n "$KIVO_PID" ] && return 0
    sleep 0.1
  done
  fail "kivo did not start"
  exit 1
}
# After kivo has ended: the shell shows EXIT=STATUS and the terminal is back
# in its usual mode (line editing and echo on).
expect_exit() {
  local status=$1 what=$2
  wait_text "EXIT=$status" || return 0
  keys clear Enter
  keys "stty -a | grep -qE -- '(^| )-(icanon|echo)( |;|\$)' && echo TTY=RAW || echo TTY=SANE" Enter
  wait_text "TTY=SANE" && echo "ok: $what"
}

# Not a terminal: the terminal front-end says so.
status=0
output=$("$kivo" --terminal </dev/null 2>&1) || status=$?
if [ "$status" -eq 1 ] && grep -q "terminal cannot be used" <<<"$output"; then
  echo "ok: no terminal"
else
  echo "FAIL: without a terminal, kivo --terminal should end with status 1 and a message (status $status: $output)"
  failures=$((failures + 1))
fi

t new-session -d -x 80 -y 25 -s kivo "bash --norc --noprofile"
keys "cd '$work'; PS1='$ '" Enter

# --- a session: pages, typing, keys, bell, resizing, #QUIT ------------------
start_kivo "'$kivo' --terminal"
frame_top="╔$(printf '═%.0s' $(seq 78))╗"
frame_bottom="╚$(printf '═%.0s' $(seq 78))╝"
wait_row 1 "$frame_top"
wait_row 2 "║$(printf '%32s' '')Kivotalk - KIVO$(printf '%31s' '')║"
wait_row 3 "$frame_bottom"
wait_row 9 "║$(printf '%34s' '')Version 2.4$(printf '%33s' '')║"
wait_row 25 "$frame_bottom"
has_colours 1 "frame in bright white on blue" 97 44
has_colours 9 "version box in yellow" 93

keys Enter
wait_row 4 " KIVO : Hi There!, type #QUIT to EXIT or #? for HELP" && echo "ok: greeting"
typed "hello there"
keys Enter
wait_row 5 " USER: ? hello there"
wait_row 6 " KIVO: HELLO THERE." && echo "ok: a typed line and its reply"
has_colours 5 "typed line in light grey" 37 44
has_colours 6 "reply in yellow" 93 44

# The line editor's keys: Left, Home, Delete, End, Escape; an accent typed
# as UTF-8 arrives as its code page 437 byte and is shown as itself.
typed "ac"
keys Left
typed "b"
keys Home DC End
typed "!"
wait_row 7 " USER: ? bc!" && echo "ok: Left, Home, Delete, End"
keys Escape
sleep 0.2
wait_row 7 " USER: ?" && echo "ok: Escape empties the line"
typed "café"
keys Enter
wait_row 7 " USER: ? café" && echo "ok: typed accent"

# Delete at the end of the line rings the terminal's bell.
t set-hook -g alert-bell "run-shell 'touch $work/bell'"
keys DC
for _ in $(seq 50); do [ -e "$work/bell" ] && break; sleep 0.1; done
if [ -e "$work/bell" ]; then echo "ok: bell"; else fail "Delete at the end of the line rang no bell"; fi

# Too small: a message, and keys typed meanwhile are held (Delete at the
# end of the line would ring the bell at once); larger again: the page,
# centred, and the held keys go through as typed.
t resize-window -t kivo -x 60 -y 20
wait_text "at least 80x24 characters." && echo "ok: message in a small terminal"
rm -f "$work/bell"
typed "held keys"
keys DC Enter
sleep 1
if [ -e "$work/bell" ]; then fail "keys typed into a too small terminal were taken"; else echo "ok: keys held while too small"; fi
t resize-window -t kivo -x 100 -y 30
wait_row 3 "          $frame_top"
wait_row 6 "           KIVO : Hi There!, type #QUIT to EXIT or #? for HELP" && echo "ok: page back and centred"
wait_text " KIVO: HELD KEYS." && [ -e "$work/bell" ] && echo "ok: held keys go through once the terminal is large enough"
t resize-window -t kivo -x 80 -y 25
wait_row 1 "$frame_top"

# Keys typed and resizes made while a long import keeps the program busy:
# the keys are kept (the last fifteen) or dropped, and nothing else breaks.
awk 'BEGIN { for (i = 0; i < 100000; i++) print "the cat sat on the mat. a dog ran, and the bird sang" }' >"$work/words.txt"
typed "#text"
keys Enter
wait_text "Text File to Load"
typed "words.txt"
keys Enter
keys $(for _ in $(seq 40); do echo x y z Left Right; done)
t resize-window -t kivo -x 90 -y 28
t resize-window -t kivo -x 70 -y 20
t resize-window -t kivo -x 80 -y 25
for _ in $(seq 300); do t capture-pane -p -t kivo | grep -q "Loading" || break; sleep 0.1; done
wait_text " USER: ? " 30
keys Escape
sleep 0.2
typed "#quit"
keys Enter
wait_text "kivo: unsaved words kept in $XDG_STATE_HOME/kivotalk/RECOVERED-" &&
  echo "ok: #QUIT keeps the imported words and says so after the terminal is back"
expect_exit 0 "#QUIT after an import with keys typed ahead: status 0, terminal restored"

# --- pastes, in a terminal of 80x24 ---------------------------------------
# 46 words in a line of 300 characters; every word is in the saved file.
t resize-window -t kivo -x 80 -y 24
paste() { t set-buffer -b paste -- "$1" && t paste-buffer -p -d -b paste -t kivo; }
long_line=$(awk 'BEGIN { for (i = 1; i <= 46; i++) printf "%sw%02d%s", (i > 1 ? " " : ""), i, (i <= 25 ? "xyz" : "xy"); }')
[ ${#long_line} -eq 300 ] || { echo "FAIL: the test line has ${#long_line} characters"; exit 1; }
start_kivo "'$kivo' --terminal; cat -v"
wait_row 1 "$frame_top"
wait_row 24 "║      Kivotalk learns from what you type.  Type #? for the command list.      ║" &&
  echo "ok: 80x24 shows the page down to the notice box's text"
keys Enter
wait_text "Hi There!"
paste "$long_line"
keys Enter
wait_text "KIVO: W01XYZ"
typed "#save"
keys Enter
wait_text "Filename :"
typed "pasted"
keys Enter
for _ in $(seq 100); do [ -s "$work/PASTED.KV" ] && ! t capture-pane -p -t kivo | grep -q "Saving" && break; sleep 0.1; done
missing=0
for word in $long_line; do
  grep -qF "\"${word^^}\"" "$work/PASTED.KV" || missing=$((missing + 1))
done
if [ -s "$work/PASTED.KV" ] && [ "$missing" -eq 0 ]; then
  echo "ok: a pasted line of 300 characters keeps all 46 words"
else
  fail "$missing of the 46 pasted words are missing from PASTED.KV"
fi
wait_row 1 "$frame_top" && echo "ok: 80x24 shows the frames, the prompt and a reply"

# Three lines (LF, CR LF and CR line ends) are three typed lines.
paste $'red apple
blue sky
green grass
'
# Each typed line is echoed after "USER: ? " and answered on the next row.
answered() { t capture-pane -p -t kivo | grep -A1 -E '^ USER: \? (red apple|blue sky|green grass)$' | grep -c '^ KIVO: ' || true; }
for _ in $(seq 100); do [ "$(answered)" -eq 3 ] && break; sleep 0.1; done
[ "$(answered)" -eq 3 ] && echo "ok: a three-line paste gives three replies" || fail "a three-line paste gave $(answered) replies"

# 100 kB of lines: each is typed and answered in turn; pasted again,
# Escape drops what is left of it.
awk 'BEGIN { for (i = 0; i < 1400; i++) printf "line %04d of a big paste, with words enough to fill most of one row here\n", i }' >"$work/big.txt"
[ "$(wc -c <"$work/big.txt")" -ge 100000 ] || { echo "FAIL: big.txt is too small"; exit 1; }
t load-buffer -b paste "$work/big.txt"
t paste-buffer -p -b paste -t kivo
wait_text "USER: ? line 1399 of" 120
sleep 0.5
# The lines still on the screen are whole, in order, and each is answered.
# A full row (80 columns) goes on in the next one.
t capture-pane -p -t kivo |
  awk '{ line = held $0; held = "" } length($0) == 80 { held = line; next } { sub(/ +$/, "", line); print line }' |
  grep -A1 '^ USER: ? line' >"$work/last_lines.txt" || true
whole=$(grep -cE '^ USER: \? line 1(39[0-9]|38[0-9]) of a big paste, with words enough to fill most of one row here$' "$work/last_lines.txt" || true)
answered=$(grep -c '^ KIVO: ' "$work/last_lines.txt" || true)
if [ "$whole" -ge 5 ] && [ "$answered" -eq "$(grep -c '^ USER: ' "$work/last_lines.txt")" ]; then
  echo "ok: a 100 kB paste is typed and answered line by line"
else
  fail "the last lines of a 100 kB paste are not whole and answered ($whole whole, $answered replies)"
fi
# Escape right behind a paste: what the program has not taken yet is
# dropped, and the program answers the keys typed next (a few, as the queue
# keeps only fifteen typed while the program is busy).
t paste-buffer -p -d -b paste -t kivo
keys Escape
sleep 0.5
typed "calm"
keys Enter
wait_text "USER: ? calm" 60 && echo "ok: keys typed after a paste and Escape still work"
# After #QUIT the terminal no longer brackets pastes: the shell's next
# command (cat -v, started with kivo) sees a paste as plain text.
typed "#quit"
keys Enter
for _ in $(seq 100); do kill -0 "$KIVO_PID" 2>/dev/null || break; sleep 0.1; done
paste "after kivo"
sleep 0.5
keys Enter C-d
wait_text "after kivo"
if t capture-pane -p -t kivo | grep -qF '[200~'; then fail "bracketed paste is still on after #QUIT"; else echo "ok: bracketed paste off after #QUIT"; fi
expect_exit 0 "#QUIT after the pastes: status 0, terminal restored"
t resize-window -t kivo -x 80 -y 25

# --- Ctrl+C and SIGTERM end the program through its own path ---------------
for end in C-c TERM; do
  before=$(recovery_files "$XDG_STATE_HOME")
  start_kivo "'$kivo' --terminal"
  wait_row 9 "║$(printf '%34s' '')Version 2.4$(printf '%33s' '')║"
  keys Enter
  wait_row 4 " KIVO : Hi There!, type #QUIT to EXIT or #? for HELP"
  typed "keep these"   # fewer than fifteen keys: none is dropped
  keys Enter
  wait_row 6 " KIVO: KEEP THESE."
  if [ "$end" = C-c ]; then keys C-c; status=130; else kill -TERM "$KIVO_PID"; status=143; fi
  wait_text "kivo: unsaved words kept in" || true
  [ "$(recovery_files "$XDG_STATE_HOME")" -eq $((before + 1)) ] || fail "$end left no recovery file"
  expect_exit $status "$end: status $status, words kept, terminal restored"
done

# --- the default front-end without a display is the terminal; SIGHUP ends it cleanly
start_kivo "'$kivo'"
wait_row 9 "║$(printf '%34s' '')Version 2.4$(printf '%33s' '')║" && echo "ok: terminal chosen without a display"
kill -HUP "$KIVO_PID"
expect_exit 129 "SIGHUP: status 129, terminal restored"

# --- a crash still restores the terminal -----------------------------------
start_kivo "'$kivo' --terminal"
wait_row 1 "$frame_top"
kill -SEGV "$KIVO_PID"
expect_exit 139 "crash: terminal restored"

# --- a closed terminal, and signals in bunches: each end leaves exactly one
# recovery file, which loads back with the words (a closed terminal sends
# its hangup more than once, a session manager may add a TERM).
# The words of the recovery files in FOLDER as the program loads them back:
# "ok" when there is exactly one file, not empty, holding WORD.
kept_once() {
  local folder=$1 word=$2 files
  files=$(find "$folder/kivotalk" -name 'RECOVERED-*.KV' 2>/dev/null)
  [ "$(printf '%s' "$files" | grep -c .)" -eq 1 ] && [ -s "$files" ] || return 1
  printf '\r#list\r' | XDG_STATE_HOME="$folder" "$kivo" --headless --recover --no-recovery | grep -q "$word"
}
# Starts kivo in a new tmux session of its own with its own state folder,
# types a line key by key and waits for the reply. GONE_PID is its process.
start_and_type() {
  local session=$1 state=$2 word=$3
  t new-session -d -x 80 -y 25 -s "$session" "XDG_STATE_HOME='$state' '$kivo' --terminal; echo \$? >'$state.status'; sleep 60"
  local shell_pid
  shell_pid=$(t display -p -t "$session" '#{pane_pid}')
  GONE_PID=""
  for _ in $(seq 100); do
    GONE_PID=$(pgrep -P "$shell_pid" -x kivo || true)
    [ -n "$GONE_PID" ] && break
    sleep 0.1
  done
  for _ in $(seq 300); do t capture-pane -p -t "$session" | grep -qF "Version 2.4" && break; sleep 0.1; done
  t send-keys -t "$session" Enter
  for _ in $(seq 300); do t capture-pane -p -t "$session" | grep -qF "Hi There!" && break; sleep 0.1; done
  local line="closed $word now" i
  for ((i = 0; i < ${#line}; i++)); do t send-keys -t "$session" -l "${line:i:1}"; done
  t send-keys -t "$session" Enter
  for _ in $(seq 300); do t capture-pane -p -t "$session" | grep -qF "KIVO: CLOSED ${word^^} NOW." && break; sleep 0.1; done
}
wait_gone() { for _ in $(seq 300); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done; return 1; }

closes=${KIVO_TERMINAL_CLOSES:-5}
kept=0
for run in $(seq "$closes"); do
  state="$work/gone-$run"
  start_and_type "gone$run" "$state" "word$run"
  t kill-session -t "gone$run"
  wait_gone "$GONE_PID" && kept_once "$state" "WORD$run" && kept=$((kept + 1))
done
if [ "$kept" -eq "$closes" ]; then
  echo "ok: $closes killed tmux sessions in a row each keep the words in one recovery file"
else
  echo "FAIL: only $kept of $closes killed tmux sessions left one recovery file with the words"
  failures=$((failures + 1))
fi
# Two signals within a millisecond (sent in this order, so the hangup comes
# first): one end, its status the hangup's, and one recovery file.
for pair in "HUP HUP 129" "HUP TERM 129"; do
  set -- $pair
  state="$work/pair-$1-$2"
  start_and_type "pair" "$state" "pair"
  kill -"$1" "$GONE_PID"; kill -"$2" "$GONE_PID"
  wait_gone "$GONE_PID" || true
  for _ in $(seq 50); do [ -s "$state.status" ] && break; sleep 0.1; done
  status=$(cat "$state.status" 2>/dev/null || true)
  if [ "$status" = "$3" ] && kept_once "$state" "PAIR"; then
    echo "ok: SIG$1 then SIG$2 at once: status $3 and one recovery file with the words"
  else
    echo "FAIL: SIG$1 then SIG$2 at once: status $status (not $3), recovery files: $(ls "$state/kivotalk" 2>/dev/null | tr '\n' ' ')"
    failures=$((failures + 1))
  fi
  t kill-session -t pair
done

# --- keys that arrive at once (tmux send-keys, a tool that types) are a
# paste: 36 characters at an idle prompt reach the line whole, every time.
burst="where is the cat? in the hat, he sat"
[ ${#burst} -eq 36 ] || { echo "FAIL: the burst has ${#burst} characters"; exit 1; }
start_and_type "burst" "$work/burst-state" "burst"
# The line typed by start_and_type, the tries, and the prompt after them.
prompts() { t capture-pane -p -t burst | grep -c '^ USER: ?' || true; }
for try in 1 2 3 4 5; do
  t send-keys -t burst -l "$burst"
  t send-keys -t burst Enter
  for _ in $(seq 100); do [ "$(prompts)" -ge $((try + 2)) ] && break; sleep 0.1; done
done
whole=$(t capture-pane -p -t burst | grep -cxF " USER: ? $burst" || true)
if [ "$whole" -eq 5 ]; then
  echo "ok: 36 keys sent at once reach the line whole, 5 times of 5"
else
  echo "FAIL: 36 keys sent at once reached the line whole only $whole times of 5"
  t capture-pane -p -t burst | sed 's/^/  | /'
  failures=$((failures + 1))
fi
t kill-session -t burst

echo "terminal front-end: $failures failed"
[ "$failures" -eq 0 ]
