#!/usr/bin/env bash
# Runs the load driver against a fresh nuvd (temporary database) and against
# the echo baseline, both started here and stopped at the end. Builds nothing:
# build the host tree first. Usage: bench/run.sh [BUILD_DIR] [driver flags...]
# e.g. bench/run.sh build/host --clients 1000 --messages 10
set -eu
build=${1:-build/host}
shift || true
nuvd=$build/server/nuvd
driver=$build/bench/nuvd_load
echo_server=$build/bench/echo_baseline
for program in "$nuvd" "$driver" "$echo_server"; do
    [ -x "$program" ] || { echo "missing $program: build the host tree first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/nuvd-bench-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
port=$(free_port)
baseline_port=$(free_port)

"$nuvd" serve --listen 127.0.0.1 --port "$port" --db "$work/nuvd.db" --idle-timeout 600 2>"$work/nuvd.log" &
pids+=($!); nuvd_pid=$!
"$echo_server" "$baseline_port" &
pids+=($!); echo_pid=$!

for _ in $(seq 100); do
    grep -q "listening on" "$work/nuvd.log" 2>/dev/null && break
    sleep 0.1
done

"$driver" --port "$port" --pid "$nuvd_pid" --baseline-port "$baseline_port" --baseline-pid "$echo_pid" "$@"
