"""A path with a long round trip between Alice and Bob of the benchmark rig:
Alice reaches Bob's address only through bench/delay_relay.py, which holds
every byte a fixed time in each direction."""

import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from network import ip  # noqa: E402
from nuvdriver import stop_process  # noqa: E402

RELAY_DELAY_MS = 25
RELAY_MARK = RELAY_TABLE = 77


class Relay:
    """Alice reaches Bob only through the delaying relay: her route to Bob's
    address goes to a namespace of the relay's own, to which that address is
    local; the relay listens there (not in Alice's namespace: her client
    listens on the peer port there) and reaches the real Bob from Alice's
    namespace with marked sockets, which a rule routes straight to Bob, so
    that Bob sees Alice's address as the sender's."""

    def __init__(self, alice, bob, ports):
        self.alice, self.bob = alice, bob
        netns, address = alice.network.add_host("r")
        # The relay's namespace answers no one's ARP for Bob's address, or
        # its own way out to Bob would come back to it.
        subprocess.run(["ip", "netns", "exec", netns, "sysctl", "-qw", "net.ipv4.conf.all.arp_ignore=1"],
                       check=True)
        ip("addr", "add", f"{bob.address}/32", "dev", "lo", netns=netns)
        ip("route", "add", f"{bob.address}/32", "via", address, netns=alice.netns)
        ip("route", "add", f"{bob.address}/32", "dev", alice.network.inside[alice.netns], "table", str(RELAY_TABLE),
           netns=alice.netns)
        ip("rule", "add", "fwmark", str(RELAY_MARK), "table", str(RELAY_TABLE), netns=alice.netns)
        self.relays = []
        here = os.open(f"/var/run/netns/{alice.netns}", os.O_RDONLY)  # where Bob's real address is reached
        try:
            for port in ports:
                relay = subprocess.Popen(["ip", "netns", "exec", netns, sys.executable,
                                          str(Path(__file__).resolve().parent / "delay_relay.py"), bob.address,
                                          str(port), str(port), str(RELAY_DELAY_MS), str(here),
                                          str(RELAY_MARK)],
                                         stdout=subprocess.PIPE, text=True, pass_fds=[here])
                self.relays.append(relay)
                assert relay.stdout.readline().strip() == "ready"
        finally:
            os.close(here)

    def close(self):
        for relay in self.relays:
            stop_process(relay)
        ip("rule", "del", "fwmark", str(RELAY_MARK), "table", str(RELAY_TABLE), netns=self.alice.netns)
        ip("route", "del", f"{self.bob.address}/32", netns=self.alice.netns)
