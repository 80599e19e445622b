#!/usr/bin/env bash
# make install and make uninstall into a scratch DESTDIR: the installed
# program runs, finds its front-end modules in the installed tree (not in the
# build folder), the icons are sharp, the manual page (naming the folders under the prefix it was
# installed to) and the desktop files are in place, and the uninstall leaves
# no file of Kivotalk behind and no folder the install created, but keeps the
# folders that were there before, also after two installs in a row and after
# an install for the package (make package) in between.
#
# Usage: install_test.sh BUILD_DIR SOURCE_DIR [MODULE...]
# (MODULE: the front-end modules the build made, kivo-window.so and
# kivo-terminal.so in a build with SDL2 and ncursesw)
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
modules=("${@:3}")
work=$(mktemp -d)
record="$build/install_record.txt"
manifest="$build/install_manifest.txt"
# The test installs through the same build folder as a person would: keep
# their record and manifest, so that their make uninstall still undoes their
# install.
for kept in "$record" "$manifest"; do
  [ -e "$kept" ] && cp "$kept" "$work/$(basename "$kept").kept"
done
restore() {
  for kept in "$record" "$manifest"; do
    if [ -e "$work/$(basename "$kept").kept" ]; then cp "$work/$(basename "$kept").kept" "$kept"; else rm -f "$kept"; fi
  done
  rm -rf "$work"
}
trap restore EXIT
export XDG_STATE_HOME="$work/state"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

install() { DESTDIR="$1" cmake --install "$build" --prefix "$2" >"$work/install.log"; }
uninstall() { DESTDIR="$1" cmake -DRECORD="$record" -P "$source/packaging/uninstall.cmake" >/dev/null; }

root="$work/root"
install "$root" /usr

for file in usr/bin/kivo usr/games/kivo "${modules[@]/#/usr/lib/kivotalk/frontends/}" usr/share/man/man6/kivo.6.gz \
            usr/share/applications/kivotalk.desktop usr/share/metainfo/org.kivotalk.kivotalk.metainfo.xml \
            usr/share/icons/hicolor/48x48/apps/kivotalk.png usr/share/icons/hicolor/128x128/apps/kivotalk.png \
            usr/share/icons/hicolor/256x256/apps/kivotalk.png usr/share/doc/kivotalk/copyright \
            usr/share/doc/kivotalk/README.md usr/share/doc/kivotalk/changelog.Debian.gz; do
  [ -e "$root/$file" ] || fail "make install left out $file"
done

# Every icon is sharp: drawn in the emblem's three colours (blue, light grey,
# yellow), with no pixel blended from them as a scaled-down picture has.
for size in 48 128 256; do
  colours=$(identify -format '%k' "$root/usr/share/icons/hicolor/${size}x${size}/apps/kivotalk.png")
  [ "$colours" = 3 ] || fail "the ${size}x${size} icon has $colours colours, not the emblem's 3"
done

printf '\rhello there\r#QUIT\r' | "$root/usr/games/kivo" --headless >"$work/page" || fail "the installed kivo --headless failed"
grep -q "KIVO: HELLO THERE." "$work/page" || fail "the installed kivo did not answer: $(cat "$work/page")"

# --terminal without a terminal: the module is loaded, then declines.
if [[ " ${modules[*]} " == *" kivo-terminal.so "* ]]; then
  LD_DEBUG=files "$root/usr/bin/kivo" --terminal </dev/null >/dev/null 2>"$work/trace" || true
  grep -q "file=$root/usr/lib/kivotalk/frontends/kivo-terminal.so" "$work/trace" ||
    fail "the installed kivo did not load its terminal module from $root/usr/lib/kivotalk/frontends"
fi

# The manual names the folders under the prefix of the install, and the
# version the program gives.
manual_names() {
  MANWIDTH=200 man -l "$1" 2>/dev/null | grep -qF "$2" || fail "the manual installed in $1 does not name $2"
}
manual_names "$root/usr/share/man/man6/kivo.6.gz" /usr/lib/kivotalk/frontends/kivo-window.so
manual_names "$root/usr/share/man/man6/kivo.6.gz" /usr/share/doc/kivotalk/README.md
version=$("$root/usr/bin/kivo" --version) && [ -n "${version#kivo }" ] || fail "kivo --version gave '$version'"
manual_names "$root/usr/share/man/man6/kivo.6.gz" "Kivotalk ${version#kivo }  "

# Installed twice, into a DESTDIR that did not exist: the uninstall leaves
# nothing, not even the DESTDIR.
install "$root" /usr
uninstall "$root"
[ ! -e "$root" ] || fail "make uninstall left: $(find "$root")"
[ ! -e "$record" ] || fail "make uninstall left its record"

# Folders that were there before stay, empty or not; so does the record of
# the last install while CPack installs into its staging folder.
kept="$work/kept"
mkdir -p "$kept/usr/local/games" "$kept/usr/local/share/applications" "$kept/usr/local/share/doc/other"
before=$(cd "$kept" && find . | sort)
install "$kept" /usr/local
manual_names "$kept/usr/local/share/man/man6/kivo.6.gz" /usr/local/lib/kivotalk/frontends/kivo-terminal.so
cp "$record" "$work/record.before"
install "$build/_CPack_Packages/install-test" /usr
rm -rf "$build/_CPack_Packages/install-test"
rmdir "$build/_CPack_Packages" 2>/dev/null || true
cmp -s "$record" "$work/record.before" || fail "an install for the package replaced the record of make install"
uninstall "$kept"
after=$(cd "$kept" && find . | sort)
[ "$after" = "$before" ] || fail "make uninstall did not leave the folders as they were before: $(diff <(echo "$before") <(echo "$after"))"

[ "$failures" -eq 0 ] && echo "install_test: all passed"
exit $((failures > 0))
