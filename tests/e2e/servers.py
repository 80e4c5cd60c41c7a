"""Servers for NUV.EXE to talk to in the end-to-end tests: the real nuvd,
and a scripted server that answers with exactly the bytes a test wants.

Each gets a loopback address of its own (all of 127.0.0.0/8 is loopback),
so port 2600, which the client always uses, is never shared between tests.
"""

import itertools
import os
import random
import socket
import struct
import subprocess
import threading
import time
from pathlib import Path

from nuvdriver import build_dir, stop_process, wait_for

SERVER_PORT = 2600

_addresses = itertools.count(random.randrange(1, 200) * 256 + 1)


def stopped_at_end(build):
    """The body of a fixture that makes servers: yields make(*args, **options),
    which returns build(n, *args, **options) with n counting from 1; every
    server made is stopped when the test ends."""
    made = []

    def make(*args, **options):
        server = build(len(made) + 1, *args, **options)
        made.append(server)
        return server

    yield make
    for server in made:
        server.stop()


def fresh_loopback_address():
    n = next(_addresses) % 65000 + 256
    return f"127.1.{n // 256}.{n % 256 or 1}"


def frame(code, payload=b""):
    return struct.pack("<HH", code, len(payload)) + payload


def parse_frames(data):
    """(code, payload) of every whole frame, and the bytes left over."""
    frames = []
    while len(data) >= 4:
        code, length = struct.unpack("<HH", data[:4])
        if len(data) < 4 + length:
            break
        frames.append((code, data[4:4 + length]))
        data = data[4 + length:]
    return frames, data


