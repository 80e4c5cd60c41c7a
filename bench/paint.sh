#!/usr/bin/env bash
# Times a full repaint of the main window against a BitBlt baseline under
# Wine, in a scratch folder with a generated skin. Builds nothing: build the
# client tree first. Usage: bench/paint.sh [BUILD_DIR] [ROUNDS] [BATCH]
# e.g. bench/paint.sh build 41 40
#
# A WM_PAINT asks the Wine server, another process, several times; a BitBlt
# never leaves the program. How long an idle core takes to wake for the
# server would otherwise decide the figure: on this machine it makes a
# paint three to seven times slower, and varies with the machine's other
# load. So the judged run keeps idle cores awake (/dev/cpu_dma_latency at 0,
# root only), as the transfer benchmark does, and a second run leaves them
# to sleep, for reference. NUV_BENCH_IDLE_CORES=1 runs only the second.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
rounds=${2:-41}
batch=${3:-40}
bench=$build/win/bin/paint_bench.exe
[ -f "$bench" ] || { echo "missing $bench: build the client tree first" >&2; exit 1; }

work=$(mktemp -d /tmp/nuv-paint-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$build"/win/bin/*.dll "$work"/ 2>/dev/null || true
mkdir -p "$work/skins" "$work/ads"
# A skin of the usual proportions: a 124-pixel top, a 16-pixel tile, a
# 48-pixel bottom, each with a gradient so nothing compresses to a fill.
convert -size 199x124 gradient:navy-black "BMP3:$work/skins/Bench-T.bmp"
convert -size 199x16 gradient:gray20-black "BMP3:$work/skins/Bench-M.bmp"
convert -size 199x48 gradient:black-navy "BMP3:$work/skins/Bench-B.bmp"
convert -size 176x48 gradient:yellow-red "BMP3:$work/ads/ad000.ad"
printf '[Window]\r\nSkinM=Bench\r\n' >"$work/NUV.ini"

export NUV_BUILD=$build
cd "$work"
# Held on descriptor 3 by this shell alone: Wine's helper processes outlive
# the program, and would hold it past the run if they inherited it.
if [ "${NUV_BENCH_IDLE_CORES:-}" != 1 ] && [ -w /dev/cpu_dma_latency ]; then
    exec 3>/dev/cpu_dma_latency
    printf 0 >&3
    "$repo/tools/wine-run" "$bench" "$rounds" "$batch" 3>&-
    exec 3>&-
    "$repo/tools/wine-run" "$bench" "$rounds" "$batch" "cores left to sleep"
else
    echo "idle cores are left to sleep: the paint waits for them to wake"
    "$repo/tools/wine-run" "$bench" "$rounds" "$batch"
fi
