#!/usr/bin/env bash
# make install and make uninstall into a scratch DESTDIR: the installed
# program runs, finds its front-end modules in the installed tree (not in the
# build folder), the manual page and the desktop files are in place, and the
# uninstall leaves no file of Kivotalk behind.
#
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
manifest="$build/install_manifest.txt"
# The test installs through the same build folder as a person would: keep
# their manifest, so that their make uninstall still undoes their install.
[ -e "$manifest" ] && cp "$manifest" "$work/manifest.kept"
restore() {
  if [ -e "$work/manifest.kept" ]; then cp "$work/manifest.kept" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
trap restore EXIT
export XDG_STATE_HOME="$work/state"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log"

for file in usr/bin/kivo usr/games/kivo usr/lib/kivotalk/frontends/kivo-window.so \
            usr/lib/kivotalk/frontends/kivo-terminal.so usr/share/man/man6/kivo.6.gz \
            usr/share/applications/kivotalk.desktop usr/share/metainfo/org.kivotalk.kivotalk.metainfo.xml \
            usr/share/icons/hicolor/48x48/apps/kivotalk.png usr/share/icons/hicolor/128x128/apps/kivotalk.png \
            usr/share/icons/hicolor/256x256/apps/kivotalk.png usr/share/doc/kivotalk/copyright \
            usr/share/doc/kivotalk/README.md usr/share/doc/kivotalk/changelog.Debian.gz; do
  [ -e "$root/$file" ] || fail "make install left out $file"
done

printf '\rhello there\r#QUIT\r' | "$root/usr/games/kivo" --headless >"$work/page" || fail "the installed kivo --headless failed"
grep -q "KIVO: HELLO THERE." "$work/page" || fail "the installed kivo did not answer: $(cat "$work/page")"

# --terminal without a terminal: the module is loaded, then declines.
LD_DEBUG=files "$root/usr/bin/kivo" --terminal </dev/null >/dev/null 2>"$work/trace" || true
grep -q "file=$root/usr/lib/kivotalk/frontends/kivo-terminal.so" "$work/trace" ||
  fail "the installed kivo did not load its terminal module from $root/usr/lib/kivotalk/frontends"

DESTDIR="$root" cmake -DMANIFEST="$manifest" -P "$source/packaging/uninstall.cmake" >/dev/null
left=$(find "$root" -type f -o -type l -o -type d -name kivotalk)
[ -z "$left" ] || fail "make uninstall left: $left"

[ "$failures" -eq 0 ] && echo "install_test: all passed"
exit $((failures > 0))
