"""Faults without loss: NUV.EXE and nuvd are killed at random moments while
they write, many times over, and afterwards every file is whole (old or new
contents, never a mix) and no message is lost or shown twice.

Each loop prints its figures. NUV_FAULT_KILLS sets how many kills a loop
makes (a short run by default, as `make test` runs it); for a long run:
    NUV_FAULT_KILLS=200 python3 -m pytest -s tests/e2e/test_faults.py
"""

import os
import random
import socket
import struct
import threading
import time

from hostile import LOGIN, PEER_PORT, ScriptServer, message_block, parse_frames
from nuvdriver import WM_CLOSE, Client, wait_for
from pictures import row_centre
from test_comm_log import CLEAR, COMM_LOG_CLASS, COMM_LOG_COMMAND
from servers import SERVER_PORT, frame
from test_server import ONLINE, ini_for, stored_for, wait_status
from twoclients import MENU_CLASS, WM_CANCELMODE, WM_COMMAND, WM_RBUTTONUP, hover_first_row, record

RECORD_SIZE = 604
NICKNAME_OFFSET = 55  # USER_INFO_STRUCT: number, e-mail, nickname
LOG_HEAD, LOG_TAIL, LOG_MAX_TEXT = 16, 4, 2040
EVENT_HEAD, EVENT_MAX = 16, 2000


def kills(default):
    return int(os.environ.get("NUV_FAULT_KILLS", default))


def report(capsys, text):
    with capsys.disabled():
        print(f"\n{text}")


# ---- nuvd ---------------------------------------------------------------

class RawSession:
    """A logged-in connection to nuvd whose frames a thread collects until
    the connection ends. Like NUV.EXE, it acknowledges each relayed message
    (1410) once it holds it."""

    def __init__(self, address, number, password):
        self.number = number
        self.frames = []
        self._socket = socket.create_connection((address, SERVER_PORT), timeout=10)
        self._held = b""
        self._socket.sendall(frame(1065, struct.pack("<I", 153)))
        self._expect(1070)
        self._socket.sendall(frame(1010, struct.pack("<I", number) + password.encode().ljust(12, b"\0")))
        self._expect(1020)
        self._socket.settimeout(None)
        self._thread = threading.Thread(target=self._collect, daemon=True)
        self._thread.start()

    def _expect(self, code):
        while True:
            frames, self._held = parse_frames(self._held)
            if frames:
                assert frames[0][0] == code, f"nuvd answered {frames[0][0]}, not {code}"
                # Stored messages may come in the same read as the login's answer.
                self._hold(frames[1:])
                return
            chunk = self._socket.recv(4096)
            assert chunk, f"nuvd hung up instead of sending {code}"
            self._held += chunk

    def _collect(self):
        try:
            while True:
                chunk = self._socket.recv(65536)
                if not chunk:
                    break
                self._held += chunk
                frames, self._held = parse_frames(self._held)
                self._hold(frames)
        except OSError:
            pass

    def _hold(self, frames):
        self.frames += frames
        names = [payload[16:20] for code, payload in frames if code == 1330]
        if names:
            self._socket.sendall(b"".join(frame(1410, name) for name in names))

    def send(self, data):
        try:
            self._socket.sendall(data)
            return True
        except OSError:
            return False

    def ended(self, timeout):
        self._thread.join(timeout)
        return not self._thread.is_alive()

    def close(self):
        try:
            self._socket.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self._socket.close()
        self._thread.join(5)


def relay_request(sender, addressee, text):
    payload = text.encode() + b"\0"
    return frame(1400, struct.pack("<IHHIQ", addressee, 1060, len(payload), sender, 0) + payload)


def relayed_text(payload):
    """The text of a 1330: event header, the 4 bytes naming it, the text."""
    return payload[20:].split(b"\0")[0].decode()


