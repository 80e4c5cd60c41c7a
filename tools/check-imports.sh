#!/usr/bin/env bash
# Fails when a program or DLL in the given folder imports anything but
# Windows' own DLLs and ours: the distribution must run on a bare Windows
# with no compiler runtime beside it.
set -u
folder=${1:?usage: check-imports.sh FOLDER}
allowed='^(kernel32|user32|gdi32|shell32|comctl32|comdlg32|winmm|ole32|oleaut32|advapi32|crypt32|ws2_32|wsock32|wininet|msvcrt|version|shlwapi|imm32|psapi)\.dll$'
ours='^(roster|parley|sonar|enlist|iconpack|conduit|facade|courier|unace)\.dll$'
bad=0
for binary in "$folder"/*.exe "$folder"/*.EXE "$folder"/*.dll; do
    [ -e "$binary" ] || continue
    for dll in $(i686-w64-mingw32-objdump -p "$binary" | awk '/DLL Name:/ {print tolower($3)}'); do
        if ! [[ $dll =~ $allowed || $dll =~ $ours ]]; then
            echo "$(basename "$binary") imports $dll"
            bad=1
        fi
    done
done
[ $bad -eq 0 ] && echo "imports of $folder: system and NUV DLLs only"
exit $bad
