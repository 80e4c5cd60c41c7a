"""A stand-in contact for the end-to-end tests: logs in to nuvd (so the
server gives its address) and answers ping datagrams after a chosen delay,
which lets a test give each contact the ping time it wants.

Run inside a network namespace:
    fakepeer.py SERVER NUMBER PASSWORD DELAY_MS
It prints "ready" once logged in and listening, and runs until killed;
start() does that for a test.
"""

import socket
import struct
import subprocess
import sys
import threading
import time
from pathlib import Path

from servers import ServerSession

PING_PORT = 2655
PING_FORMAT = "<4sHHHHIII"  # magic, version, code, status, zero, sender, target, token
PING_REQUEST, PING_ANSWER = 1020, 1025
ONLINE = 300


def answer(request, own_number):
    """The answer datagram to a ping request for us, or None."""
    if len(request) != struct.calcsize(PING_FORMAT):
        return None
    magic, version, code, _, _, sender, target, token = struct.unpack(PING_FORMAT, request)
    if magic != b"NUVP" or version != 1 or code != PING_REQUEST or target != own_number:
        return None
    return struct.pack(PING_FORMAT, b"NUVP", 1, PING_ANSWER, ONLINE, 0, own_number, sender, token)


def start(netns, server, number, password, delay_ms=0):
    """The stand-in in a namespace, once it is ready; the caller stops it."""
    here = Path(__file__).resolve().parent
    process = subprocess.Popen(
        ["ip", "netns", "exec", netns, sys.executable, str(here / "fakepeer.py"), server, str(number), password,
         str(delay_ms)],
        cwd=here, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if process.stdout.readline().strip() != b"ready":
        process.kill()
        process.wait()
        raise AssertionError(f"the stand-in for {number} did not start")
    return process


def main(server, number, password, delay_ms):
    session = ServerSession(server, number, password)
    pings = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    pings.bind(("0.0.0.0", PING_PORT))
    print("ready", flush=True)

    def keep_alive():
        while True:
            time.sleep(30)
            session.send(1055)

    threading.Thread(target=keep_alive, daemon=True).start()
    while True:
        request, source = pings.recvfrom(64)
        reply = answer(request, number)
        if reply:
            time.sleep(delay_ms / 1000)
            pings.sendto(reply, source)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]))
