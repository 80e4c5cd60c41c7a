#!/usr/bin/env python3
"""Throughput of a file transfer between two NUV.EXE in network namespaces
of their own (the end-to-end rig), against baselines measured in the same
run on the same paths:

- the ceiling of the stop-and-wait exchange: the least a Win32 program
  pair can do to move the same file in the same exchange (bench/blockpair:
  one WSAAsyncSelect socket and a message loop on each side, 2040-byte
  blocks each written to a file and acknowledged), under the same Wine, in
  the same namespaces, started and timed as the NUV transfer is. Every
  socket message costs under Wine far more than natively, and no Win32
  program here can avoid that cost, so a native ceiling would not be one
  NUV could reach; NUV does everything this pair does, and the pair
  nothing NUV is spared;
- for reference, the wire exchange alone: 2040 bytes per round trip of a
  full block and its empty acknowledgement over plain native TCP between
  the same namespaces;
- a raw TCP copy of the same file.

The stop-and-wait exchange (the sender offers no other, "Window=0" in its
NUV.ini) against its ceiling, in TURNS turns (7 by default): each turn moves
the file once with NUV and once with the pair, back to back, the one going
first swapping from turn to turn. A single transfer varies by a factor of
two with the load of the machine, and both programs of a turn share that
load, so the figure is the median of the turns' own ratios; the medians of
each side's seconds are printed beside it. The windowed exchange has its
own benchmark, bench/windowed_throughput.py.

Each NUV figure runs from pressing Accept to the transfer-finished dialog,
polled every 0.1 s. Builds nothing: run `make dist` first. Needs root.
Usage: NUV_BUILD=build-x NUV_DIST=build-x/dist python3 bench/file_throughput.py [MB] [ROUND_TRIPS] [TURNS]
"""

import hashlib
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from fileoffers import FINISHED_CLASS, accept, make_files, offer, save_folder, text_list, windows_path  # noqa: E402
from benchpair import bench_pair, start_program  # noqa: E402
from benchrow import bench_row  # noqa: E402
from nuvdriver import stop_process  # noqa: E402

PORT = 2701
PAIR_CLASS = "NUVBlockPair"
WM_START_SENDING = 0x8000 + 2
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


def pair_transfer(alice, bob, sent, received):
    """Seconds for the minimal Win32 pair (bench/blockpair) to move `sent`
    from Alice to Bob's `received`, from the sender's start to the
    receiver's "done", polled as the NUV transfer is; and whether the file
    arrived whole."""
    try:
        start_program(bob, "blockpair.exe", "receive", PORT, windows_path(received))
        bob.driver.wait_window(PAIR_CLASS, "blockpair", timeout=60)
        start_program(alice, "blockpair.exe", "send", bob.address, PORT, windows_path(sent))
        sender = alice.driver.wait_window(PAIR_CLASS, "blockpair connected", timeout=60)
        bob.driver.wait_window(PAIR_CLASS, "blockpair connected", timeout=60)
        start = time.perf_counter()
        sender.post(WM_START_SENDING)
        bob.driver.wait_window(PAIR_CLASS, "blockpair done", timeout=3600)
        seconds = time.perf_counter() - start
    finally:
        for peer in (alice, bob):
            peer.driver.end_processes("blockpair.exe")
    whole = hashlib.sha256(received.read_bytes()).digest() == hashlib.sha256(sent.read_bytes()).digest()
    received.unlink()
    return seconds, whole


def per_turn_ratios(nuv_runs, pair_runs):
    """Each turn's NUV figure over the pair's in the same turn (the two ran
    back to back, under the same load): the ceiling's seconds over NUV's."""
    return [pair / nuv for nuv, pair in zip(nuv_runs, pair_runs)]


def main():
    megabytes = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    round_trips = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    turns = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    with bench_pair("file") as (pair, display, scratch):
        alice, bob = pair.peer_of["Alice"], pair.peer_of["Bob"]
        blocks = across(alice, bob, ["blocks"], ["blocks", str(round_trips)])
        print(f"stop-and-wait round trips: {blocks:.3f} s for {round_trips}", flush=True)
        plain_runs, pair_runs, plain_whole = [], [], True
        for turn in range(turns):
            # The two take turns and swap who goes first, so that the load of
            # the machine falls on both alike; each turn's two figures are
            # compared with each other.
            for which in ("pair", "nuv") if turn % 2 == 0 else ("nuv", "pair"):
                if which == "nuv":
                    # A name of its own: the receiver never replaces a file it already has.
                    seconds, whole, sent = nuv_transfer(pair, display, scratch, megabytes, f"plain{turn}", False)
                    plain_runs.append(seconds)
                    print(f"turn {turn}: stop-and-wait transfer: {seconds:.2f} s, whole: {whole}", flush=True)
                else:
                    sent = make_files(scratch / "pair", {"pair.bin": megabytes * 1024 * 1024})[0]
                    seconds, whole = pair_transfer(alice, bob, sent, scratch / "pair-received.bin")
                    pair_runs.append(seconds)
                    print(f"turn {turn}: minimal Win32 stop-and-wait pair: {seconds:.2f} s, whole: {whole}",
                          flush=True)
                plain_whole = plain_whole and whole
            print(f"turn {turn}: ratio {pair_runs[-1] / plain_runs[-1]:.3f}", flush=True)
        plain, pair_seconds = statistics.median(plain_runs), statistics.median(pair_runs)
        ratios = per_turn_ratios(plain_runs, pair_runs)
        raw = across(alice, bob, ["copy", str(scratch / "copy.bin")], ["copy", str(sent)])
        print(f"raw TCP copy: {raw:.3f} s", flush=True)
    size_kb = megabytes * 1024
    ceiling = size_kb / pair_seconds
    wire = BLOCK * round_trips / 1024 / blocks
    tcp = size_kb / raw
    print(f"file: {megabytes} MB, {turns} turns")
    print(f"NUV.EXE to NUV.EXE, stop-and-wait   {size_kb / plain:10.1f} KB/s   (median {plain:.2f} s, "
          f"arrived whole: {plain_whole})")
    print(f"stop-and-wait ceiling (baseline)  {ceiling:10.1f} KB/s   "
          f"(minimal Win32 pair, median {pair_seconds:.2f} s)")
    print(f"  the wire exchange alone, native {wire:10.1f} KB/s   "
          f"({blocks / round_trips * 1000:.3f} ms per 2040-byte round trip, {round_trips} measured)")
    print(f"raw TCP copy (baseline)           {tcp:10.1f} KB/s   ({raw:.2f} s)")
    print("per-turn ratios (NUV / pair): " + " ".join(f"{r:.2f}" for r in ratios))
    print(f"ratios: stop-and-wait / ceiling, median of the turns' ratios {statistics.median(ratios):.2f}, "
          f"of the medians {size_kb / plain / ceiling:.2f}   "
          f"stop-and-wait / native wire exchange {size_kb / plain / wire:.3f}")
    bench_row(f"file transfer, {megabytes} MB", size_kb / plain, "stop-and-wait ceiling (minimal Win32 pair)",
              ceiling, "KB/s")
    bench_row(f"file transfer, {megabytes} MB, median of the turns' ratios", statistics.median(ratios),
              "stop-and-wait ceiling (minimal Win32 pair)", 1, "x")
    bench_row(f"file transfer, {megabytes} MB", size_kb / plain, "native stop-and-wait wire exchange", wire, "KB/s")
    bench_row(f"file transfer, {megabytes} MB", size_kb / plain, "raw TCP copy", tcp, "KB/s")
    if not plain_whole:
        sys.exit("a file did not arrive whole")


if __name__ == "__main__":
    main()
