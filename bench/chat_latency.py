#!/usr/bin/env python3
"""Keystroke latency of a chat between two NUV.EXE in network namespaces of
their own (the end-to-end rig): from posting a key-down into Alice's typing
box to the character showing in Bob's window, against the round trip of a
plain TCP echo between the same two namespaces, measured in the same run.
Both are timed from this script, so each figure carries one driver (or
socket) round trip; the driver's own round trip is printed beside them.

Builds nothing: run `make dist` first. Needs root (ip netns).
Usage: NUV_BUILD=build-x NUV_DIST=build-x/dist python3 bench/chat_latency.py [KEYS]
"""

import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from chatwindows import accept_chat  # noqa: E402
from benchpair import bench_pair  # noqa: E402
from benchrow import bench_row  # noqa: E402
from nuvdriver import stop_process, wait_for  # noqa: E402

ECHO_PORT = 2700
LETTERS = "abcdefghijklmnopqrstuvwxyz"

ECHO_SERVER = f"""
import socket
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("0.0.0.0", {ECHO_PORT}))
listener.listen(1)
print("ready", flush=True)
peer, _ = listener.accept()
peer.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
while True:
    data = peer.recv(64)
    if not data:
        break
    peer.sendall(data)
"""

ECHO_CLIENT = f"""
import socket, sys, time
peer = socket.create_connection((sys.argv[1], {ECHO_PORT}))
peer.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
for _ in range(int(sys.argv[2])):
    start = time.perf_counter()
    peer.sendall(b"k")
    peer.recv(64)
    print((time.perf_counter() - start) * 1000)
"""


def percentile(samples, fraction):
    ordered = sorted(samples)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def summary(samples):
    return statistics.median(samples), percentile(samples, 0.99)


def echo_round_trips(alice, bob, count):
    """Millisecond round trips of a one-byte TCP echo from Alice's namespace
    to a server in Bob's."""
    server = subprocess.Popen(["ip", "netns", "exec", bob.netns, sys.executable, "-c", ECHO_SERVER],
                              stdout=subprocess.PIPE, text=True)
    try:
        server.stdout.readline()
        done = subprocess.run(["ip", "netns", "exec", alice.netns, sys.executable, "-c", ECHO_CLIENT,
                               bob.address, str(count)], capture_output=True, text=True, check=True,
                              timeout=120)
        return [float(line) for line in done.stdout.split()]
    finally:
        stop_process(server)


def key_latencies(sender, receiver, count):
    """Milliseconds from posting each key into the sender's typing box until
    the receiver's box has grown by that character."""
    latencies = []
    shown = len(receiver.peer.title)
    for i in range(count):
        start = time.perf_counter()
        sender.typing.key(ord(LETTERS[i % len(LETTERS)].upper()))
        shown += 1
        while len(receiver.peer.title) < shown:
            pass
        latencies.append((time.perf_counter() - start) * 1000)
    return latencies


def driver_round_trips(side, count):
    samples = []
    for _ in range(count):
        start = time.perf_counter()
        side.peer.title
        samples.append((time.perf_counter() - start) * 1000)
    return samples


def run(pair, keys, display):
    pair.start("Alice")
    pair.start("Bob")
    pair.invite("Alice", "latency")
    wait_for(lambda: len(pair.blinking_icons("Bob", display)) >= 2, 60, lambda: "no invitation at Bob")
    alice, bob = accept_chat(pair, pair.open_invitation("Bob"), "Alice", "Bob")
    chat = key_latencies(alice, bob, keys)
    echo = echo_round_trips(pair.peer_of["Alice"], pair.peer_of["Bob"], keys)
    poll = driver_round_trips(bob, keys)
    return chat, echo, poll


def main():
    keys = int(sys.argv[1]) if len(sys.argv) > 1 else 300
    with bench_pair("chat") as (pair, display, _):
        chat, echo, poll = run(pair, keys, display)

    chat_median, chat_p99 = summary(chat)
    echo_median, echo_p99 = summary(echo)
    poll_median, poll_p99 = summary(poll)
    print(f"keys: {len(chat)}")
    print(f"chat key-down to peer window   median {chat_median:8.3f} ms   p99 {chat_p99:8.3f} ms")
    print(f"TCP echo round trip (baseline) median {echo_median:8.3f} ms   p99 {echo_p99:8.3f} ms")
    print(f"driver round trip (reading)    median {poll_median:8.3f} ms   p99 {poll_p99:8.3f} ms")
    print(f"ratio chat / echo              median {chat_median / echo_median:8.1f}      "
          f"p99 {chat_p99 / echo_p99:8.1f}")
    bench_row("chat key to peer window, median", chat_median, "TCP echo round trip", echo_median, "ms")
    bench_row("chat key to peer window, p99", chat_p99, "TCP echo round trip", echo_p99, "ms")


if __name__ == "__main__":
    main()
