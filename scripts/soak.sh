#!/usr/bin/env bash
# A long run of kivo --headless: 100,000 generated turns (typed lines, every
# command, loads, saves, imports, errors, colour changes, #NEW) while the
# resident memory is sampled; then a shorter run under valgrind's memcheck.
#
# Usage: scripts/soak.sh [TURNS] [KIVO]        (defaults: 100000, build/kivo)
# Environment: SOAK_VALGRIND_TURNS (default 2000; 0 skips valgrind),
#              SOAK_RSS_LIMIT_KB (default 1024): the largest allowed growth of
#              VmRSS after the warm-up (the first tenth of the input).
#
# Prints the figures and ends with status 1 when the program failed, the
# memory grew or memcheck found errors or leaks.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
turns=${1:-100000}
kivo=$(realpath "${2:-$here/../build/kivo}")
valgrind_turns=${SOAK_VALGRIND_TURNS:-2000}
rss_limit_kb=${SOAK_RSS_LIMIT_KB:-1024}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"   # recovery files stay out of the home
[ -n "${SOAK_KEEP:-}" ] && trap - EXIT && echo "soak: keeping $work"
failures=0

# The files the turns name: a text to import (twice, since the naming rule
# of #LOAD upper-cases), bytes that are no text at all, a hostile vocabulary.
prepare_folder() {
  local folder=$1
  mkdir -p "$folder"
  for i in $(seq 40); do echo "Line $i of the notes, with \"quotes, and commas\", and a question $i?"; done >"$folder/notes.txt"
  cp "$folder/notes.txt" "$folder/NOTES.TXT"
  head -c 20000 /dev/urandom >"$folder/noise.bin"
  printf '3,1\r\n"A","0","2|99999|","0"\r\n"B","0","1|0|","0"\r\n"C","1","abc","1"\r\n"Q","1","0","0"\r\n' >"$folder/BROKEN.KV"
}

# --- the long run, with VmRSS sampled against the input consumed ----------
prepare_folder "$work/long"
python3 "$here/soak_input.py" "$turns" 1 >"$work/long.keys"
input_bytes=$(stat -c %s "$work/long.keys")
echo "soak: $turns turns, $input_bytes key bytes, $kivo"
echo "soak: command words typed:" $(grep -aoE '#(NEW|SAVE|LOAD|TEXT|COPY|COLOUR|CORRECT|ERROR|SCREENS|LIST|list|VER|CLS|cls|\?|#)' "$work/long.keys" | sort | uniq -c | awk '{printf "%s %s, ", $2, $1}')

start=$(date +%s.%N)
(cd "$work/long" && exec "$kivo" --headless <"$work/long.keys" >"$work/long.screen" 2>"$work/long.err") &
pid=$!
# Each sample: input bytes consumed so far, then VmRSS in kB.
: >"$work/rss"
while kill -0 "$pid" 2>/dev/null; do
  position=$(awk '/^pos:/ {print $2}' "/proc/$pid/fdinfo/0" 2>/dev/null || true)
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$position" ] && [ -n "$rss" ] && echo "$position $rss" >>"$work/rss"
  sleep 0.2
done
status=0
wait "$pid" || status=$?
seconds=$(echo "$(date +%s.%N) - $start" | bc)
echo "soak: finished in ${seconds}s with status $status"
if [ "$status" -ne 0 ]; then
  echo "FAIL: kivo ended with status $status"; tail -20 "$work/long.err"; failures=$((failures + 1))
fi

awk -v total="$input_bytes" -v limit="$rss_limit_kb" '
  { samples++ }
  $1 >= total / 10 {
    if (!warm) { warm = 1; low = $2; high = $2; first = $2 }
    if ($2 < low) low = $2
    if ($2 > high) high = $2
    last = $2; kept++
  }
  END {
    if (!warm) { print "FAIL: no memory samples after the warm-up"; exit 1 }
    printf "soak: VmRSS after warm-up (%d of %d samples): first %d kB, lowest %d kB, highest %d kB, last %d kB, spread %d kB\n",
           kept, samples, first, low, high, last, high - low
    if (high - low > limit) { printf "FAIL: resident memory moved by %d kB, more than %d kB\n", high - low, limit; exit 1 }
  }' "$work/rss" || failures=$((failures + 1))

# The program must have lived through every turn, in step with its keys to
# the end: the last screen shows the #QUIT typed at the conversation prompt.
if ! grep -q 'USER: ? #QUIT' "$work/long.screen"; then
  echo "FAIL: the run did not end at #QUIT:"; cat "$work/long.screen"; failures=$((failures + 1))
fi
ls "$work/long" | tr '\n' ' ' | sed 's/^/soak: files left: /'; echo
if ls "$work/long" | grep -q '\.tmp'; then echo "FAIL: a temporary file was left behind"; failures=$((failures + 1)); fi

# --- memcheck on a shorter run --------------------------------------------
if [ "$valgrind_turns" -gt 0 ]; then
  prepare_folder "$work/short"
  python3 "$here/soak_input.py" "$valgrind_turns" 2 >"$work/short.keys"
  status=0
  echo "memcheck: $valgrind_turns turns"
  (cd "$work/short" && valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect \
      --errors-for-leak-kinds=definite,indirect --error-exitcode=99 --log-file="$work/valgrind.log" \
      "$kivo" --headless <"$work/short.keys" >"$work/short.screen") || status=$?
  grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|still reachable' "$work/valgrind.log" | sed 's/^==[0-9]*== */memcheck: /'
  if ! grep -q 'USER: ? #QUIT' "$work/short.screen"; then
    echo "FAIL: the run under memcheck did not end at #QUIT"; failures=$((failures + 1))
  fi
  if [ "$status" -ne 0 ]; then
    echo "FAIL: memcheck over $valgrind_turns turns ended with status $status"
    grep -A12 -E 'Invalid|uninitialised|definitely lost in' "$work/valgrind.log" | head -60
    failures=$((failures + 1))
  fi
fi

echo "soak: $failures failed"
[ "$failures" -eq 0 ]
