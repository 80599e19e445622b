#!/usr/bin/env bash
# The chat bridge's speed: lines answered per second by kivo --lines, for a
# stream of varied sentences (a vocabulary that grows, then fills). Prints
# the rate by the clock and by the processor time the program used, which
# a busy machine disturbs less.
#
# Usage: lines_bench.sh KIVO_BINARY [LINES]
set -euo pipefail

kivo=$(realpath "$1")
count=${2:-200000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v n="$count" 'BEGIN {
  split("the a cat dog sun moon sat ran is was on under big small red blue", w, " ")
  srand(7)
  for (i = 0; i < n; i++) {
    line = ""
    for (j = 0; j < 6 + i % 5; j++) line = line (j ? " " : "") w[1 + int(rand() * 16)]
    print line (i % 4 == 0 ? "?" : ".")
  }
}' >"$work/in.txt"

TIMEFORMAT="%R %U %S"
times=$( { time "$kivo" --lines --no-recovery <"$work/in.txt" >"$work/out.txt"; } 2>&1 )
read -r wall user system <<<"$times"
replies=$(wc -l <"$work/out.txt")
[ "$replies" -eq "$count" ] || { echo "lines_bench: $replies replies for $count lines"; exit 1; }
awk -v n="$count" -v wall="$wall" -v cpu="$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" 'BEGIN {
  printf "kivo --lines: %d lines in %.2f s: %.0f lines/s by the clock, %.0f lines/s of processor time\n",
         n, wall, n / wall, n / cpu
}'
