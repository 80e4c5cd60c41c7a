#!/usr/bin/env bash
# Copies the README's pictures, which the end-to-end tests leave in
# $NUV_BUILD/screenshots (main window, chat, transfer, scanner), into
# docs/screenshots, stripped and reduced to a palette to stay small.
# Run after `make test` (or the tests test_chat, test_files, test_scanner).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
from=${NUV_BUILD:-$top/build}/screenshots
to=$top/docs/screenshots
mkdir -p "$to"
found=0
for picture in "$from"/*.png; do
    [ -e "$picture" ] || continue
    convert "$picture" -strip -colors 256 "PNG8:$to/$(basename "$picture")"
    echo "$to/$(basename "$picture")"
    found=1
done
[ $found = 1 ] || { echo "no pictures in $from: run the end-to-end tests first" >&2; exit 1; }
