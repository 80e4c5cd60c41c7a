#!/usr/bin/env bash
# Writes the functions of the system DLLs NUV imports that Windows XP SP3
# lacks: every function the MinGW-w64 headers on this machine declare for
# Windows 10 (_WIN32_WINNT 0x0A00) but not for XP SP3 (_WIN32_WINNT 0x0501,
# NTDDI_VERSION 0x05010300). GCC's -aux-info lists every prototype a C file
# sees; the headers are those of the DLLs tools/check-imports.sh allows.
# GetTickCount64 comes first: it is the one the posix-thread runtime brought.
#   tools/list-after-xp.sh > tools/after-xp-functions.txt
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/probe.c" <<'C'
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <mmsystem.h>
#include <wincrypt.h>
#include <wininet.h>
#include <winver.h>
#include <imm.h>
#include <psapi.h>
#include <ole2.h>
#include <oleauto.h>
C
declared() {
    i686-w64-mingw32-gcc-win32 -fsyntax-only -aux-info "$work/$1.txt" \
        -D_WIN32_WINNT="$1" -DWINVER="$1" -DNTDDI_VERSION="$2" -D_WIN32_IE=0x0A00 "$work/probe.c"
    # "/* file:line:NC */ extern TYPE NAME (ARGS);": the name before the first "(".
    sed -n 's|^/\*[^*]*\*/ *||; s|^[^(]*[^A-Za-z0-9_(]\([A-Za-z_][A-Za-z0-9_]*\) *(.*|\1|p' "$work/$1.txt" | sort -u
}
declared 0x0501 0x05010300 > "$work/xp"
declared 0x0A00 0x0A000000 > "$work/ten"
echo "# Functions of Windows' own DLLs that Windows XP SP3 lacks, one a line."
echo "# Made by tools/list-after-xp.sh from the MinGW-w64 headers; do not edit."
echo GetTickCount64
comm -13 "$work/xp" "$work/ten" | grep -vx GetTickCount64
