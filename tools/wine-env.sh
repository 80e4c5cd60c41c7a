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
        if [ ! -f "$WINEPREFIX/.nuv-prefix-1" ]; then
            wineserver -p30 </dev/null >/dev/null 2>&1
            wine wineboot -i </dev/null >/dev/null 2>&1
            # Windows left to a window manager wait up to two seconds for it
            # on every hide and close; under Xvfb there is none. A prefix
            # for a real desktop keeps them managed (NUV_WINE_MANAGED=1).
            if [ "${NUV_WINE_MANAGED:-0}" != 1 ]; then
                wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
                    </dev/null >/dev/null 2>&1
            fi
            wineserver -w </dev/null >/dev/null 2>&1
            touch "$WINEPREFIX/.nuv-prefix-1"
        fi
        # A crashing program ends at once, its exit status failing the test,
        # after Wine's "Unhandled ... at address ... (thread ...)" line. The
        # debugger Wine would start instead hangs until the test's timeout:
        # its crash dialog waits for a click under Xvfb, and attaching never
        # ends when the crash comes while the loader lock is held (a thread
        # left running in an unloaded DLL). Backtraces: run under winedbg.
        if [ ! -f "$WINEPREFIX/.nuv-prefix-crash-1" ]; then
            wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
                /v Debugger /d '' /f </dev/null >/dev/null 2>&1 \
                && wineserver -w </dev/null >/dev/null 2>&1 \
                && touch "$WINEPREFIX/.nuv-prefix-crash-1"
        fi
    ) 9>"$WINEPREFIX.lock"
    wineserver -p30 </dev/null >/dev/null 2>&1 &
    wait $! 2>/dev/null || true
}
