#!/usr/bin/env bash
# filelists.sh DIST OUT: writes the installer's two file lists from the
# distribution folder, so the uninstaller removes exactly what was installed
# and leaves the player's own files (settings, contacts, logs) alone.
#   OUT/install.nsh    SetOutPath/File lines, one folder at a time
#   OUT/uninstall.nsh  Delete lines, then RMDir of each folder, deepest first
set -eu
dist=$(cd "$1" && pwd)
out=$2
mkdir -p "$out"
cd "$dist"

winpath() { printf '%s' "${1#./}" | tr / '\\'; }

{
    find . -type d | LC_ALL=C sort | while read -r dir; do
        sub=$(winpath "$dir")
        [ "$dir" = . ] && echo 'SetOutPath "$INSTDIR"' || echo "SetOutPath \"\$INSTDIR\\$sub\""
        find "$dir" -maxdepth 1 -type f | LC_ALL=C sort | while read -r file; do
            echo "File \"$dist/${file#./}\""
        done
    done
} >"$out/install.nsh"

{
    find . -type f | LC_ALL=C sort | while read -r file; do
        echo "Delete \"\$INSTDIR\\$(winpath "$file")\""
    done
    # Folders only go when empty: a player's own file in them keeps them.
    find . -mindepth 1 -type d | LC_ALL=C sort -r | while read -r dir; do
        echo "RMDir \"\$INSTDIR\\$(winpath "$dir")\""
    done
} >"$out/uninstall.nsh"
