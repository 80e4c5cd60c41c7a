#!/usr/bin/env bash
# Runs the load driver against a fresh nuvd (temporary database) and against
# the echo baseline, both started here and stopped at the end. Builds nothing:
# build the host tree first. Usage: bench/run.sh [BUILD_DIR] [--two-nodes] [driver flags...]
# e.g. bench/run.sh build/host --clients 1000 --messages 10
# --two-nodes: two nodes on one throwaway PostgreSQL cluster instead of one
# node on SQLite; the same clients run against node 1 alone, then split over
# both, and both figures are printed.
# --fleet N: N nodes on one throwaway PostgreSQL cluster take every client at
# once (e.g. --fleet 3 --clients 50000), from several driver processes, beside
# a node of its own that first takes one node's share alone.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/host}
shift || true
two_nodes=
fleet=
if [ "${1:-}" = "--two-nodes" ]; then
    two_nodes=1
    shift
elif [ "${1:-}" = "--fleet" ]; then
    fleet=$2
    shift 2
fi
nuvd=$build/server/nuvd
driver=$build/bench/nuvd_load
echo_server=$build/bench/echo_baseline
for program in "$nuvd" "$driver" "$echo_server"; do
    [ -x "$program" ] || { echo "missing $program: build the host tree first" >&2; exit 1; }
done

# Each client is a descriptor in the driver and one in the server (or the
# echo baseline); the servers and the driver raise their soft limits to this.
if ! ulimit -Hn 1048576 2>/dev/null; then
    echo "cannot raise the descriptor limit above $(ulimit -Hn): fewer clients will fit" >&2
fi

work=$(mktemp -d /tmp/nuvd-bench-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    [ -n "${pg:-}" ] && "$here/../tools/pg-cluster.sh" stop "$pg"
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# start_node NAME [nuvd options...]: starts a node, waits until it listens,
# sets node_port and node_pid.
start_node() {
    local name=$1
    shift
    node_port=$(free_port)
    # Every client of the load comes from one address and sends as fast as
    # it can: the limits against abuse are lifted.
    "$nuvd" serve --listen 127.0.0.1 --port "$node_port" --idle-timeout 600 \
        --connections-per-address 1000000 --hashes-per-address 1000000 --signups-per-hour 1000000 \
        --relays-per-minute 1000000 --mailbox-cap 1000000 --mailbox-cap-per-sender 1000000 \
        "$@" 2>"$work/$name.log" &
    node_pid=$!
    pids+=($node_pid)
    for _ in $(seq 100); do
        grep -q "listening on" "$work/$name.log" 2>/dev/null && return
        sleep 0.1
    done
    echo "$name did not start: $(cat "$work/$name.log")" >&2
    exit 1
}

baseline_port=$(free_port)
"$echo_server" "$baseline_port" &
pids+=($!); echo_pid=$!

if [ -n "$two_nodes$fleet" ]; then
    # Its own folder: the cluster's user must reach it.
    pg=$(mktemp -d /tmp/nuvd-pg-XXXXXX)
    conninfo=$("$here/../tools/pg-cluster.sh" start "$pg")
fi

if [ -n "$fleet" ]; then
    echo "storage: PostgreSQL (throwaway cluster without fsync), $fleet nodes and one alone"
    start_node solo --storage postgresql --db "$conninfo" --node solo
    nodes=(--solo "$node_port:$node_pid")
    for n in $(seq "$fleet"); do
        start_node "node$n" --storage postgresql --db "$conninfo" --node "node$n"
        nodes+=(--node "$node_port:$node_pid")
    done
    "$driver" fleet --db "$conninfo" "${nodes[@]}" "$@"
elif [ -n "$two_nodes" ]; then
    echo "storage: PostgreSQL (throwaway cluster without fsync), two nodes"
    start_node node1 --storage postgresql --db "$conninfo" --node node1
    port=$node_port; nuvd_pid=$node_pid
    start_node node2 --storage postgresql --db "$conninfo" --node node2
    "$driver" --port "$port" --pid "$nuvd_pid" --second-port "$node_port" --second-pid "$node_pid" \
        --baseline-port "$baseline_port" --baseline-pid "$echo_pid" --storage postgresql --db "$conninfo" "$@"
else
    start_node nuvd --db "$work/nuvd.db"
    "$driver" --port "$node_port" --pid "$node_pid" --baseline-port "$baseline_port" --baseline-pid "$echo_pid" \
        --db "$work/nuvd.db" "$@"
fi
