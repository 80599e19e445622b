#!/usr/bin/env bash
# The chat bridge (kivo --lines) as a bridge uses it: the same replies as
# the screen for the same lines, one reply per line for 2,000 lines, a reply
# that comes out while the input stays open, the counts of ##, an error on
# standard error, and a FILE that keeps the words from one run to the next.
#
# Usage: lines_test.sh KIVO_BINARY
set -euo pipefail

kivo=$(realpath "$1")
work=$(mktemp -d)
export XDG_STATE_HOME="$work/state"
cleanup() {
  [ -n "${bridge_pid:-}" ] && kill "$bridge_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
failures=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi
}

# The replies the screen shows after " KIVO: " for the same lines, typed
# into --headless (the first Enter passes the version page).
lines=$'hello there\nwhere is the cat?\nthe cat sat on the mat\nis the cat on the mat?\nthe dog and the café\n'
printf '%s' "$lines" | "$kivo" --lines --no-recovery >bridge.out
{ printf '\r'; printf '%s' "$lines"; } | "$kivo" --headless --no-recovery | sed -n 's/^ KIVO: //p' >screen.out
check "five lines give the replies the screen shows" "[ \$(wc -l <bridge.out) -eq 5 ] && cmp -s bridge.out screen.out"

seq 2000 | sed 's/^/line number /' | "$kivo" --lines --no-recovery >many.out
check "2,000 lines give 2,000 replies" "[ \$(wc -l <many.out) -eq 2000 ]"

printf 'hello there\n##\n#error 53\nwho is there?\n' | "$kivo" --lines --no-recovery >counts.out 2>counts.err
check "## writes the two counts" \
  "grep -qx 'Words          : 2' counts.out && grep -qx 'Question Words : 0' counts.out"
check "an error goes to standard error, not among the replies" \
  "grep -qx 'File not found' counts.err && ! grep -q 'not found' counts.out && [ \$(wc -l <counts.out) -eq 4 ]"

# A bridge writes a line and waits for the reply with its input still open.
mkfifo chat.in
"$kivo" --lines --no-recovery <>chat.in >live.out &
bridge_pid=$!
echo "are you there?" >chat.in
for _ in $(seq 100); do [ -s live.out ] && break; sleep 0.1; done
check "a reply is written while the input stays open" "grep -qx 'ARE YOU THERE?' live.out && kill -0 $bridge_pid"
kill -TERM "$bridge_pid"
wait "$bridge_pid" || true
bridge_pid=""

# FILE: missing at first, written at the end of the input, loaded again.
printf 'the sun is hot\n' | "$kivo" --lines brain.kv >/dev/null
check "FILE is written when the input ends" "[ -s brain.kv ] && grep -q '\"SUN\"' brain.kv"
printf '##\nis the moon cold?\n' | "$kivo" --lines brain.kv >again.out
check "FILE is loaded at the next start" "grep -qx 'Words          : 4' again.out"
printf '##\n' | "$kivo" --lines brain.kv >third.out
check "the question learned in the second run was written back" "grep -qx 'Question Words : 4' third.out"
# A signal ends the bridge and still writes the words back.
rm -f brain2.kv
mkfifo chat2.in
"$kivo" --lines brain2.kv <>chat2.in >signal.out &
bridge_pid=$!
echo "the rain falls" >chat2.in
for _ in $(seq 100); do [ -s signal.out ] && break; sleep 0.1; done
kill -TERM "$bridge_pid"
status=0
wait "$bridge_pid" || status=$?
bridge_pid=""
check "SIGTERM ends the bridge with status 143 and writes FILE" "[ $status -eq 143 ] && grep -q '\"RAIN\"' brain2.kv"
check "no recovery file when FILE keeps the words" "[ ! -d '$XDG_STATE_HOME/kivotalk' ] || [ -z \"\$(ls '$XDG_STATE_HOME/kivotalk')\" ]"

echo "chat bridge: $failures failed"
[ "$failures" -eq 0 ]
