#!/usr/bin/env bash
# Makes a delay-import library for one of Windows' own DLLs: a binary linked
# with it loads the DLL on its first call into it, not at its start.
#   delay-import-lib.sh DLLTOOL DLL_NAME OUTPUT FUNCTION@ARGBYTES...
# Each function as the compiler calls it (PlaySoundA@12); the DLL exports it
# without the @ part (--kill-at).
set -eu
dlltool=$1 dll=$2 output=$3
shift 3
def=$output.def
{
    echo "LIBRARY $dll"
    echo "EXPORTS"
    printf '%s\n' "$@"
} >"$def"
"$dlltool" --kill-at --input-def "$def" --output-delaylib "$output"
