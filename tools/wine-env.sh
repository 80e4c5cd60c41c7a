# Sourced by the scripts that run Windows programs: one Wine prefix per
# build tree, no debug chatter, no Mono/Gecko install prompts.
: "${NUV_BUILD:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}"
export WINEPREFIX="${WINEPREFIX:-$NUV_BUILD/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win32 2>/dev/null || true

# Creates the prefix once. wineserver and the boot are started detached from
# our stdout, or a caller reading our output would never see end-of-file.
nuv_wine_prefix() {
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.nuv-booted" ]; then
            wineserver -p30 </dev/null >/dev/null 2>&1
            wine wineboot -i </dev/null >/dev/null 2>&1
            wineserver -w </dev/null >/dev/null 2>&1
            touch "$WINEPREFIX/.nuv-booted"
        fi
    ) 9>"$WINEPREFIX.lock"
    wineserver -p30 </dev/null >/dev/null 2>&1 &
    wait $! 2>/dev/null || true
}