def test_nuvd_killed_while_storing_and_delivering(nuvd, capsys):
    """Alice relays messages to Bob, who is logged in (live delivery) or not
    (stored), while nuvd is killed at a random moment of every round. Every
    message nuvd acknowledged reaches Bob; a message may cross the wire a
    second time only as an identical copy, which NUV.EXE drops (see
    test_hostile_server), so Bob never sees a message twice."""
    rng = random.Random(int(os.environ.get("NUV_FAULT_SEED", "13")))
    server = nuvd()
    alice, bob = server.add_account("secret", nick="Alice"), server.add_account("secret", nick="Bob")
    # Faults, not quotas, are tried here: Alice may send as much as she likes.
    server.start(options=["--relays-per-minute", "1000000", "--mailbox-cap", "1000000",
                          "--mailbox-cap-per-sender", "1000000"])
    rounds = kills("15")
    sent, acked, copies = [], set(), {}
    killed = 0

    def take(session):
        for code, payload in session.frames:
            if code == 1330:
                copies.setdefault(relayed_text(payload), []).append(payload)

    for round_ in range(rounds):
        receiver = RawSession(server.address, bob, "secret") if rng.random() < 0.7 else None
        sender = RawSession(server.address, alice, "secret")
        texts = [f"round {round_} message {i}" for i in range(rng.randrange(50, 400))]
        sent += texts
        sender.send(b"".join(relay_request(alice, bob, text) for text in texts))
        time.sleep(rng.uniform(0, 0.02))
        server.kill()
        killed += 1
        assert sender.ended(10)
        results = [p for c, p in sender.frames if c == 1405]
        # Answers come in request order: the first ones are the acknowledged.
        acked.update(t for t, p in zip(texts, results) if struct.unpack_from("<II", p)[1] in (0, 1))
        sender.close()
        if receiver:
            assert receiver.ended(10)
            take(receiver)
            receiver.close()
        server.start()
        # Bob comes for what is left at times, and nuvd may die under him too.
        if rng.random() < 0.5:
            reader = RawSession(server.address, bob, "secret")
            time.sleep(rng.uniform(0, 0.01))
            server.kill()
            killed += 1
            assert reader.ended(10)
            take(reader)
            reader.close()
            server.start()

    # nuvd forgets a message only once Bob's session has acknowledged it, so
    # an empty mailbox means every message left has reached that session.
    final = RawSession(server.address, bob, "secret")
    wait_for(lambda: stored_for(server, bob) == 0, 120,
             lambda: f"nuvd still keeps {stored_for(server, bob)} messages for Bob, "
                     f"{len(final.frames)} frames after his last login")
    take(final)
    final.close()

    lost = sorted(acked - set(copies))
    doubled = sorted(t for t, seen in copies.items() if len(set(seen)) > 1)
    resent = sum(len(seen) - 1 for seen in copies.values())
    strangers = sorted(set(copies) - set(sent))
    report(capsys, f"nuvd fault loop: {rounds} rounds, {killed} kills survived, "
                   f"{len(sent)} messages sent, {len(acked)} acknowledged, "
                   f"{len(copies)} delivered, {resent} identical copies sent again (dropped by NUV.EXE), "
                   f"lost {len(lost)}, delivered twice {len(doubled)}")
    assert not lost, f"acknowledged but never delivered: {lost[:5]}"
    assert not doubled, f"delivered twice as different messages: {doubled[:5]}"
    assert not strangers, f"delivered but never sent: {strangers[:5]}"


# ---- NUV.EXE --------------------------------------------------------------

CONTACTS = 8


def search_info(number, nickname):
    """A SEARCH_INFO_STRUCT (server message 1100): the number and four texts."""
    return struct.pack("<I51s21s26s26s", number, b"", nickname.encode(), b"", b"")


def nickname(index, round_):
    return f"c{index}r{round_}"


