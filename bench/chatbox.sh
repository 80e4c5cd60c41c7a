#!/usr/bin/env bash
# Times one received key's append to the chat's rich edit box against an
# edit control, by paragraph length, under Wine. Builds nothing: build the
# client tree first. Usage: bench/chatbox.sh [BUILD_DIR]
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
bench=$build/win/bin/chatbox_bench.exe
[ -f "$bench" ] || { echo "missing $bench: build the client tree first" >&2; exit 1; }
export NUV_BUILD=$build
"$repo/tools/wine-run" "$bench"
