#!/usr/bin/env bash
# Fails when a program or DLL in the given folder imports anything but
# Windows' own DLLs and ours: the distribution must run on a bare Windows
# with no compiler runtime beside it.
# Given the distribution folder and its installer too, it lists every
# function each shipped binary imports, at its start or on first use
# (delay imports, tools/delay-imports.py), and fails on any that Windows XP SP3
# lacks (tools/after-xp-functions.txt, made by tools/list-after-xp.sh), on
# debugging sections left in a shipped binary, and on a download too big:
# the folder at most 3 MB, the installer at most 1 MB.
set -u
folder=${1:?usage: check-imports.sh FOLDER [DIST_FOLDER INSTALLER]}
dist=${2:-}
installer=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
allowed='^(kernel32|user32|gdi32|shell32|comctl32|comdlg32|winmm|ole32|oleaut32|advapi32|crypt32|ws2_32|wsock32|wininet|msvcrt|version|shlwapi|imm32|psapi)\.dll$'
ours='^(roster|parley|sonar|enlist|iconpack|conduit|facade|courier|unace)\.dll$'
max_dist=3000000
max_installer=1000000
bad=0
binaries=()
for binary in "$folder"/*.exe "$folder"/*.EXE "$folder"/*.dll; do
    [ -e "$binary" ] && binaries+=("$binary")
done
delayed=$("$here/delay-imports.py" "${binaries[@]}") || bad=1
for binary in "${binaries[@]}"; do
    for dll in $(i686-w64-mingw32-objdump -p "$binary" | awk '/DLL Name:/ {print tolower($3)}') \
        $(echo "$delayed" | awk -v binary="$(basename "$binary")" '$1 == binary {print $2}' | sort -u); do
        if ! [[ $dll =~ $allowed || $dll =~ $ours ]]; then
            echo "$(basename "$binary") imports $dll"
            bad=1
        fi
    done
done
[ $bad -eq 0 ] && echo "imports of $folder: system and NUV DLLs only"
[ -n "$dist" ] || exit $bad

# "BINARY DLL FUNCTION" for every function a binary imports by name.
imported_functions() {
    i686-w64-mingw32-objdump -p "$1" | awk -v binary="$(basename "$1")" '
        /^The Import Tables/ { imports = 1 }
        /^The Export Tables/ { imports = 0 }
        imports && /DLL Name:/ { dll = tolower($3); next }
        imports && dll != "" && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ && NF == 3 { print binary, dll, $3 }'
}

shipped=()
for binary in "$dist"/*.exe "$dist"/*.EXE "$dist"/*.dll "$installer"; do
    [ -f "$binary" ] && shipped+=("$binary")
done
if [ ${#shipped[@]} -eq 0 ] || [ ! -f "$installer" ]; then
    echo "no distribution in $dist or no installer $installer: run make dist first"
    exit 1
fi
listing=$(for binary in "${shipped[@]}"; do imported_functions "$binary"; done)
delay_listing=$("$here/delay-imports.py" "${shipped[@]}") || bad=1
listing=$(printf '%s\n%s\n' "$listing" "$delay_listing" | sed '/^$/d')
echo "$listing"
after_xp=$(grep -v '^#' "$here/after-xp-functions.txt")
too_new=$(awk 'NR == FNR { later[$1] = 1; next } $3 in later' <(echo "$after_xp") <(echo "$listing"))
if [ -n "$too_new" ]; then
    echo "functions Windows XP SP3 lacks:"
    echo "$too_new"
    bad=1
else
    echo "$(echo "$listing" | wc -l) imports of ${#shipped[@]} shipped binaries: all in Windows XP SP3"
fi

for binary in "${shipped[@]}"; do
    if i686-w64-mingw32-objdump -h "$binary" | grep -q ' \.debug_'; then
        echo "$(basename "$binary") is not stripped"
        bad=1
    fi
done

dist_size=$(du -sb "$dist" | cut -f1)
installer_size=$(stat -c %s "$installer")
echo "$dist: $dist_size bytes (at most $max_dist), $(basename "$installer"): $installer_size bytes (at most $max_installer)"
if [ "$dist_size" -gt $max_dist ] || [ "$installer_size" -gt $max_installer ]; then
    echo "the download is too big"
    bad=1
fi
exit $bad
