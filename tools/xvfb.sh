# Sourced: gives the caller an X display. Uses $DISPLAY when set, otherwise
# starts a private Xvfb on a free display and stops it when the caller exits.
nuv_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    local n=90
    while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
    Xvfb :$n -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    NUV_XVFB_PID=$!
    export DISPLAY=:$n
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && return 0; sleep 0.1; done
    echo "Xvfb did not start on :$n" >&2
    return 1
}