def whole_blocks(data, what):
    """The event blocks of a message file; fails on a cut or corrupt one."""
    blocks, at = [], 0
    while at < len(data):
        assert at + EVENT_HEAD <= len(data), f"{what} ends in a cut header at byte {at}"
        code, length = struct.unpack_from("<HH", data, at)
        assert code == 1060 and length <= EVENT_MAX, f"{what} holds a corrupt block at byte {at}"
        assert at + EVENT_HEAD + length <= len(data), f"{what} ends in a cut block at byte {at}"
        blocks.append(data[at + EVENT_HEAD:at + EVENT_HEAD + length].split(b"\0")[0].decode())
        at += EVENT_HEAD + length
    return blocks


def whole_records(data, what):
    """The texts of a comm log; fails on a cut or corrupt record."""
    texts, at = [], 0
    while at < len(data):
        assert at + LOG_HEAD <= len(data), f"{what} ends in a cut record head at byte {at}"
        length = struct.unpack_from("<I", data, at)[0]
        assert length <= LOG_MAX_TEXT, f"{what} holds a corrupt record at byte {at}"
        assert at + LOG_HEAD + length + LOG_TAIL <= len(data), f"{what} ends in a cut record at byte {at}"
        texts.append(data[at + LOG_HEAD:at + LOG_HEAD + length].split(b"\0")[0].decode())
        at += LOG_HEAD + length + LOG_TAIL
    return texts


class MessageFlood:
    """Sends messages from the contacts to the client's port 2655 one after
    another, remembering which the client acknowledged (its one zero byte
    comes only once the message is on disk)."""

    def __init__(self, address, numbers, round_):
        self.address, self.numbers, self.round = address, numbers, round_
        self.acked = {}  # text -> sender
        self.sent = {}
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        i = 0
        while not self._stop.is_set():
            sender = self.numbers[i % len(self.numbers)]
            text = f"r{self.round} m{i} " + "x" * (i * 37 % 700)
            i += 1
            try:
                with socket.create_connection((self.address, PEER_PORT), timeout=2) as connection:
                    self.sent[text] = sender
                    connection.sendall(message_block(sender, text))
                    if connection.recv(16) == b"\0":
                        self.acked[text] = sender
            except OSError:
                time.sleep(0.05)

    def stop(self):
        self._stop.set()
        self._thread.join(10)


def clear_first_rows_log(driver, nuv, window):
    """Opens the Comm Log of the first row from its contact menu and presses
    Clear, which rewrites the log without its incoming entries."""
    hover_first_row(window)
    window.post(WM_RBUTTONUP, 0, row_centre(0))
    wait_for(lambda: driver.windows(MENU_CLASS, pid=nuv.win_pid), 30, lambda: "no contact menu")
    window.post(WM_COMMAND, COMM_LOG_COMMAND)
    dialog = driver.wait_window(COMM_LOG_CLASS, pid=nuv.win_pid)
    window.post(WM_CANCELMODE)
    dialog.click_id(CLEAR)


