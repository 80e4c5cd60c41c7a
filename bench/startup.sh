#!/usr/bin/env bash
# Times NUV.EXE from its start to the first paint of its main window against
# a minimal Win32 window program, both started and watched the same way by
# one spy in the same Wine, in turn. NUV runs from a copy of the
# distribution with a server address where nothing listens, so nothing
# waits for a server. Builds nothing: `make dist` first.
# Usage: bench/startup.sh [BUILD_DIR] [ROUNDS]   e.g. bench/startup.sh build 21
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
rounds=${2:-21}
dist=${NUV_DIST:-$repo/dist/NUV}
spy=$build/win/bin/startup_spy.exe
minimal=$build/win/bin/minimal_window.exe
for file in "$spy" "$minimal" "$dist/NUV.EXE"; do
    [ -f "$file" ] || { echo "missing $file: run make dist first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/nuv-startup-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/nuv" "$work/minimal"
cp -r "$dist"/. "$work/nuv/"
printf '[Server]\r\n1=127.0.0.1\r\n' >"$work/nuv/NUV.ini"
cp "$minimal" "$work/minimal/"
cp "$build"/win/bin/*.dll "$work/minimal/" 2>/dev/null || true
cp "$spy" "$work/"

export NUV_BUILD=$build
cd "$work"
"$repo/tools/wine-run" "$work/startup_spy.exe" "$rounds" 'Z:'"$(echo "$work/nuv" | tr / '\\')" \
    'Z:'"$(echo "$work/minimal" | tr / '\\')"
