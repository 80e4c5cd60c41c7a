"""Quake II status responders for the scanner tests: many servers on loopback
ports, each with its own reply, delay and share of dropped requests, plus a
server that never answers and one that answers garbage.

Run it alone to serve a list for a manual scan:
    python3 q2servers.py FOLDER COUNT   (writes FOLDER/q2serv.txt)
"""

import heapq
import random
import selectors
import socket
import sys
import threading
import time
from dataclasses import dataclass, field

# Our scanner sends "status\n" and nine zeros, qstat "status 23\n".
STATUS_REQUEST = b"\xff\xff\xff\xffstatus"
REPLY_HEADER = b"\xff\xff\xff\xffprint\n"


@dataclass
class Player:
    name: str
    frags: int
    ping: int


@dataclass
class ServerSetup:
    hostname: str | None = "Test Server"
    map_key: str = "mapname"          # "mapname" or "map"
    map_name: str = "q2dm1"
    players: list = field(default_factory=list)
    dmflags: int | None = 16
    maxclients: int | None = 8
    delay_ms: int = 0
    drop_share: float = 0.0           # 0..1 of requests left unanswered
    silent: bool = False
    garbage: bool = False

    def reply(self):
        if self.garbage:
            return b"\xff\\\\\n\n\"\x01garbage\\" + bytes(range(1, 256)) + bytes(range(256))
        keys = []
        if self.hostname is not None:
            keys.append(("hostname", self.hostname))
        keys.append((self.map_key, self.map_name))
        keys.append(("gamename", "baseq2"))
        if self.dmflags is not None:
            keys.append(("dmflags", str(self.dmflags)))
        if self.maxclients is not None:
            keys.append(("maxclients", str(self.maxclients)))
        info = "".join(f"\\{k}\\{v}" for k, v in keys) + "\n"
        lines = "".join(f'{p.frags} {p.ping} "{p.name}"\n' for p in self.players)
        return REPLY_HEADER + (info + lines).encode("latin-1")


def varied_servers(count, silent_share=0.0, seed=9):
    """`count` servers of every kind, the same for the same seed."""
    rng = random.Random(seed)
    servers_wanted = []
    for i in range(count):
        players = [Player(f"Player{i}_{j}", rng.randrange(-5, 60), rng.randrange(5, 300))
                   for j in range(rng.randrange(0, 6))]
        servers_wanted.append(ServerSetup(
            hostname=None if i % 7 == 3 else f"Server {i}",
            map_key="map" if i % 2 else "mapname",
            map_name=f"q2dm{i % 8 + 1}",
            players=players,
            dmflags=rng.choice([0, 16, 65536, 1 | 524288]),
            maxclients=None if i % 9 == 5 else rng.randrange(4, 33),
            delay_ms=rng.randrange(5, 51),
            silent=rng.random() < silent_share))
    return servers_wanted


class Q2Servers:
    """Serves `servers_wanted` on 127.0.0.1 from one thread; `ports[i]` is server i's."""

    def __init__(self, servers_wanted, seed=1):
        self.servers_wanted = servers_wanted
        self.rng = random.Random(seed)
        self.selector = selectors.DefaultSelector()
        self.sockets = []
        self.ports = []
        self.requests = [0] * len(servers_wanted)
        for i, wanted in enumerate(servers_wanted):
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.bind(("127.0.0.1", 0))
            s.setblocking(False)
            self.selector.register(s, selectors.EVENT_READ, i)
            self.sockets.append(s)
            self.ports.append(s.getsockname()[1])
        self.pending = []  # (due, order, socket, reply, address)
        self.order = 0
        self.running = True
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def write_list(self, path, extra_lines=()):
        lines = [f"127.0.0.1:{port}" for port in self.ports] + list(extra_lines)
        with open(path, "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode())

    def _receive(self, s, i):
        try:
            data, address = s.recvfrom(2048)
        except OSError:
            return
        wanted = self.servers_wanted[i]
        if data[:len(STATUS_REQUEST)] != STATUS_REQUEST:
            return
        self.requests[i] += 1
        if wanted.silent or self.rng.random() < wanted.drop_share:
            return
        due = time.monotonic() + wanted.delay_ms / 1000
        heapq.heappush(self.pending, (due, self.order, s, wanted.reply(), address))
        self.order += 1

    def _serve(self):
        while self.running:
            timeout = 0.05
            if self.pending:
                timeout = max(0, min(timeout, self.pending[0][0] - time.monotonic()))
            for key, _ in self.selector.select(timeout):
                self._receive(key.fileobj, key.data)
            now = time.monotonic()
            while self.pending and self.pending[0][0] <= now:
                _, _, s, reply, address = heapq.heappop(self.pending)
                try:
                    s.sendto(reply, address)
                except OSError:
                    pass

    def close(self):
        self.running = False
        self.thread.join()
        for s in self.sockets:
            self.selector.unregister(s)
            s.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


if __name__ == "__main__":
    folder, count = sys.argv[1], int(sys.argv[2])
    servers_wanted = varied_servers(count, silent_share=0.2)
    servers_wanted += [ServerSetup(silent=True), ServerSetup(garbage=True)]
    with Q2Servers(servers_wanted) as servers:
        servers.write_list(f"{folder}/q2serv.txt")
        print(f"{len(servers_wanted)} servers; Ctrl-C ends", flush=True)
        try:
            while True:
                time.sleep(1)
        except KeyboardInterrupt:
            pass
