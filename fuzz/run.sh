#!/usr/bin/env bash
# Runs each fuzz target for a number of seconds, one after the other.
# Usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
# Without targets, every one the build made (BUILD_DIR/fuzz/targets.txt).
#
# Each target starts from its seeds (fuzz/corpus/<target>) and past findings
# (fuzz/regressions/<target>); what it learns is kept in BUILD_DIR/corpus so
# that later runs go on from there. A failing input is written to
# BUILD_DIR/findings/; copy it to fuzz/regressions/<target>/ once fixed, so
# that `make test` replays it. Ends with status 1 when any target failed.
set -uo pipefail
build=$(realpath "$1")
seconds=$2
shift 2
if [ $# -eq 0 ]; then
  mapfile -t targets <"$build/fuzz/targets.txt" || exit 2
  set -- "${targets[@]}"
fi
here=$(cd "$(dirname "$0")" && pwd)

# Longest input per target: long enough for items past 4096 bytes and lines
# of a few hundred words; for the line editor, 256 keys (a tab is eight
# blanks) still make lines longer than the whole screen.
max_len() {
  case "$1" in
    fuzz_tokenizer | fuzz_vocabulary_file) echo 12000 ;;
    fuzz_learner) echo 4096 ;;
    fuzz_line_input) echo 256 ;;
    *) echo 4096 ;;
  esac
}

# Allocation stacks are not recorded (a tenth of the time of the learner):
# run the target on a finding by hand to see them.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0}

status=0
mkdir -p "$build/findings"
for target in "$@"; do
  mkdir -p "$build/corpus/$target" "$here/regressions/$target"
  log="$build/findings/$target.log"
  echo "== $target for ${seconds}s (log: $log)"
  "$build/fuzz/$target" "$build/corpus/$target" "$here/corpus/$target" "$here/regressions/$target" \
    -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/findings/$target-" -print_final_stats=1 >"$log" 2>&1
  result=$?
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" | sed 's/^/   /'
  if [ "$result" -ne 0 ]; then
    echo "   FAILED (status $result):"
    grep -E 'ERROR|SUMMARY|what\(\)|Test unit written' "$log" | head -5 | sed 's/^/   /'
    status=1
  fi
done
exit $status
