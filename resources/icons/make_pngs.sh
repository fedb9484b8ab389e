#!/bin/sh
# Renders the application icon's PNG sizes from kestrane.svg (rsvg-convert: Debian's librsvg2-bin).
set -eu
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" kestrane.svg -o "kestrane-$size.png"
done
