# Sourced: gives the caller an X display. Uses $DISPLAY when set, otherwise
# starts a private Xvfb on a free display and stops it when the caller exits.
# Xvfb picks the free display itself (-displayfd) and writes its number once
# it listens: two runs that looked for a free number at the same moment
# could otherwise take the same one, and one would draw on the other's
# server and lose its windows when that server ends.
nuv_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    local answer number
    answer=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$answer" </dev/null >/dev/null 2>&1 &
    NUV_XVFB_PID=$!
    for _ in $(seq 100); do
        number=$(head -n 1 "$answer")
        if [ -n "$number" ] && [ "$(wc -l <"$answer")" -ge 1 ]; then
            rm -f "$answer"
            export DISPLAY=:$number
            return 0
        fi
        kill -0 "$NUV_XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$answer"
    echo "Xvfb did not start" >&2
    return 1
}
