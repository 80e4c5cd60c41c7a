#!/usr/bin/env python3
"""Throughput of a file transfer between two NUV.EXE in network namespaces
of their own (the end-to-end rig), against baselines measured in the same
run on the same paths:

- the ceiling of the stop-and-wait exchange: 2040 bytes per round trip of
  a full block and its empty acknowledgement, measured over plain TCP
  between the same namespaces. The client no longer pauses between
  messages, so neither does the ceiling: it is the wire exchange itself;
- a raw TCP copy of the same file.

The stop-and-wait exchange (the sender offers no other, "Window=0" in its
NUV.ini) against its ceiling. The windowed exchange has its own benchmark,
bench/windowed_throughput.py.

Each NUV figure runs from pressing Accept to the transfer-finished dialog,
polled every 0.1 s. Builds nothing: run `make dist` first. Needs root.
Usage: NUV_BUILD=build-x NUV_DIST=build-x/dist python3 bench/file_throughput.py [MB] [ROUND_TRIPS]
"""

import hashlib
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from fileoffers import FINISHED_CLASS, accept, make_files, offer, save_folder, text_list  # noqa: E402
from benchpair import bench_pair  # noqa: E402
from benchrow import bench_row  # noqa: E402
from nuvdriver import stop_process  # noqa: E402

PORT = 2701
PEER_PORT = 2655

BLOCK = 2040
HEADER = 4

RECEIVER = f"""
import socket, sys, time
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("0.0.0.0", {PORT}))
listener.listen(1)
print("ready", flush=True)
peer, _ = listener.accept()
peer.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

def take(size):
    data = b""
    while len(data) < size:
        more = peer.recv(size - len(data))
        if not more:
            return None
        data += more
    return data

if sys.argv[1] == "blocks":
    while take({HEADER + BLOCK}) is not None:
        peer.sendall(b"\\0" * {HEADER})
else:
    with open(sys.argv[2], "wb") as out:
        while True:
            data = peer.recv(1 << 16)
            if not data:
                break
            out.write(data)
    print("done", flush=True)
"""

SENDER = f"""
import socket, sys, time
peer = socket.create_connection((sys.argv[1], {PORT}))
peer.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
start = time.perf_counter()
if sys.argv[2] == "blocks":
    block = b"\\0" * {HEADER + BLOCK}
    for _ in range(int(sys.argv[3])):
        peer.sendall(block)
        got = 0
        while got < {HEADER}:
            got += len(peer.recv({HEADER} - got))
else:
    with open(sys.argv[3], "rb") as source:
        peer.sendall(source.read())
    peer.shutdown(socket.SHUT_WR)
    peer.recv(1)
print(time.perf_counter() - start)
"""


def across(alice, bob, receiver_args, sender_args):
    """Runs the receiver in Bob's namespace and the sender in Alice's;
    returns the sender's seconds."""
    receiver = subprocess.Popen(["ip", "netns", "exec", bob.netns, sys.executable, "-c", RECEIVER, *receiver_args],
                                stdout=subprocess.PIPE, text=True)
    try:
        receiver.stdout.readline()
        done = subprocess.run(["ip", "netns", "exec", alice.netns, sys.executable, "-c", SENDER, bob.address,
                               *sender_args], capture_output=True, text=True, check=True, timeout=600)
        receiver.wait(60)
        return float(done.stdout.strip())
    finally:
        stop_process(receiver)


def nuv_transfer(pair, display, scratch, megabytes, name, windowed):
    """Seconds from Accept to the finished dialog, and whether the file
    arrived whole. Both clients are started for it and ended after it."""
    sent = make_files(scratch / name, {f"{name}.bin": megabytes * 1024 * 1024})[0]
    try:
        _, offered = offer(pair, display, text_list(scratch / f"{name}.txt", [sent]), "throughput", 1,
                           windowed=windowed)
        start = time.perf_counter()
        accept(pair, offered)
        pair.wait_window("Bob", FINISHED_CLASS, timeout=3600)
        seconds = time.perf_counter() - start
    finally:
        for peer in pair.peer_of.values():
            peer.driver.end_processes("NUV.EXE")
    whole = hashlib.sha256((save_folder(pair) / sent.name).read_bytes()).digest() == \
        hashlib.sha256(sent.read_bytes()).digest()
    return seconds, whole, sent


def main():
    megabytes = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    round_trips = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    with bench_pair("file") as (pair, display, scratch):
        alice, bob = pair.peer_of["Alice"], pair.peer_of["Bob"]
        blocks = across(alice, bob, ["blocks"], ["blocks", str(round_trips)])
        print(f"stop-and-wait round trips: {blocks:.3f} s for {round_trips}", flush=True)
        plain, plain_whole, sent = nuv_transfer(pair, display, scratch, megabytes, "plain", False)
        print(f"stop-and-wait transfer: {plain:.2f} s, whole: {plain_whole}", flush=True)
        raw = across(alice, bob, ["copy", str(scratch / "copy.bin")], ["copy", str(sent)])
        print(f"raw TCP copy: {raw:.3f} s", flush=True)

    size_kb = megabytes * 1024
    ceiling = BLOCK * round_trips / 1024 / blocks
    tcp = size_kb / raw
    rows = [("stop-and-wait", plain, plain_whole)]
    print(f"file: {megabytes} MB")
    for label, seconds, whole in rows:
        print(f"NUV.EXE to NUV.EXE, {label:32} {size_kb / seconds:10.1f} KB/s   ({seconds:.2f} s, "
              f"arrived whole: {whole})")
    print(f"stop-and-wait ceiling (baseline)  {ceiling:10.1f} KB/s   "
          f"({blocks / round_trips * 1000:.3f} ms per 2040-byte round trip, {round_trips} measured)")
    print(f"raw TCP copy (baseline)           {tcp:10.1f} KB/s   ({raw:.2f} s)")
    print(f"ratios: stop-and-wait / ceiling {size_kb / plain / ceiling:.2f}")
    bench_row(f"file transfer, {megabytes} MB", size_kb / plain, "stop-and-wait ceiling", ceiling, "KB/s")
    bench_row(f"file transfer, {megabytes} MB", size_kb / plain, "raw TCP copy", tcp, "KB/s")
    if not plain_whole:
        sys.exit("a file did not arrive whole")


if __name__ == "__main__":
    main()
