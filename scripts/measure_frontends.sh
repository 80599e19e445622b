#!/usr/bin/env bash
# Times whole runs of the front-ends a person uses and prints the figures:
#   - a 10 MB "#TEXT" import through the terminal front-end (in tmux) against
#     the same import through the headless one;
#   - CPU used while idle at the prompt, window and terminal, over 10 s;
#   - window start-up: from launch to the frame showing the version page;
#   - key press to the frame that echoes it, in the window (median).
# Usage: scripts/measure_frontends.sh [KIVO_BINARY]   (default build/kivo)
# Needs tmux, xvfb-run and xdotool (scripts/install_deps).
set -euo pipefail

kivo=$(realpath "${1:-build/kivo}")
work=$(mktemp -d)
export XDG_STATE_HOME="$work/state"   # recovery files stay out of the home
socket="kivo-measure-$$"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
t() { tmux -u -L "$socket" -f /dev/null "$@"; }
cleanup() {
  t kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
now() { date +%s%N; }
seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }

# CPU seconds (user + system) a process has used so far.
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f", ($14 + $15) / hz }' "/proc/$1/stat"; }
idle_percent() {
  local pid=$1 before after
  before=$(cpu_seconds "$pid")
  sleep 10
  after=$(cpu_seconds "$pid")
  awk -v a="$before" -v b="$after" 'BEGIN { printf "%.2f", (b - a) / 10 * 100 }'
}

# A 10 MB text of sentences over a couple of hundred words.
awk 'BEGIN {
  srand(7)
  n = split("the a cat dog sat ran on in mat house tree bird sang and but or is was be will can see look find go come make take give small big red green blue old new good bad happy sad fast slow man woman child boy girl friend time day night year week morning evening water fire earth air food bread milk apple river road city town country world sun moon star sky rain snow wind cloud book letter word story song music game ball door window table chair bed room car train ship plane horse cow pig sheep fish king queen teacher doctor farmer baker castle garden flower grass field hill mountain sea lake island forest stone gold silver iron wood paper glass cup plate knife hand foot head eye ear nose mouth heart mind dream hope love fear joy peace life home school work play rest sleep walk run jump swim fly sing dance read write speak listen think know feel want need like", w, " ")
  while (total < 10 * 1024 * 1024) {
    line = ""
    for (s = int(rand() * 3) + 1; s > 0; s--) {
      for (k = int(rand() * 8) + 3; k > 0; k--) line = line w[int(rand() * n) + 1] (rand() < 0.1 ? ", " : " ")
      line = substr(line, 1, length(line) - 1) (rand() < 0.2 ? "? " : ". ")
    }
    print line; total += length(line) + 1
  }
}' >big.txt

# --- the import, headless ----------------------------------------------------
best_headless=""
for _ in 1 2 3 4 5; do
  start=$(now)
  printf '\r#TEXT\rbig.txt\r#QUIT\r' | "$kivo" --headless >/dev/null
  took=$(seconds_between "$start" "$(now)")
  best_headless=$(awk -v a="$took" -v b="${best_headless:-999}" 'BEGIN { print (a < b ? a : b) }')
  echo "import, headless: $took s"
done

# --- the import, in the terminal ---------------------------------------------
t new-session -d -x 80 -y 25 -s m "bash --norc --noprofile"
t send-keys -t m "cd '$work'" Enter
wait_pane() { for _ in $(seq 300); do t capture-pane -p -t m | grep -qF -- "$1" && return 0; sleep 0.02; done; return 1; }
terminal_pid() { pgrep -P "$(t display -p -t m '#{pane_pid}')" -x kivo; }
best_terminal=""
for _ in 1 2 3 4 5; do
  t send-keys -t m clear Enter "'$kivo' --terminal" Enter
  wait_pane "Version 2.4"
  pid=$(terminal_pid)
  t send-keys -t m Enter
  wait_pane "USER: ?"
  t send-keys -t m -l "#TEXT"
  t send-keys -t m Enter
  wait_pane "Text File to Load"
  # One tmux call types the name, Enter, "#QUIT" and Enter (14 keys, so
  # none is dropped), so that the timing holds a single tmux round trip.
  start=$(now)
  t send-keys -t m big.txt Enter '#QUIT' Enter
  while kill -0 "$pid" 2>/dev/null; do sleep 0.005; done
  took=$(seconds_between "$start" "$(now)")
  best_terminal=$(awk -v a="$took" -v b="${best_terminal:-999}" 'BEGIN { print (a < b ? a : b) }')
  echo "import, terminal: $took s"
done
awk -v h="$best_headless" -v t="$best_terminal" 'BEGIN { printf "import: terminal %.3f s, headless %.3f s (best of 5): ratio %.2f\n", t, h, t / h }'

# --- idle in the terminal ----------------------------------------------------
t send-keys -t m clear Enter "'$kivo' --terminal" Enter
wait_pane "Version 2.4"
pid=$(terminal_pid)
t send-keys -t m Enter
wait_pane "USER: ?"
echo "idle at the prompt, terminal: $(idle_percent "$pid") % of one core"
t send-keys -t m -l "#QUIT"
t send-keys -t m Enter

# --- the window, under Xvfb --------------------------------------------------
cat >window.sh <<'EOF'
set -euo pipefail
kivo=$1
launched=$(date +%s%N)
KIVO_TIMING_LOG=frames.log "$kivo" --window &
pid=$!
sleep 1.5
last_frame=$(awk '{ t = $2 } END { print t }' frames.log)
awk -v a="$launched" -v b="$last_frame" 'BEGIN { printf "window start-up to the version page: %.0f ms\n", (b - a) / 1e6 }'
window=$(xdotool search --name '^Kivotalk$' | head -1)
xdotool windowfocus --sync "$window"
xdotool key Return
sleep 0.5
before=$(awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$pid/stat")
sleep 10
after=$(awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$pid/stat")
awk -v a="$before" -v b="$after" 'BEGIN { printf "idle at the prompt, window: %.2f %% of one core\n", (b - a) / 10 * 100 }'
: >frames.log
xdotool type --delay 60 'the quick brown fox jumps over the lazy dog again and again'
sleep 0.5
awk '/key_to_frame_us/ { print $4 / 1000 }' frames.log | sort -n |
  awk '{ v[NR] = $1 } END { printf "key press to echo, window: median %.2f ms, slowest %.2f ms over %d keys\n", v[int((NR + 1) / 2)], v[NR], NR }'
xdotool key Return
xdotool type '#quit'
xdotool key Return
wait "$pid"
EOF
xvfb-run -a -n $((100 + RANDOM % 800)) -s "-noreset -screen 0 1024x768x24" bash window.sh "$kivo"
