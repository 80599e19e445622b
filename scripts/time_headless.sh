#!/usr/bin/env bash
# Times whole runs of `kivo --headless`:
#   1. start to the version page (no input): median of 21 runs;
#   2. a scripted conversation of 1000 typed lines of about 40 characters.
# Usage: scripts/time_headless.sh [path/to/kivo]
set -euo pipefail
KIVO=${1:-build/kivo}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"   # recovery files stay out of the home

nanoseconds() { date +%s%N; }
# Prints nanoseconds as milliseconds with two decimals.
as_ms() { printf '%d.%02d' $(($1 / 1000000)) $((($1 / 10000) % 100)); }

runs=()
for _ in $(seq 21); do
  t0=$(nanoseconds)
  "$KIVO" --headless </dev/null >/dev/null
  t1=$(nanoseconds)
  runs+=($((t1 - t0)))
done
median=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 11p)
echo "start to version page: median $(as_ms "$median") ms (21 runs)"

# 1000 lines of about 40 characters over a varied vocabulary.
{
  printf 'x'
  for i in $(seq 1000); do
    printf 'the quick fox %d jumps over dog %d today.\r' $((i % 97)) $((i % 89))
  done
} >"$work/conversation.keys"
t0=$(nanoseconds)
"$KIVO" --headless <"$work/conversation.keys" >/dev/null
t1=$(nanoseconds)
echo "1000 typed lines: $(as_ms $((t1 - t0))) ms in all"