def test_nuv_killed_while_saving_its_files(peers, tmp_path, capsys):
    """NUV.EXE takes messages from its contacts over port 2655 (each one a
    rewrite of the sender's message file and an append to its comm log)
    and gets new details for every contact from the server (written to
    list.dat when it quits); it is killed at a random moment, at times in
    the middle of quitting. After each kill every file is checked."""
    rng = random.Random(int(os.environ.get("NUV_FAULT_SEED", "13")))
    rounds = kills("12")
    network, (peer,) = peers("f")
    numbers = [1000 + i for i in range(CONTACTS)]
    scripts = [LOGIN + [frame(1100, search_info(n, nickname(i, r))) for i, n in enumerate(numbers)] + ["hold"]
               for r in range(1, rounds + 1)]
    server = ScriptServer(scripts, address=network.server_address)
    folder = tmp_path / "nuv"
    # The messages come from this process, on the bridge's own address: the
    # contacts are listed there, or the client would refuse them.
    first = b"".join(record(n, nickname(i, 0), network.server_address) for i, n in enumerate(numbers))
    ini = ini_for(server.address, 5, "pw")
    saved_round = 0
    acked = {}
    figures = {"files": 0, "quitting": 0, "log clears": 0, "messages": 0, "acknowledged": 0, "list saves": 0,
               "log rewrites": 0}
    try:
        for round_ in range(1, rounds + 1):
            log_sizes = {n: (folder / f"Data/{n}.clg").stat().st_size
                         for n in numbers if (folder / f"Data/{n}.clg").exists()}
            nuv = Client(peer.driver, folder, ini if round_ == 1 else None,
                         files={"list.dat": first} if round_ == 1 else None)
            nuv.start()
            window = nuv.main_window(timeout=60)
            wait_status(window, ONLINE, timeout=30)
            flood = MessageFlood(peer.address, numbers, round_)
            time.sleep(rng.uniform(0.2, 2.5))
            mode = round_ % 3  # each way of dying as often as the others
            if mode == 1:
                # In the middle of quitting: list.dat and the message files.
                figures["quitting"] += 1
                window.post(WM_CLOSE)
                time.sleep(rng.uniform(0.3, 4.0))
            elif mode == 2:
                # In the middle of a comm log rewrite, appends going on.
                figures["log clears"] += 1
                clear_first_rows_log(peer.driver, nuv, window)
                time.sleep(rng.uniform(0.2, 2.0))
            nuv.kill()
            flood.stop()
            peer.driver.end_processes("NUV.EXE")
            acked.update(flood.acked)
            figures["messages"] += len(flood.sent)
            figures["acknowledged"] += len(flood.acked)

            listed = (folder / "list.dat").read_bytes()
            assert len(listed) == RECORD_SIZE * CONTACTS, f"round {round_}: list.dat has {len(listed)} bytes"
            names = sorted(struct.unpack_from("<21s", listed, at + NICKNAME_OFFSET)[0].split(b"\0")[0].decode()
                           for at in range(0, len(listed), RECORD_SIZE))
            rounds_seen = {name.split("r")[1] for name in names}
            assert len(rounds_seen) == 1, f"round {round_}: list.dat mixes two saves: {names}"
            seen = int(rounds_seen.pop())
            assert seen in (saved_round, round_), f"round {round_}: list.dat is from round {seen}"
            figures["list saves"] += seen != saved_round
            saved_round = seen
            figures["files"] += 1

            for number in numbers:
                queued = folder / f"Data/{number}.tmp"
                texts = whole_blocks(queued.read_bytes(), queued.name) if queued.exists() else []
                waiting = [t for t, s in acked.items() if s == number]
                missing = [t for t in waiting if t not in texts]
                assert not missing, f"round {round_}: acknowledged messages lost from {queued.name}: {missing[:3]}"
                assert len(set(texts)) == len(texts), f"round {round_}: a message twice in {queued.name}"
                log = folder / f"Data/{number}.clg"
                logged = whole_records(log.read_bytes(), log.name) if log.exists() else []
                assert len(set(logged)) == len(logged), f"round {round_}: a message logged twice in {log.name}"
                figures["files"] += queued.exists() + log.exists()
                if log.exists() and log.stat().st_size < log_sizes.get(number, 0):
                    figures["log rewrites"] += 1
                # Read, as far as the next round is concerned: each contact
                # holds at most 100 unread messages.
                queued.unlink(missing_ok=True)
            acked.clear()
    finally:
        server.stop()
    report(capsys, f"NUV.EXE fault loop: {rounds} kills survived ({figures['quitting']} while quitting, "
                   f"{figures['list saves']} of them after list.dat was saved anew; "
                   f"{figures['log clears']} right after a comm log Clear, "
                   f"{figures['log rewrites']} of them after the rewrite), "
                   f"{figures['messages']} messages sent, {figures['acknowledged']} acknowledged, "
                   f"{figures['files']} files checked, all whole, lost 0, twice 0")
