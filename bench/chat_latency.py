#!/usr/bin/env python3
"""Keystroke latency of a chat between two NUV.EXE in network namespaces of
their own (the end-to-end rig): from posting a key-down into Alice's typing
box to the character showing in Bob's window. Its baseline, in the same run,
is the least a Win32 chat can do (bench/chatpair: one edit control and one
WSAAsyncSelect socket on each side) under the same Wine, in the same two
namespaces, driven and read through the same driver with the same polling.
The keys of the two take turns one by one (NUV, pair, pair, NUV, ...), so
that a burst of load on the machine falls on both alike, and each key waits
a typist's pause after the one before, so that neither program is still busy
with the last key when the next is timed. The round trip of a plain TCP echo
between the namespaces and the driver's own round trip are printed beside
them, and the ratio of the medians in each fifth of the run shows how much
the load moved it.

Builds nothing: run `make dist` first. Needs root (ip netns).
Usage: NUV_BUILD=build-x NUV_DIST=build-x/dist python3 bench/chat_latency.py [KEYS]
"""

import statistics
import subprocess
import sys
import time
import types
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from chatwindows import accept_chat  # noqa: E402
from benchpair import accepting_script, bench_pair, connecting_script, start_program  # noqa: E402
from benchrow import bench_row  # noqa: E402
from nuvdriver import stop_process, wait_for  # noqa: E402

ECHO_PORT = 2700
BASELINE_PORT = 2701
BASELINE_CLASS = "NUVChatPair"
# A quick typist's pause between keys.
PAUSE = 0.03
PARTS = 5
LETTERS = "abcdefghijklmnopqrstuvwxyz"

ECHO_SERVER = accepting_script(ECHO_PORT) + """
while True:
    data = peer.recv(64)
    if not data:
        break
    peer.sendall(data)
"""

ECHO_CLIENT = connecting_script(ECHO_PORT) + """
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


class KeyTimer:
    """Times one key at a time from a sender's typing box to the receiver's
    box, which shows what it has received so far."""

    def __init__(self, sender, receiver):
        self.sender, self.receiver = sender, receiver
        self.shown = len(receiver.peer.title)
        self.samples = []

    def key(self, letter):
        """Milliseconds from posting the key until the receiver's box has
        grown by its character."""
        start = time.perf_counter()
        self.sender.typing.key(ord(letter.upper()))
        self.shown += 1
        while len(self.receiver.peer.title) < self.shown:
            pass
        self.samples.append((time.perf_counter() - start) * 1000)


def interleaved_keys(timers, keys):
    """`keys` keys through each timer, in turns A B B A so that neither
    always goes first."""
    for i in range(keys):
        letter = LETTERS[i % len(LETTERS)]
        for timer in timers if i % 4 in (0, 3) else reversed(timers):
            timer.key(letter)
            time.sleep(PAUSE)


def driver_round_trips(side, count):
    samples = []
    for _ in range(count):
        start = time.perf_counter()
        side.peer.title
        samples.append((time.perf_counter() - start) * 1000)
    return samples


def baseline_edit(peer, title):
    """The edit control of the peer's chatpair window, once the window has this title."""
    window = peer.driver.wait_window(BASELINE_CLASS, title, timeout=60)
    return peer.driver.window(window.children()[0]["hwnd"])


def start_baseline_pair(alice, bob):
    """Bob's chatpair listens, Alice's connects; returns the sides as the
    key loop sees chat windows: (sender, receiver)."""
    start_program(bob, "chatpair.exe", "listen", BASELINE_PORT)
    baseline_edit(bob, "chatpair")
    start_program(alice, "chatpair.exe", "connect", bob.address, BASELINE_PORT)
    alice_edit = baseline_edit(alice, "chatpair connected")
    bob_edit = baseline_edit(bob, "chatpair connected")
    return tuple(types.SimpleNamespace(typing=edit, peer=edit) for edit in (alice_edit, bob_edit))


def run(pair, keys, display):
    pair.start("Alice")
    pair.start("Bob")
    pair.invite("Alice", "latency")
    wait_for(lambda: len(pair.blinking_icons("Bob", display)) >= 2, 60, lambda: "no invitation at Bob")
    alice, bob = accept_chat(pair, pair.open_invitation("Bob"), "Alice", "Bob")
    alice_peer, bob_peer = pair.peer_of["Alice"], pair.peer_of["Bob"]
    try:
        plain_alice, plain_bob = start_baseline_pair(alice_peer, bob_peer)
        chat, plain = KeyTimer(alice, bob), KeyTimer(plain_alice, plain_bob)
        interleaved_keys((chat, plain), keys)
    finally:
        for peer in (alice_peer, bob_peer):
            peer.driver.end_processes("chatpair.exe")
    echo = echo_round_trips(alice_peer, bob_peer, keys)
    poll = driver_round_trips(bob, keys)
    return chat.samples, plain.samples, echo, poll


def main():
    keys = int(sys.argv[1]) if len(sys.argv) > 1 else 400
    with bench_pair("chat") as (pair, display, _):
        chat, plain, echo, poll = run(pair, keys, display)

    chat_median, chat_p99 = summary(chat)
    plain_median, plain_p99 = summary(plain)
    echo_median, echo_p99 = summary(echo)
    poll_median, poll_p99 = summary(poll)
    print(f"keys: {len(chat)}")
    print(f"chat key-down to peer window   median {chat_median:8.3f} ms   p99 {chat_p99:8.3f} ms")
    print(f"minimal Win32 chat (baseline)  median {plain_median:8.3f} ms   p99 {plain_p99:8.3f} ms")
    print(f"TCP echo round trip            median {echo_median:8.3f} ms   p99 {echo_p99:8.3f} ms")
    print(f"driver round trip (reading)    median {poll_median:8.3f} ms   p99 {poll_p99:8.3f} ms")
    print(f"ratio chat / minimal chat      median {chat_median / plain_median:8.2f}      "
          f"p99 {chat_p99 / plain_p99:8.2f}")
    part = max(1, len(chat) // PARTS)
    ratios = [statistics.median(chat[i:i + part]) / statistics.median(plain[i:i + part])
              for i in range(0, len(chat) - part + 1, part)]
    print("ratio of the medians in each fifth of the keys: " + " ".join(f"{r:.2f}" for r in ratios))
    bench_row("chat key to peer window, median", chat_median, "minimal Win32 chat", plain_median, "ms")
    bench_row("chat key to peer window, p99", chat_p99, "minimal Win32 chat", plain_p99, "ms")
    bench_row("chat key to peer window, median", chat_median, "TCP echo round trip", echo_median, "ms")


if __name__ == "__main__":
    main()
