#!/usr/bin/env bash
# Times loading, sorting and painting a contact list of 1,000 and of 10,000
# contacts under Wine, against reading the same list.dat, in a scratch
# folder. Builds nothing: build the client tree first.
# Usage: bench/roster.sh [BUILD_DIR] [ROUNDS]   e.g. bench/roster.sh build 5
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
rounds=${2:-5}
bench=$build/win/bin/roster_bench.exe
[ -f "$bench" ] || { echo "missing $bench: build the client tree first" >&2; exit 1; }

work=$(mktemp -d /tmp/nuv-roster-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$build"/win/bin/*.dll "$bench" "$work"/

export NUV_BUILD=$build
cd "$work"
"$repo/tools/wine-run" "$work/roster_bench.exe" "$rounds"