class Frames:
    """The client's frames on one connection, in order."""

    def __init__(self, connection):
        self.connection, self.held, self.frames = connection, b"", []
        connection.settimeout(1)

    def next(self, skip=(), timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            while self.frames:
                code, payload = self.frames.pop(0)
                if code not in skip:
                    return code, payload
            assert time.monotonic() < deadline, f"no frame from the client in {timeout} s"
            try:
                chunk = self.connection.recv(65536)
            except socket.timeout:
                continue
            assert chunk, "the client closed the connection"
            frames, self.held = parse_frames(self.held + chunk)
            self.frames += frames


def nuvd_path():
    return Path(os.environ.get("NUVD", build_dir() / "host" / "server" / "nuvd"))


class Nuvd:
    """The reference server on its own address, with its database in `folder`;
    or, given a PostgreSQL connection string, one node named `node` of a
    network whose nodes share that database."""

    def __init__(self, folder, address=None, postgres=None, node=None):
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.address = address or fresh_loopback_address()
        self.db = self.folder / "nuvd.db"
        self.storage = ["--storage", "postgresql", "--db", postgres] if postgres else ["--db", str(self.db)]
        self.node = ["--node", node] if node else []
        self.log_path = self.folder / "nuvd.log"
        self._process = None

    def _admin(self, *args):
        done = subprocess.run([str(nuvd_path()), *args], capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise AssertionError(f"nuvd {' '.join(args)} failed: {done.stderr.strip()}")
        return done.stdout

    def add_account(self, password, nick="Tester", last=None):
        names = ["--last", last] if last else []
        return int(self._admin("add-account", *self.storage, "--password", password,
                               "--nick", nick, "--email", f"{nick.lower()}@nuv.example", *names))

    def set_min_build(self, build):
        self._admin("set-min-build", *self.storage, str(build))

    def start(self, motd=None, options=()):
        """`options`: more options of `nuvd serve`, kept for later starts."""
        self.options = list(options) or getattr(self, "options", [])
        args = [str(nuvd_path()), "serve", "--listen", self.address, "--port", str(SERVER_PORT),
                *self.storage, *self.node, *self.options]
        if motd:
            args += ["--motd", motd]
        log = open(self.log_path, "ab")
        self._process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        log.close()
        wait_for(lambda: self._accepts() or self._ended(), 15,
                 lambda: f"nuvd does not listen on {self.address}: {self.log()}")
        if self._ended():
            raise AssertionError(f"nuvd ended at start: {self.log()}")
        return self

    def _accepts(self):
        try:
            socket.create_connection((self.address, SERVER_PORT), timeout=1).close()
            return True
        except OSError:
            return False

    def _ended(self):
        return self._process.poll() is not None

    def stop(self):
        if self._process:
            stop_process(self._process)

    def kill(self):
        """Ends nuvd at once, as a crash would (SIGKILL)."""
        if self._process and self._process.poll() is None:
            self._process.kill()
            self._process.wait()

    def log(self):
        return self.log_path.read_text(errors="replace") if self.log_path.exists() else ""

    def logins(self, number):
        return self.log().count(f"user {number} logged in")


class FrameServer:
    """Accepts clients on `address` and `port` and answers each frame whose
    code is in `answers` with the bytes given for it (whole frames, sent in
    one write). Records every frame it receives."""

    def __init__(self, address, port, answers):
        self.address = address
        self.answers = answers
        self.received = []
        self._listener = socket.create_server((self.address, port))
        self._listener.settimeout(0.2)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        while not self._stop.is_set():
            try:
                connection, _ = self._listener.accept()
            except socket.timeout:
                continue
            with connection:
                self._talk(connection)

    def _chunks(self, connection):
        """The bytes the client sends, as they come, until it hangs up or
        the server stops."""
        connection.settimeout(0.2)
        while not self._stop.is_set():
            try:
                chunk = connection.recv(4096)
            except socket.timeout:
                continue
            if not chunk:
                return
            yield chunk

    def _talk(self, connection):
        held = b""
        for chunk in self._chunks(connection):
            frames, held = parse_frames(held + chunk)
            for code, payload in frames:
                self.received.append((code, payload))
                if code in self.answers:
                    connection.sendall(self.answers[code])

    def codes(self):
        return [code for code, _ in self.received]

    def stop(self):
        self._stop.set()
        self._thread.join(5)
        self._listener.close()


class ScriptedServer(FrameServer):
    """A server on its own address that answers the client's version message
    (1065) with `reply`, a byte string of whole frames."""

    def __init__(self, reply):
        super().__init__(fresh_loopback_address(), SERVER_PORT, {1065: reply})


class ServerSession:
    """A test's own logged-in connection to nuvd, for asking it what it
    knows (addresses, details) the way a client would."""

    def __init__(self, address, number, password, source=None):
        """`source`, when given, is the local address to connect from: the
        address nuvd then gives for the user."""
        self._socket = socket.create_connection((address, SERVER_PORT), timeout=10,
                                                source_address=(source, 0) if source else None)
        self._held = b""
        self.send(1065, struct.pack("<I", 153))
        assert self.receive()[0] == 1070
        self.send(1010, struct.pack("<I", number) + password.encode().ljust(12, b"\0"))
        code, _ = self.receive()
        assert code == 1020, f"login of {number} answered {code}"

    def send(self, code, payload=b""):
        self._socket.sendall(frame(code, payload))

    def receive(self):
        while True:
            if len(self._held) >= 4:
                code, length = struct.unpack("<HH", self._held[:4])
                if len(self._held) >= 4 + length:
                    payload = self._held[4:4 + length]
                    self._held = self._held[4 + length:]
                    return code, payload
            chunk = self._socket.recv(4096)
            if not chunk:
                raise AssertionError("nuvd closed the connection")
            self._held += chunk

    def address_of(self, number):
        """The dotted address nuvd gives for a user (1045 -> 1050)."""
        self.send(1045, struct.pack("<I", number))
        while True:
            code, payload = self.receive()
            if code == 1050:
                who, raw = struct.unpack("<I4s", payload[:8])
                if who == number:
                    return socket.inet_ntoa(raw)

    def close(self):
        self._socket.close()
