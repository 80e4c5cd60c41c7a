"""Tools of the hostile-network and fault tests: a server that plays a
script per connection, peer-side event blocks, the one-second
responsiveness check, and watches over what a client writes and where."""

import os
import queue
import socket
import struct
import threading
import time
from pathlib import Path

from fakepeer import answer as ping_answer
from servers import SERVER_PORT, FrameServer, ServerSession, frame, fresh_loopback_address, parse_frames

WM_GET_STATUS = 1034
WM_COMMAND = 0x0111
COMMAND_AVAILABLE = 9
PEER_PORT = 2655
EVENT_MESSAGE = 1060
RESPONSE_LIMIT = 1.0  # seconds a window message may take, driver round trip included


def event_block(code, sender, payload, length=None, time_field=0):
    """The first message of a peer connection: a 16-byte event header (type,
    payload length, sender, FILETIME) and the payload. `length` lies about
    the payload when given."""
    length = len(payload) if length is None else length
    return struct.pack("<HHIQ", code, length, sender, time_field) + payload


def message_block(sender, text):
    return event_block(EVENT_MESSAGE, sender, text.encode("latin-1") + b"\0")


def assert_responsive(window, what=""):
    """The window answers a message within RESPONSE_LIMIT seconds."""
    started = time.monotonic()
    window.send(WM_GET_STATUS)
    took = time.monotonic() - started
    assert took < RESPONSE_LIMIT, f"the main window took {took:.2f} s to answer {what}"


def send_peer_event(address, block, wait_answer=True, timeout=10, source=None):
    """Connects to a client's port 2655 (from the local address `source` when
    given), sends the block and returns what the client answered before
    closing (b"" when it closed without a word)."""
    with socket.create_connection((address, PEER_PORT), timeout=timeout,
                                  source_address=(source, 0) if source else None) as connection:
        connection.sendall(block)
        if not wait_answer:
            return b""
        answer = b""
        try:
            while True:
                chunk = connection.recv(4096)
                if not chunk:
                    return answer
                answer += chunk
        except OSError:
            return answer


def closed_without_answer(address, block, source, timeout=10):
    """Sends the block from `source`; true when the client closed the
    connection without answering a byte, false when it answered or kept the
    connection open for `timeout` seconds."""
    with socket.create_connection((address, PEER_PORT), timeout=timeout,
                                  source_address=(source, 0)) as connection:
        connection.sendall(block)
        try:
            return connection.recv(1) == b""
        except OSError:
            return False


def relay_request(addressee, sender, text):
    """A message for nuvd to relay (1400): the addressee, then the event block."""
    return struct.pack("<I", addressee) + message_block(sender, text)


class BridgeContact:
    """A contact played by the test itself from an address of its own on the
    bridge: logged in to nuvd from there (so nuvd gives that address for
    it), answering ping datagrams there, and sending messages directly or
    through nuvd."""

    def __init__(self, network, number, password):
        self.number = number
        self.address = network.add_bridge_address()
        self.session = ServerSession(network.server_address, number, password, source=self.address)
        self.pings = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.pings.bind((self.address, PEER_PORT))
        self.pinged = threading.Event()  # a client knows the address
        self._stop = threading.Event()
        self._sending = threading.Lock()
        threading.Thread(target=self._answer_pings, daemon=True).start()
        threading.Thread(target=self._keep_alive, daemon=True).start()

    def _answer_pings(self):
        self.pings.settimeout(0.5)
        while not self._stop.is_set():
            try:
                request, source = self.pings.recvfrom(64)
            except OSError:
                continue
            self.heard_datagram(request)
            reply = ping_answer(request, self.number)
            if reply:
                self.pinged.set()
                self.pings.sendto(reply, source)

    def heard_datagram(self, datagram):
        """Each datagram that reaches the contact, before it is answered."""

    def _keep_alive(self):
        while not self._stop.wait(30):
            with self._sending:
                self.session.send(1055)

    def send(self, client_address, text):
        """A message straight to the client; returns its answer."""
        return send_peer_event(client_address, message_block(self.number, text), source=self.address)

    def relay(self, addressee, text):
        """A message through nuvd, the road taken when the direct one fails."""
        with self._sending:
            self.session.send(1400, relay_request(addressee, self.number, text))

    def close(self):
        self._stop.set()
        self.pings.close()
        self.session.close()


class ScriptServer(FrameServer):
    """A server on port 2600 that plays one script per connection, in the
    order given (the last one again for any further connection). A script
    is a list of steps: an int waits for a frame with that code, bytes are
    sent, a float pauses that many seconds, "hold" keeps the connection
    open until stop(). The connection is closed at the end of its script."""

    def __init__(self, scripts, address=None):
        self.scripts = list(scripts)
        self.connections = 0
        self.finished = queue.Queue()  # index of each connection whose script ended
        super().__init__(address or fresh_loopback_address(), SERVER_PORT, {})

    def _talk(self, connection):
        index = self.connections
        self.connections += 1
        try:
            self._play(connection, self.scripts[min(index, len(self.scripts) - 1)])
        except OSError:
            pass
        finally:
            self.finished.put(index)

    def _play(self, connection, script):
        held = b""
        chunks = self._chunks(connection)
        for step in script:
            if isinstance(step, bytes):
                connection.sendall(step)
                continue
            if isinstance(step, float):
                time.sleep(step)
                continue
            while True:
                frames, held = parse_frames(held)
                self.received += frames
                if step in (code for code, _ in frames):
                    break
                chunk = next(chunks, None)
                if chunk is None:
                    return
                held += chunk

    def wait_finished(self, index, timeout=30):
        deadline = time.monotonic() + timeout
        done = set()
        while index not in done:
            done.add(self.finished.get(timeout=max(0.1, deadline - time.monotonic())))


LOGIN = [1065, frame(1070), 1010, frame(1020)]


class OutsideWrites:
    """What appears or changes outside a client's folder while it runs: the
    client's parent folder and the prefix's drive C:, leaving out Wine's own
    churn (its registry files live beside drive_c; temporary folders and
    the Windows folder are Wine's)."""

    IGNORED = ("windows/", "programdata/", "/temp/", "/appdata/local/temp/")

    def __init__(self, prefix_path, client_folder):
        self.roots = [Path(prefix_path) / "drive_c", Path(client_folder).parent]
        self.client_folder = Path(client_folder).resolve()
        self.before = self._state()

    def _ignored(self, root, path):
        if path.resolve().is_relative_to(self.client_folder):
            return True
        relative = "/" + path.relative_to(root).as_posix().lower() + ("/" if path.is_dir() else "")
        return any(part in relative or relative.startswith("/" + part) for part in self.IGNORED)

    def _state(self):
        state = {}
        for root in self.roots:
            for dirpath, dirnames, filenames in os.walk(root):
                here = Path(dirpath)
                dirnames[:] = [d for d in dirnames if not self._ignored(root, here / d)]
                for name in filenames:
                    path = here / name
                    if self._ignored(root, path):
                        continue
                    try:
                        stat = path.stat()
                    except OSError:
                        continue
                    state[str(path)] = (stat.st_size, stat.st_mtime_ns)
        return state

    def changes(self):
        after = self._state()
        return sorted(p for p in set(self.before) | set(after) if self.before.get(p) != after.get(p))
