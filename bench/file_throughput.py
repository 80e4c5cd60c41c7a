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
NUV.ini) against its ceiling, in TURNS turns (9 by default): the pair moves
the file before the first NUV transfer and after each one, so that every
NUV transfer is flanked by two of the pair's under nearly the same load. A
single transfer varies by a factor of two with the load of the machine, so
the figure is the median of the turns' own ratios (the pair's two times
around a NUV transfer against it); the medians of each side's seconds are
printed beside it. Idle cores are kept awake during the run (see
cores_kept_awake; NUV_BENCH_IDLE_CORES=1 leaves them be). The windowed exchange has its
own benchmark, bench/windowed_throughput.py.

Each NUV figure runs from pressing Accept to the transfer-finished dialog,
polled every 0.1 s. Builds nothing: run `make dist` first. Needs root.
Usage: NUV_BUILD=build-x NUV_DIST=build-x/dist python3 bench/file_throughput.py [MB] [ROUND_TRIPS] [TURNS]
"""

import contextlib
import hashlib
import os
import statistics
import struct
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from fileoffers import FINISHED_CLASS, accept, make_files, offer, save_folder, text_list, windows_path  # noqa: E402
from benchpair import accepting_script, bench_pair, connecting_script, start_program  # noqa: E402
from benchrow import bench_row  # noqa: E402
from nuvdriver import stop_process  # noqa: E402

PORT = 2701
PAIR_CLASS = "NUVBlockPair"
WM_START_SENDING = 0x8000 + 2
PEER_PORT = 2655

BLOCK = 2040
HEADER = 4

RECEIVER = accepting_script(PORT) + f"""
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

SENDER = connecting_script(PORT) + f"""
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
    """Each NUV transfer against the pair's transfers just before and just
    after it, which ran under nearly the same load: the mean of the pair's
    two times over NUV's time (as a ratio of rates, NUV over the ceiling)."""
    return [(pair_runs[turn] + pair_runs[turn + 1]) / 2 / nuv for turn, nuv in enumerate(nuv_runs)]


@contextlib.contextmanager
def cores_kept_awake():
    """While open, the kernel lets no idle core sleep deeper than it can
    leave at once (/dev/cpu_dma_latency at 0). Every round trip of the
    exchange wakes four processes in turn; how long an idle core takes to
    wake would otherwise decide the figure, and that depends on how busy the
    machine happens to be, not on the programs. Benchmarks run one at a
    time, so none other runs under this. Yields whether it holds."""
    try:
        latency = open("/dev/cpu_dma_latency", "wb", buffering=0)
    except OSError:
        yield False
        return
    with latency:
        latency.write(struct.pack("i", 0))
        yield True


def main():
    megabytes = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    round_trips = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    turns = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    awake = os.environ.get("NUV_BENCH_IDLE_CORES") != "1"
    with bench_pair("file") as (pair, display, scratch), \
            (cores_kept_awake() if awake else contextlib.nullcontext(False)) as held:
        print(f"idle cores kept awake: {held}", flush=True)
        alice, bob = pair.peer_of["Alice"], pair.peer_of["Bob"]
        blocks = across(alice, bob, ["blocks"], ["blocks", str(round_trips)])
        print(f"stop-and-wait round trips: {blocks:.3f} s for {round_trips}", flush=True)
        plain_runs, pair_runs, plain_whole = [], [], True
        # The pair before, between and after the NUV transfers: each NUV
        # transfer has a pair transfer on either side of it, so that a load
        # that rises or falls during the turn falls on both alike.
        for turn in range(turns + 1):
            sent = make_files(scratch / "pair", {"pair.bin": megabytes * 1024 * 1024})[0]
            seconds, whole = pair_transfer(alice, bob, sent, scratch / "pair-received.bin")
            pair_runs.append(seconds)
            plain_whole = plain_whole and whole
            print(f"minimal Win32 stop-and-wait pair: {seconds:.2f} s, whole: {whole}", flush=True)
            if turn > 0:
                print(f"turn {turn - 1}: ratio {per_turn_ratios(plain_runs, pair_runs)[-1]:.3f}", flush=True)
            if turn == turns:
                break
            # A name of its own: the receiver never replaces a file it already has.
            seconds, whole, sent = nuv_transfer(pair, display, scratch, megabytes, f"plain{turn}", False)
            plain_runs.append(seconds)
            plain_whole = plain_whole and whole
            print(f"turn {turn}: stop-and-wait transfer: {seconds:.2f} s, whole: {whole}", flush=True)
        plain, pair_seconds = statistics.median(plain_runs), statistics.median(pair_runs)
        ratios = per_turn_ratios(plain_runs, pair_runs)
        raw = across(alice, bob, ["copy", str(scratch / "copy.bin")], ["copy", str(sent)])
        print(f"raw TCP copy: {raw:.3f} s", flush=True)
    size_kb = megabytes * 1024
    ceiling = size_kb / pair_seconds
    wire = BLOCK * round_trips / 1024 / blocks
    tcp = size_kb / raw
    print(f"file: {megabytes} MB, {turns} turns, idle cores kept awake: {held}")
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
