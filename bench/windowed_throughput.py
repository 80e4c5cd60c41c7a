#!/usr/bin/env python3
"""Throughput of the windowed file exchange that two NUV.EXE agree on, in
network namespaces of their own (the end-to-end rig), against baselines
measured in the same run on the same paths:

- on the direct path, a raw TCP copy of the same file between the same
  namespaces, written to a file by the receiver as NUV does;
- through a relay that holds every byte 25 ms each way
  (bench/delay_relay.py), the stop-and-wait ceiling through that relay:
  2040 bytes per round trip of a full block and its empty acknowledgement.

A transfer is timed by the kernel's file notifications (bench/arrival.py),
not by polling the windows: from the moment the receiver creates the file,
before it tells the sender it is ready, to the moment it closes the file at
its full size, which it does right before it acknowledges the whole file.
The finished dialog, which follows that acknowledgement, is then awaited as
a check. Copies and transfers alternate, several of each, so that both see
the same load, and the medians are compared. The file is large enough for
a run of seconds and is deleted after each run.

Builds nothing: run `make dist` first. Needs root.
Usage: NUV_BUILD=build-x NUV_DIST=build-x/dist python3 bench/windowed_throughput.py [MB] [RUNS] [RELAY_MB]
"""

import hashlib
import statistics
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from arrival import FileArrival  # noqa: E402
from benchpair import bench_pair  # noqa: E402
from benchrow import bench_row  # noqa: E402
from file_throughput import BLOCK, PEER_PORT, PORT, across  # noqa: E402
from fileoffers import FINISHED_CLASS, accept, make_files, offer, save_folder, text_list  # noqa: E402
from relay_path import RELAY_DELAY_MS, Relay  # noqa: E402

TRANSFER_TIMEOUT = 600


def digest(path):
    sha = hashlib.sha256()
    with open(path, "rb") as source:
        for piece in iter(lambda: source.read(1 << 20), b""):
            sha.update(piece)
    return sha.digest()


def nuv_transfer(pair, display, scratch, sent, sent_digest, run):
    """Seconds from the receiver's creating the file to its closing it
    whole, and whether it arrived whole. Both clients are started for it
    and ended after it; the received file is deleted."""
    received = None
    try:
        _, offered = offer(pair, display, text_list(scratch / f"list-{run}.txt", [sent]), "throughput", 1,
                           windowed=True)
        folder = save_folder(pair)
        folder.mkdir(parents=True, exist_ok=True)
        received = folder / sent.name
        with FileArrival(folder, sent.name, sent.stat().st_size) as arrival:
            accept(pair, offered)
            seconds = arrival.wait(TRANSFER_TIMEOUT)
        pair.wait_window("Bob", FINISHED_CLASS, timeout=60)
        return seconds, digest(received) == sent_digest
    finally:
        for peer in pair.peer_of.values():
            peer.driver.end_processes("NUV.EXE")
        if received:
            received.unlink(missing_ok=True)


def raw_copy(alice, bob, scratch, sent):
    """Seconds of a raw TCP copy of the file from Alice's namespace to a file
    in Bob's, until the receiver has closed it."""
    copy = scratch / "copy.bin"
    try:
        return across(alice, bob, ["copy", str(copy)], ["copy", str(sent)])
    finally:
        copy.unlink(missing_ok=True)


def main():
    megabytes = int(sys.argv[1]) if len(sys.argv) > 1 else 512
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    relayed_megabytes = int(sys.argv[3]) if len(sys.argv) > 3 else 64
    relayed_trips = 100
    with bench_pair("window") as (pair, display, scratch):
        alice, bob = pair.peer_of["Alice"], pair.peer_of["Bob"]
        sent = make_files(scratch / "direct", {"windowed.bin": megabytes * 1024 * 1024})[0]
        sent_digest = digest(sent)
        raws, windowed, whole = [], [], True
        for run in range(runs):
            raws.append(raw_copy(alice, bob, scratch, sent))
            seconds, arrived = nuv_transfer(pair, display, scratch, sent, sent_digest, run)
            windowed.append(seconds)
            whole = whole and arrived
            print(f"run {run + 1}: raw TCP copy {raws[-1]:.3f} s, windowed transfer {seconds:.3f} s, "
                  f"whole: {arrived}", flush=True)
        sent.unlink()

        relayed_sent = make_files(scratch / "relayed", {"relayed.bin": relayed_megabytes * 1024 * 1024})[0]
        relayed_digest = digest(relayed_sent)
        ceilings, relayed = [], []
        relay = Relay(alice, bob, [PORT, PEER_PORT])
        try:
            for run in range(max(1, runs // 2)):
                ceilings.append(across(alice, bob, ["blocks"], ["blocks", str(relayed_trips)]))
                seconds, arrived = nuv_transfer(pair, display, scratch, relayed_sent, relayed_digest, f"r{run}")
                relayed.append(seconds)
                whole = whole and arrived
                print(f"relayed run {run + 1}: {relayed_trips} stop-and-wait round trips {ceilings[-1]:.3f} s, "
                      f"windowed transfer {seconds:.3f} s, whole: {arrived}", flush=True)
        finally:
            relay.close()

    size_kb = megabytes * 1024
    tcp = size_kb / statistics.median(raws)
    nuv = size_kb / statistics.median(windowed)
    relayed_nuv = relayed_megabytes * 1024 / statistics.median(relayed)
    relayed_ceiling = BLOCK * relayed_trips / 1024 / statistics.median(ceilings)
    print(f"file: {megabytes} MB direct, {relayed_megabytes} MB through the relay; medians of {runs} and "
          f"{len(relayed)} runs")
    print(f"windowed transfer              {nuv:10.1f} KB/s   (runs: {', '.join(f'{s:.2f}' for s in windowed)} s)")
    print(f"raw TCP copy (baseline)        {tcp:10.1f} KB/s   (runs: {', '.join(f'{s:.2f}' for s in raws)} s)")
    print(f"windowed, relay {RELAY_DELAY_MS} ms each way {relayed_nuv:10.1f} KB/s   "
          f"(runs: {', '.join(f'{s:.2f}' for s in relayed)} s)")
    print(f"stop-and-wait, same relay      {relayed_ceiling:10.1f} KB/s   "
          f"({statistics.median(ceilings) / relayed_trips * 1000:.3f} ms per 2040-byte round trip)")
    print(f"ratios: windowed / raw TCP {nuv / tcp:.3f}   relayed windowed / relayed ceiling "
          f"{relayed_nuv / relayed_ceiling:.1f}")
    bench_row(f"windowed file transfer, {megabytes} MB", nuv, "raw TCP copy", tcp, "KB/s")
    bench_row(f"windowed file transfer, {relayed_megabytes} MB, {RELAY_DELAY_MS} ms relay", relayed_nuv,
              "stop-and-wait ceiling, same relay", relayed_ceiling, "KB/s")
    if not whole:
        sys.exit("a file did not arrive whole")


if __name__ == "__main__":
    main()
