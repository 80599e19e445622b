#!/usr/bin/env bash
# The whole test suite while the machine is busy: two busy loops take a core
# each, and ctest runs every test until it fails, at most five times.
# Timing faults that a quiet machine hides show up here. Not part of CI.
#
# Usage: scripts/stress_tests.sh [BUILD]    (default: build; built already)
# Environment: STRESS_REPEAT (default 5), STRESS_JOBS (default 2).
#
# Ends with ctest's status. The busy loops are started and stopped by their
# own process ids, also when the script is interrupted.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
repeat=${STRESS_REPEAT:-5}
jobs=${STRESS_JOBS:-2}
[ -f "$build/CTestTestfile.cmake" ] || { echo "stress_tests: no tests in $build; build first" >&2; exit 2; }

busy=()
ctest_pid=""
stop_all() {
  for pid in ${ctest_pid:+"$ctest_pid"} "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in ${ctest_pid:+"$ctest_pid"} "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

for _ in 1 2; do
  bash -c 'while :; do :; done' &
  busy+=("$!")
done
echo "stress_tests: busy loops ${busy[*]}; ctest --repeat until-fail:$repeat -j $jobs in $build"

# ctest runs in the background so that a signal reaches the traps at once.
(cd "$build" && exec ctest --repeat "until-fail:$repeat" -j "$jobs" --output-on-failure) &
ctest_pid=$!
status=0
wait "$ctest_pid" || status=$?
ctest_pid=""
echo "stress_tests: ctest ended with status $status"
exit "$status"
