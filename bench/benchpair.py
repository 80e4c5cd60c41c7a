"""Alice and Bob of the end-to-end rig (tests/e2e/twoclients.py) for the
benchmarks that run outside pytest: a display, the Wine prefix, a network
namespace each and nuvd, all taken down again when the block ends."""

import contextlib
import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from network import Peer, TestNetwork  # noqa: E402
from nuvdriver import WinePrefix, XServer, build_dir  # noqa: E402
from twoclients import Pair  # noqa: E402


@contextlib.contextmanager
def bench_pair(name):
    """Yields (pair, display, scratch folder)."""
    display = os.environ.get("DISPLAY")
    xserver = None if display else XServer()
    display = display or xserver.display
    prefix = WinePrefix(build_dir() / "wineprefix", display)
    network, peers = None, []

    def make_peers(*letters):
        nonlocal network
        network = TestNetwork()
        peers.extend(Peer(network, letter, prefix, display) for letter in letters)
        return network, peers

    try:
        prefix.boot()
        with tempfile.TemporaryDirectory(prefix=f"nuv-{name}-bench-") as scratch:
            pair = Pair(make_peers, Path(scratch))
            try:
                yield pair, display, Path(scratch)
            finally:
                for peer in peers:
                    peer.driver.end_processes("NUV.EXE")
                pair.stop()
    finally:
        for peer in peers:
            peer.close()
        if network:
            network.close()
        prefix.shutdown()
        if xserver:
            xserver.stop()


def start_program(peer, name, *args):
    """One of the client tree's programs (a benchmark's baseline) in the
    peer's namespace and Wine prefix, as the peer's NUV.EXE runs."""
    exe = build_dir() / "win" / "bin" / name
    if not exe.exists():
        raise SystemExit(f"missing {exe}: build the client tree first")
    return subprocess.Popen(peer.prefix.command(["wine", exe, *args]), env=peer.prefix.env(),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def accepting_script(port):
    """The start of a program for `python -c`: it says "ready" once it
    listens on `port` of every address, then takes one connection as `peer`,
    with Nagle off."""
    return f"""
import socket, sys, time
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("0.0.0.0", {port}))
listener.listen(1)
print("ready", flush=True)
peer, _ = listener.accept()
peer.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
"""


def connecting_script(port):
    """The start of a program for `python -c`: `peer` is its connection to
    `port` of the address in its first argument, with Nagle off."""
    return f"""
import socket, sys, time
peer = socket.create_connection((sys.argv[1], {port}))
peer.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
"""
