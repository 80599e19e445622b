#!/usr/bin/env bash
# Times "#TEXT" of two 10 MB English texts (bench/import_speed/make_texts.sh)
# through `kivo --headless`, side by side with `wc -w` and with a
# table-driven read-and-split of the same file, and prints the CPU times
# (median of PAIRS interleaved runs) and the ratios of the medians.
# Usage: scripts/import_speed.sh [path/to/kivo] [PAIRS]
set -euo pipefail
KIVO=$(realpath "${1:-build/kivo}")
PAIRS=${2:-11}
here=$(cd "$(dirname "$0")/../bench/import_speed" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"   # recovery files stay out of the home

cc -O2 -o "$work/read_and_split" "$here/read_and_split.c"
cc -O2 -o "$work/cpu_time" "$here/cpu_time.c"
"$here/make_texts.sh" "$work"

# The CPU seconds of one run of a command; its output is dropped.
cpu_seconds() {
  "$work/cpu_time" "$work/seconds" "$@" >/dev/null
  cat "$work/seconds"
}
median() { sort -g | sed -n "$(((PAIRS + 1) / 2))p"; }

printf '%-9s %10s %10s %10s %9s %9s %8s\n' text "#TEXT ms" "wc -w ms" "split ms" "x wc -w" "x split" "MB/s"
for text in fortunes licences; do
  file="$work/$text.txt"
  printf ' #TEXT\r%s\r#QUIT\r' "$file" >"$work/keys"
  : >"$work/import" && : >"$work/wc" && : >"$work/split"
  for _ in $(seq "$PAIRS"); do
    (cd "$work" && cpu_seconds "$KIVO" --headless --no-recovery <"$work/keys") >>"$work/import"
    cpu_seconds wc -w "$file" >>"$work/wc"
    cpu_seconds "$work/read_and_split" "$file" >>"$work/split"
  done
  import=$(median <"$work/import")
  wc=$(median <"$work/wc")
  split=$(median <"$work/split")
  awk -v t="$text" -v i="$import" -v w="$wc" -v s="$split" -v b="$(stat -c %s "$file")" 'BEGIN {
    printf "%-9s %10.1f %10.1f %10.1f %9.2f %9.2f %8.1f\n", t, i * 1000, w * 1000, s * 1000, i / w, i / s, b / i / 1e6
  }'
done
