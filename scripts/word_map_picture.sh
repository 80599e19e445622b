#!/usr/bin/env bash
# Makes docs/word-map.png: the word map of a real vocabulary, learned by
# #TEXT from 1 MB of quotations (Debian's fortunes package: its files of
# quotations, the "%" lines between them left out), the 60 words with most
# links, drawn by Graphviz's dot.
# Usage: scripts/word_map_picture.sh [KIVO_BINARY] [OUTPUT]   (build/kivo, docs/word-map.png)
# Needs fortunes, graphviz and ImageMagick.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
kivo=$(realpath "${1:-$root/build/kivo}")
output=$(realpath -m "${2:-$root/docs/word-map.png}")
quotes=/usr/share/games/fortunes
[ -d "$quotes" ] || { echo "word_map_picture: apt-get install fortunes"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for f in literature wisdom people cookie humorists kids education food fortunes love pets work platitudes science \
         songs-poems miscellaneous art; do
  if [ -f "$quotes/$f" ]; then grep -v '^%$' "$quotes/$f"; fi
done >all.txt
head -c 1048576 all.txt >QUOTES.TXT

printf ' #TEXT\rQUOTES.TXT\r#SAVE\rQUOTES\r#QUIT\r' | "$kivo" --headless --no-recovery --fast >/dev/null
"$kivo" --map --top 60 QUOTES.KV | dot -Tpng >map.png
convert map.png -colors 64 "PNG8:$output"   # a third of the size, no visible change
echo "word_map_picture: $output from $(wc -c <QUOTES.TXT) bytes of text"
