#!/usr/bin/env bash
# The window and the terminal are modules loaded only when chosen:
#  - a headless run maps no display, terminal or sound library (SDL, ncurses,
#    X11, Wayland, ALSA, PulseAudio, GL);
#  - both modules load (the program has every symbol they take from it);
#  - a program whose modules are missing says so for --window and
#    --terminal, and the automatic choice falls back to headless.
#
# Usage: frontend_modules_test.sh KIVO_BINARY
set -euo pipefail

kivo=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# 1. What a headless run to the version page maps. The trace must name the C
#    library, or LD_DEBUG was not honoured and the check below proves nothing.
LD_DEBUG=files "$kivo" --headless </dev/null >"$work/page" 2>"$work/trace" || fail "kivo --headless failed"
grep -q "Kivotalk" "$work/page" || fail "the headless run showed no version page"
grep -q "file=libc\.so" "$work/trace" || fail "LD_DEBUG=files traced no library loads"
unwanted='file=(libSDL|libncurses|libtinfo|libX|libxcb|libwayland|libasound|libpulse|libGL|libEGL|libOpenGL|libgbm|libdrm)'
if grep -Eq "$unwanted" "$work/trace"; then
  fail "a headless run maps: $(grep -Eo "$unwanted[^ ]*" "$work/trace" | sort -u | tr '\n' ' ')"
fi

# 2. Both modules load into the program: every symbol they take from it is
#    there. Here neither front-end can be used (no terminal on standard
#    input or output, a display that does not exist), so each module, once
#    loaded, declines with its reason, in one line of our own: the display
#    libraries' complaints (a missing XDG_RUNTIME_DIR, say) are not shown
#    (a sanitizer's report at the exit may follow in sanitizer builds). A
#    module that failed to load would be named with the loader's reason.
declare -A reason=(
  [window]="x11: .* (SDL found only its \"[a-z]*\" video driver, which shows nothing)"
  [terminal]="neither standard input nor standard output is a terminal")
for frontend in window terminal; do
  status=0
  env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY DISPLAY=:99 SDL_AUDIODRIVER=dummy "$kivo" --$frontend </dev/null >/dev/null 2>"$work/err" ||
    status=$?
  [ "$status" -eq 1 ] || fail "--$frontend with nothing to show on ended with status $status, not 1"
  head -n 1 "$work/err" | grep -qx "kivo: the $frontend cannot be used here: ${reason[$frontend]}" &&
    [ "$(grep -c . "$work/err")" -eq 1 -o -n "$(grep -l Sanitizer "$work/err")" ] &&
    ! grep -q XDG_RUNTIME_DIR "$work/err" ||
    fail "the $frontend module did not load and decline in one line with its reason: $(cat "$work/err")"
done
# The terminal names the end that is not a terminal (script gives the
# other one a terminal).
for redirect in "</dev/null" ">/dev/null"; do
  end=$([ "$redirect" = "</dev/null" ] && echo input || echo output)
  script -qec "\"$kivo\" --terminal $redirect 2>\"$work/err\"" /dev/null </dev/null >/dev/null || true
  grep -qx "kivo: the terminal cannot be used here: standard $end is not a terminal" "$work/err" ||
    fail "--terminal with standard $end redirected said: $(cat "$work/err")"
done

# 3. A copy of the program with no modules beside it.
mkdir -p "$work/alone/bin"
cp "$kivo" "$work/alone/bin/kivo"
alone="$work/alone/bin/kivo"
for frontend in window terminal; do
  status=0
  DISPLAY=:99 "$alone" --$frontend </dev/null >/dev/null 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "--$frontend without its module ended with status $status, not 1"
  grep -q "kivo: the $frontend cannot be used here: kivo-$frontend.so was not found" "$work/err" ||
    fail "--$frontend without its module said: $(cat "$work/err")"
done
status=0
DISPLAY=:99 "$alone" </dev/null >"$work/page" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] && grep -q "Kivotalk" "$work/page" ||
  fail "without modules, the automatic choice did not run headless (status $status): $(cat "$work/err")"

# 4. A module that cannot be loaded (here not a shared object at all) is
#    reported with the loader's reason.
mkdir -p "$work/alone/lib/kivotalk/frontends"
echo "not a module" >"$work/alone/lib/kivotalk/frontends/kivo-terminal.so"
status=0
"$alone" --terminal </dev/null >/dev/null 2>"$work/err" || status=$?
[ "$status" -eq 1 ] && grep -q "kivo: the terminal cannot be used here: .*kivo-terminal.so" "$work/err" ||
  fail "a broken module: status $status, said: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "frontend_modules_test: all passed"
exit $((failures > 0))
