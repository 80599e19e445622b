#!/usr/bin/env bash
# Times whole runs of `kivo --headless`:
#   1. start to the version page (no input): median of 21 runs;
#   2. a scripted conversation of 1000 typed lines of about 40 characters;
#   3. a full vocabulary loaded and saved with --fast.
# Usage: scripts/time_headless.sh [path/to/kivo]
set -euo pipefail
KIVO=$(realpath "${1:-build/kivo}")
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

# 3. A full vocabulary (1000 words, 500 question words) loaded at start and
# saved again with --fast, which leaves out the pause after each record.
{
  printf '1000,500\r\n'
  for row in $(seq 1500); do printf '"W%d","1","%d|","%d"\r\n' "$row" $((row % 1000 + 1)) $((row % 2)); done
  printf '\r\n12:00:00      01-01-2000\r\n'
} >"$work/FULL.KV"
t0=$(nanoseconds)
(cd "$work" && printf ' #SAVE\rCOPY\r#QUIT\r' | "$KIVO" --headless --fast FULL.KV >/dev/null)
t1=$(nanoseconds)
cmp -s <(head -n 1501 "$work/FULL.KV") <(head -n 1501 "$work/COPY.KV") || echo "the saved copy differs from the loaded file"
echo "full vocabulary loaded and saved with --fast: $(as_ms $((t1 - t0))) ms in all"
