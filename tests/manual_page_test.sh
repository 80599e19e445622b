#!/usr/bin/env bash
# The manual page, the README and `kivo --help` cannot drift apart:
#  - the manual renders without groff warnings;
#  - its OPTIONS section and the README's options table name every option
#    that `kivo --help` lists, and --help points to the manual;
#  - its COMMANDS section and the README's command table name the same
#    commands;
#  - its EXIT STATUS gives every status the program ends with.
#
# Usage: manual_page_test.sh KIVO_BINARY MANUAL_PAGE README
set -euo pipefail
kivo=$1
page=$2
readme=$3
command -v man >/dev/null || { echo "manual_page_test: man is missing (scripts/install_deps)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" >"$work/page.txt" 2>"$work/warnings"
if [ -s "$work/warnings" ]; then
  echo "FAIL: groff warns:"; cat "$work/warnings"
  exit 1
fi
# The text of one section of the rendered page, and of the README.
section() { sed -n "/^$1\$/,/^[A-Z]/p" "$work/page.txt" | sed '1d;$d'; }
readme_section() { sed -n "/^## $1\$/,/^## /p" "$readme" | sed '1d;$d'; }
section OPTIONS >"$work/options.txt"
readme_section Options >"$work/readme_options.txt"

# Options of --help: the words at the start of its indented lines.
"$kivo" --help >"$work/help"
grep -oE '^  +(-[a-z-]+|--[a-z-]+|/[A-Z]+:?)(, --[a-z-]+)?' "$work/help" |
  tr ',' '\n' | tr -d ' ' | sed 's/:$//' | grep . >"$work/help_options"
[ -s "$work/help_options" ] || { echo "FAIL: no options read from kivo --help"; exit 1; }
while read -r option; do
  grep -qF -- "$option" "$work/options.txt" || fail "the manual's OPTIONS does not describe $option"
  grep -qF -- "\`$option" "$work/readme_options.txt" || fail "the README's options table does not name $option"
done <"$work/help_options"
tail -n 1 "$work/help" | grep -qx "See man kivo for every command and key." ||
  fail "kivo --help does not end by pointing to the manual"

# Commands: the README's table rows (| `#LOAD`, `#SAVE` | ...) and the tags of
# the manual's COMMANDS section.
readme_section "Keys and commands" | grep '^| `#' | cut -d'|' -f2 | grep -oE '#[A-Z?#]+' | sort -u >"$work/readme_commands"
section COMMANDS | grep -oE '^       #[A-Z?#]+' | tr -d ' ' | sort -u >"$work/manual_commands"
[ -s "$work/manual_commands" ] || fail "no commands read from the manual"
diff "$work/readme_commands" "$work/manual_commands" >"$work/commands.diff" ||
  fail "the README (<) and the manual (>) list different commands: $(cat "$work/commands.diff")"

# Exit statuses: 0, 1, 2, and 128 + the signal with the three the program
# ends by (SIGINT, SIGTERM, SIGHUP).
section "EXIT STATUS" >"$work/exit.txt"
grep -qF "128 + the signal" "$work/exit.txt" || fail "EXIT STATUS does not give 128 + the signal"
for status in 0 1 2 130 143 129; do
  grep -qE -- "(^|[^0-9])$status([^0-9]|\$)" "$work/exit.txt" || fail "EXIT STATUS does not give $status"
done

[ "$failures" -eq 0 ] &&
  echo "manual_page_test: $(wc -l <"$work/help_options") options and $(wc -l <"$work/manual_commands") commands agree"
exit $((failures > 0))
