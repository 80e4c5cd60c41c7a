"""A small test network for running several NUV.EXE at once: each client
needs its own address for the peer port 2655 and the ping datagrams, so
each gets a network namespace of its own, joined by a bridge in the root
namespace where nuvd listens.

Addresses come from 198.18.0.0/15, the range reserved for benchmarking
networks, which stays inside the machine. Names and the /24 carry a number
of this run, so runs side by side do not meet. Everything is removed again
by close(), also after a failure.
"""

import os
import shutil
import subprocess
from pathlib import Path

from nuvdriver import Driver, WinePrefix, build_dir


def ip(*args, netns=None):
    command = ["ip", *args] if netns is None else ["ip", "netns", "exec", netns, "ip", *args]
    subprocess.run(command, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE, timeout=30)


class TestNetwork:
    __test__ = False  # not a test class for pytest

    def __init__(self):
        self.run = os.getpid() % 250 + 1
        self.bridge = f"nuvbr{self.run}"
        self.server_address = f"198.18.{self.run}.1"
        self.hosts = []
        # A run that was killed leaves its bridge behind; its name is ours now.
        subprocess.run(["ip", "link", "del", self.bridge], stderr=subprocess.DEVNULL, check=False)
        ip("link", "add", self.bridge, "type", "bridge")
        ip("addr", "add", f"{self.server_address}/24", "dev", self.bridge)
        ip("link", "set", self.bridge, "up")

    def add_host(self, letter):
        """A namespace with one address on the bridge; returns (netns, address)."""
        index = len(self.hosts) + 2
        netns = f"nuv{self.run}{letter}"
        outside, inside = f"nv{self.run}{letter}", f"nvp{self.run}{letter}"
        address = f"198.18.{self.run}.{index}"
        subprocess.run(["ip", "netns", "del", netns], stderr=subprocess.DEVNULL, check=False)
        ip("netns", "add", netns)
        self.hosts.append((netns, outside))
        self.inside = getattr(self, "inside", {})
        self.inside[netns] = inside
        ip("link", "add", outside, "type", "veth", "peer", "name", inside)
        ip("link", "set", outside, "master", self.bridge, "up")
        ip("link", "set", inside, "netns", netns)
        ip("addr", "add", f"{address}/24", "dev", inside, netns=netns)
        ip("link", "set", inside, "up", netns=netns)
        ip("link", "set", "lo", "up", netns=netns)
        return netns, address

    def add_bridge_address(self):
        """One more address of the root namespace on the bridge, for a test
        that speaks from several addresses itself (a contact, an impostor);
        it goes with the bridge."""
        self.bridge_addresses = getattr(self, "bridge_addresses", 0) + 1
        address = f"198.18.{self.run}.{200 + self.bridge_addresses}"
        ip("addr", "add", f"{address}/24", "dev", self.bridge)
        return address

    def add_odd_route(self, netns, destination):
        """Gives the host a second address and sends all it sends to
        `destination` from there, as a NAT that maps connections oddly would:
        the server and everyone else keep seeing the first address."""
        self.odd_routes = getattr(self, "odd_routes", 0) + 1
        second = f"198.18.{self.run}.{150 + self.odd_routes}"
        ip("addr", "add", f"{second}/24", "dev", self.inside[netns], netns=netns)
        ip("route", "add", f"{destination}/32", "dev", self.inside[netns], "src", second, netns=netns)
        return second

    def close(self):
        for netns, outside in self.hosts:
            subprocess.run(["ip", "link", "del", outside], stderr=subprocess.DEVNULL, check=False)
            subprocess.run(["ip", "netns", "del", netns], stderr=subprocess.DEVNULL, check=False)
        subprocess.run(["ip", "link", "del", self.bridge], stderr=subprocess.DEVNULL, check=False)


class Peer:
    """A Wine prefix and driver living in one namespace of a TestNetwork.
    The prefix is a copy of the session's booted prefix, kept in the build
    folder for later runs; its wineserver runs inside the namespace, which
    is where Wine creates the client's sockets."""

    def __init__(self, network, letter, base_prefix, display):
        self.network = network
        self.netns, self.address = network.add_host(letter)
        path = build_dir() / f"wineprefix-peer-{letter}"
        if not path.exists():
            shutil.copytree(base_prefix.path, path, symlinks=True)
        self.prefix = WinePrefix(path, display, netns=self.netns)
        self.driver = Driver(self.prefix)

    def close(self):
        self.driver.close()
        self.prefix.shutdown()
