#!/usr/bin/env python3
"""A TCP relay that holds every byte for a fixed time in each direction,
for benchmarks over a path with a long round trip (the kernel here has no
queueing discipline that delays packets).

It is started in a namespace to which the address the client dials is
local, listens there, then moves itself into the network namespace whose
file descriptor it inherited (the client's own) and connects to the real
address from there, with the given firewall mark on its sockets so that
the caller can route them past the relay: the far side sees the client's
own address, as it would without the relay.

    ip netns exec NS delay_relay.py ADDRESS LISTEN_PORT TARGET_PORT DELAY_MS NETNS_FD MARK

It prints "ready" once listening and relays every connection until killed.
"""

import collections
import ctypes
import os
import socket
import sys
import threading
import time

CLONE_NEWNET = 0x40000000
CHUNK = 1 << 16


def enter_netns(fd):
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.setns(fd, CLONE_NEWNET) != 0:
        raise OSError(ctypes.get_errno(), "setns")
    os.close(fd)


class DelayedPipe:
    """Reads from one socket and writes each chunk to the other once it has
    been held for `delay` seconds; an end of stream travels the same way."""

    def __init__(self, source, target, delay):
        self.source, self.target, self.delay = source, target, delay
        self.held = collections.deque()
        self.ready = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        threading.Thread(target=self._write, daemon=True).start()

    def _read(self):
        while True:
            try:
                data = self.source.recv(CHUNK)
            except OSError:
                data = b""
            with self.ready:
                self.held.append((time.monotonic() + self.delay, data))
                self.ready.notify()
            if not data:
                return

    def _write(self):
        while True:
            with self.ready:
                while not self.held:
                    self.ready.wait()
                due, data = self.held.popleft()
            pause = due - time.monotonic()
            if pause > 0:
                time.sleep(pause)
            try:
                if not data:
                    self.target.shutdown(socket.SHUT_WR)
                    return
                self.target.sendall(data)
            except OSError:
                return


def main():
    address, listen_port, target_port, delay_ms = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
    outside, mark = int(sys.argv[5]), int(sys.argv[6])
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, listen_port))
    listener.listen(8)
    enter_netns(outside)  # sockets made from here on live outside
    print("ready", flush=True)
    while True:
        client, _ = listener.accept()
        server = socket.socket()
        server.setsockopt(socket.SOL_SOCKET, socket.SO_MARK, mark)
        server.connect((address, target_port))
        for end in (client, server):
            end.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        DelayedPipe(client, server, delay_ms / 1000)
        DelayedPipe(server, client, delay_ms / 1000)


if __name__ == "__main__":
    main()
