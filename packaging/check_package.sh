#!/usr/bin/env bash
# Checks a built Debian package the way Debian's own tools do: lintian (no
# errors allowed; warnings and notes are printed), the desktop entry and the
# AppStream metadata through their validators, the manual page rendered by
# man (naming the package's folders), the icons present, libsdl2 among the dependencies, and the program
# running from the unpacked tree.
#
# Usage: packaging/check_package.sh build/kivotalk_VERSION_ARCH.deb
set -euo pipefail
deb=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== lintian"
lintian --fail-on error --display-info "$deb"

echo "== unpacked"
dpkg-deb -x "$deb" "$work/root"
root="$work/root"
desktop-file-validate "$root/usr/share/applications/kivotalk.desktop"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/kivo.6.gz" >"$work/man.txt" 2>"$work/man.warnings"
if [ -s "$work/man.warnings" ]; then
  cat "$work/man.warnings"
  exit 1
fi
grep -q "^EXIT STATUS" "$work/man.txt"
grep -qF "/usr/lib/kivotalk/frontends/kivo-window.so" "$work/man.txt"   # the package's own prefix
for size in 48 128 256; do
  file "$root/usr/share/icons/hicolor/${size}x${size}/apps/kivotalk.png" | grep -q "PNG image data, $size x $size"
done
dpkg-deb -f "$deb" Depends | tee "$work/depends"
grep -q "libsdl2" "$work/depends"
grep -q "libncursesw" "$work/depends"
if grep -q "graphviz" "$work/depends"; then echo "graphviz is recommended, not a dependency"; exit 1; fi
[ "$(dpkg-deb -f "$deb" Recommends)" = "graphviz" ]
"$root/usr/bin/kivo" --version
printf '\rhello there\r#QUIT\r' | "$root/usr/bin/kivo" --headless --no-recovery | grep -q "KIVO: HELLO THERE."
echo "check_package: $(basename "$deb") passed"
