"""Tools of the hostile-network and fault tests: a server that plays a
script per connection, peer-side event blocks, the one-second
responsiveness check, and watches over what a client writes and where."""

import os
import queue
import socket
import struct
import time
from pathlib import Path

from servers import SERVER_PORT, FrameServer, frame, fresh_loopback_address, parse_frames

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


def send_peer_event(address, block, wait_answer=True, timeout=10):
    """Connects to a client's port 2655, sends the block and returns what the
    client answered before closing (b"" when it closed without a word)."""
    with socket.create_connection((address, PEER_PORT), timeout=timeout) as connection:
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
