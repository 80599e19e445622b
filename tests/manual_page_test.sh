#!/usr/bin/env bash
# The manual page renders without groff warnings and its OPTIONS section
# names every option that `kivo --help` lists, so the two cannot drift apart.
#
# Usage: manual_page_test.sh KIVO_BINARY MANUAL_PAGE
set -euo pipefail
kivo=$1
page=$2
command -v man >/dev/null || { echo "manual_page_test: man is missing (scripts/install-deps)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" >"$work/page.txt" 2>"$work/warnings"
if [ -s "$work/warnings" ]; then
  echo "FAIL: groff warns:"; cat "$work/warnings"
  exit 1
fi
sed -n '/^OPTIONS/,/^[A-Z]/p' "$work/page.txt" >"$work/options.txt"

# Options of --help: the words at the start of its indented lines.
"$kivo" --help | grep -oE '^  +(-[a-z-]+|--[a-z-]+|/[A-Z]+:?)(, --[a-z-]+)?' |
  tr ',' '\n' | tr -d ' ' | sed 's/:$//' | grep . >"$work/help_options"
[ -s "$work/help_options" ] || { echo "FAIL: no options read from kivo --help"; exit 1; }
missing=0
while read -r option; do
  grep -qF -- "$option" "$work/options.txt" || { echo "FAIL: OPTIONS does not describe $option"; missing=1; }
done <"$work/help_options"
[ "$missing" -eq 0 ] && echo "manual_page_test: $(wc -l <"$work/help_options") options of --help described"
exit "$missing"
