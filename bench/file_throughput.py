#!/usr/bin/env python3
"""Throughput of a file transfer between two NUV.EXE in network namespaces
of their own (the end-to-end rig), against two baselines measured in the
same run on the same path:

- the ceiling of the stop-and-wait exchange: 2040 bytes per round trip of
  a full block and its empty acknowledgement, with the pauses the client
  makes after each message (1 ms after refreshing the display, 1 ms in the
  receive loop), measured over plain TCP between the same namespaces;
- a raw TCP copy of the same file.

The NUV figure runs from pressing Accept to the transfer-finished dialog,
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
        time.sleep(0.001)
        time.sleep(0.001)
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
        time.sleep(0.001)
        time.sleep(0.001)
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


def nuv_transfer(pair, display, scratch, megabytes):
    """Seconds from Accept to the finished dialog, and whether the file
    arrived whole."""
    sent = make_files(scratch / "outbox", {"big.bin": megabytes * 1024 * 1024})[0]
    _, offered = offer(pair, display, text_list(scratch / "outbox.txt", [sent]), "throughput", 1)
    start = time.perf_counter()
    accept(pair, offered)
    pair.wait_window("Bob", FINISHED_CLASS, timeout=3600)
    seconds = time.perf_counter() - start
    whole = hashlib.sha256((save_folder(pair) / sent.name).read_bytes()).digest() == \
        hashlib.sha256(sent.read_bytes()).digest()
    return seconds, whole, sent


def main():
    megabytes = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    round_trips = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    with bench_pair("file") as (pair, display, scratch):
        seconds, whole, sent = nuv_transfer(pair, display, scratch, megabytes)
        alice, bob = pair.peer_of["Alice"], pair.peer_of["Bob"]
        blocks = across(alice, bob, ["blocks"], ["blocks", str(round_trips)])
        raw = across(alice, bob, ["copy", str(scratch / "copy.bin")], ["copy", str(sent)])

    size_kb = megabytes * 1024
    nuv = size_kb / seconds
    ceiling = BLOCK * round_trips / 1024 / blocks
    tcp = size_kb / raw
    print(f"file: {megabytes} MB, arrived whole: {whole}")
    print(f"NUV.EXE to NUV.EXE                {nuv:10.1f} KB/s   ({seconds:.2f} s)")
    print(f"stop-and-wait ceiling (baseline)  {ceiling:10.1f} KB/s   "
          f"({blocks / round_trips * 1000:.3f} ms per 2040-byte round trip, {round_trips} measured)")
    print(f"raw TCP copy (baseline)           {tcp:10.1f} KB/s   ({raw:.2f} s)")
    print(f"ratio NUV / ceiling {nuv / ceiling:.2f}   NUV / raw TCP {nuv / tcp:.4f}")
    bench_row(f"file transfer, {megabytes} MB", nuv, "stop-and-wait ceiling", ceiling, "KB/s")
    bench_row(f"file transfer, {megabytes} MB", nuv, "raw TCP copy", tcp, "KB/s")


if __name__ == "__main__":
    main()
