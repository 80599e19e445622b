#!/usr/bin/env bash
# Writes the two 10 MB English texts that the import is timed on into
# FOLDER, made from text the system's Debian packages hold (no corpus is
# kept in the repository):
#   fortunes.txt  the fortunes package's files: short lines, many commas;
#   licences.txt  the licence texts and the packages' copyright files: long
#                 lines of running prose.
# Each is its sources in name order, repeated until 10,000,000 bytes.
# Usage: make_texts.sh FOLDER
set -euo pipefail
folder=${1:?usage: make_texts.sh FOLDER}
size=10000000
mkdir -p "$folder"

# Repeats the files named on standard input until `size` bytes are out.
repeat_to_size() {
  mapfile -t sources
  [ ${#sources[@]} -gt 0 ] || { echo "make_texts.sh: no source files" >&2; exit 1; }
  while cat "${sources[@]}"; do :; done 2>/dev/null | head -c "$size" || true
}

# The fortune files are those without an extension (the .dat indexes and
# the .u8 links are left out).
find -L /usr/share/games/fortunes -maxdepth 1 -type f ! -name '*.*' | LC_ALL=C sort |
  repeat_to_size >"$folder/fortunes.txt"
{
  find -L /usr/share/common-licenses -maxdepth 1 -type f
  find -L /usr/share/doc -mindepth 2 -maxdepth 2 -type f -name copyright
} | LC_ALL=C sort | repeat_to_size >"$folder/licences.txt"

for text in fortunes licences; do
  [ "$(stat -c %s "$folder/$text.txt")" -eq "$size" ] || { echo "make_texts.sh: $text.txt is short" >&2; exit 1; }
done
