#!/usr/bin/env bash
# check_install.sh CMAKE BUILD_DIR PREFIX DESKTOP_FILE_VALIDATE
set -euo pipefail
cmake=$1 build=$2 prefix=$3 validate=$4

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

[ -f "$prefix/bin/kestrane" ] && [ -x "$prefix/bin/kestrane" ] || fail "bin/kestrane is missing or not executable"

entry=$prefix/share/applications/kestrane.desktop
[ -f "$entry" ] || fail "share/applications/kestrane.desktop is missing"
[ -n "$validate" ] && [ -x "$validate" ] || fail "desktop-file-validate not found (package desktop-file-utils)"
"$validate" "$entry" || fail "desktop-file-validate refuses $entry"
grep -qx 'Exec=kestrane' "$entry" || fail "the entry does not start kestrane"
grep -qx 'Icon=kestrane' "$entry" || fail "the entry does not name the kestrane icon"

icons=$prefix/share/icons/hicolor
[ -f "$icons/scalable/apps/kestrane.svg" ] || fail "scalable icon missing"
for size in 16 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/kestrane.png
    [ -f "$png" ] || fail "$png missing"
    # The PNG's own width and height (big-endian, bytes 16 to 23) match its folder.
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x${height}"
done
rm -rf "$prefix"
echo "installed layout OK"
