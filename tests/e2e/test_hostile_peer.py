"""Hostile peers against the real NUV.EXE on its own address: floods of
connections to port 2655 and of ping datagrams, event blocks that lie about
their length or whose texts never end, a sender that stalls in the middle
of a file transfer, senders whose nick names are paths or devices, senders
that send more than was accepted, a peer that stops reading, and a reset
while an error box is open. The client answers its window within a second
throughout, keeps its stored data, writes nothing outside its folder, and
still takes an honest message afterwards."""

import os
import random
import socket
import struct
import subprocess
import threading
import time
from contextlib import contextmanager

import pytest

from fileoffers import OFFER_ACCEPT_ID, OFFER_CLASS, TRANSFER_CLASS
from hostile import (PEER_PORT, RESPONSE_LIMIT, BridgeContact, OutsideWrites, assert_responsive,
                     closed_without_answer, event_block, message_block, parse_frames, send_peer_event)
from chatwindows import ACCEPT_ID as CHAT_ACCEPT_ID
from chatwindows import TYPING_ID
from nuvdriver import WM_CLOSE, Client, Window, read_ini, wait_for
from servers import Frames, Nuvd, ServerSession, frame
from test_hostile_server import KEPT_LOG, log_texts
from test_server import ONLINE, ini_for, wait_status
from twoclients import record

WM_NUV_TRAY, WM_LBUTTONDBLCLK = 1025, 0x0203
VK_CONTROL, WM_KEYDOWN = 0x11, 0x0100
PING_FORMAT = "<4sHHHHIII"  # magic, version, code, status, zero, sender, target, token


class Victim:
    """NUV.EXE logged in to nuvd inside a namespace of its own, with a
    friend and another contact on its list and data from an earlier run."""

    def __init__(self, peers, tmp_path, sender_nicks=(), more_files=None):
        self.network, (self.peer,) = peers("h")
        network = self.network
        self.server = Nuvd(tmp_path / "nuvd", network.server_address)
        self.own = self.server.add_account("secret", nick="Victim")
        self.friend = self.server.add_account("secret", nick="Friend")
        self.other = self.server.add_account("secret", nick="Other")
        # Contacts whose nick names the list holds as given.
        self.senders = {nick: self.server.add_account("secret", nick=f"Sender{i}")
                        for i, nick in enumerate(sender_nicks)}
        self.server.start()
        # The friend is online at an address of its own; the other contact
        # is offline, so nuvd knows no address for it.
        self.friend_side = BridgeContact(network, self.friend, "secret")
        self.friend_address = self.friend_side.address
        self.folder = tmp_path / "home" / "victim"  # alone in its parent
        self.outside = OutsideWrites(self.peer.prefix.path, self.folder)
        # Each listed sender speaks from an address of its own too, the one
        # nuvd gives for it.
        self.sender_sides = {number: BridgeContact(network, number, "secret")
                             for number in self.senders.values()}
        listed = b"".join(record(number, nick, self.sender_sides[number].address)
                          for nick, number in self.senders.items())
        files = {"list.dat": record(self.friend, "friend", self.friend_address) + record(self.other, "other")
                 + listed,
                 f"Data/{self.friend}.tmp": event_block(1060, self.friend, b"kept from before\0",
                                                        time_field=0x01D0000000000000),
                 f"Data/{self.friend}.clg": KEPT_LOG, **(more_files or {})}
        self.nuv = Client(self.peer.driver, self.folder, ini_for(self.server.address, self.own, "secret"),
                          files=files)
        self.nuv.start()
        self.window = self.nuv.main_window()
        wait_status(self.window, ONLINE)
        self.address = self.peer.address
        self.kept_message = files[f"Data/{self.friend}.tmp"]
        # The first pass of the client's pings goes out right after login.
        assert self.friend_side.pinged.wait(30), "the client never pinged the friend's address"

    def honest_message(self, text):
        """The friend sends a message the usual way: it is answered with one
        zero byte and lands in the friend's comm log."""
        assert self.friend_side.send(self.address, text) == b"\0"
        self.wait_logged(text)

    def logged(self):
        log = self.folder / f"Data/{self.friend}.clg"
        return log_texts(log.read_bytes()) if log.exists() else []

    def wait_logged(self, text):
        wait_for(lambda: text in self.logged(), 15, lambda: f"the friend's log holds {self.logged()}")

    def finish(self, kept_message_read=False):
        """Quits, then checks the stored data and the world outside."""
        assert self.nuv.running, "NUV.EXE has died"
        self.window.post(WM_CLOSE)
        assert self.nuv.wait_exit() == 0
        folder = self.folder
        if not kept_message_read:
            assert self.kept_message in (folder / f"Data/{self.friend}.tmp").read_bytes()
        assert (folder / f"Data/{self.friend}.clg").read_bytes().startswith(KEPT_LOG)
        listed = (folder / "list.dat").read_bytes()
        numbers = {struct.unpack_from("<I", listed, at)[0] for at in range(0, len(listed), 604)}
        assert {self.friend, self.other, *self.senders.values()} <= numbers
        assert self.outside.changes() == []

    def listed_addresses(self):
        """Each contact's address as list.dat holds it (after quitting)."""
        listed = (self.folder / "list.dat").read_bytes()
        return {struct.unpack_from("<I", listed, at)[0]: socket.inet_ntoa(listed[at + 340:at + 344])
                for at in range(0, len(listed), 604)}

    def queued_texts(self):
        """The texts in the friend's message file."""
        data, texts, at = (self.folder / f"Data/{self.friend}.tmp").read_bytes(), [], 0
        while at + 16 <= len(data):
            length = struct.unpack_from("<H", data, at + 2)[0]
            texts.append(data[at + 16:at + 16 + length].split(b"\0")[0].decode("latin-1"))
            at += 16 + length
        return texts

    def source_of(self, number):
        """The address a listed contact speaks from."""
        return self.friend_address if number == self.friend else self.sender_sides[number].address

    def stop(self):
        self.nuv.kill()
        self.friend_side.close()
        for side in self.sender_sides.values():
            side.close()
        self.server.stop()


@pytest.fixture
def victim(peers, tmp_path):
    made = Victim(peers, tmp_path)
    yield made
    made.stop()


def test_floods_of_connections_and_ping_datagrams(victim):
    # Connections that never say a word, more than the listener reads at once.
    silent = []
    for _ in range(300):
        silent.append(socket.create_connection((victim.address, PEER_PORT), timeout=10))
    assert_responsive(victim.window, "with 300 silent connections open")
    for connection in silent:
        connection.sendall(b"\x24\x04")  # half a header
    assert_responsive(victim.window, "with 300 half headers held")
    for connection in silent:
        connection.close()

    # Connections opened and dropped as fast as they go.
    for _ in range(300):
        socket.create_connection((victim.address, PEER_PORT), timeout=10).close()
    assert_responsive(victim.window, "after 300 dropped connections")

    # Ping datagrams: noise, pings for someone else, pings for us, and status
    # news from strangers and from a contact, as fast as they go.
    stop = threading.Event()
    sent = [0]

    def flood():
        rng = random.Random(7)
        own, friend = victim.own, victim.friend
        kinds = [
            lambda: os.urandom(rng.randrange(0, 80)),
            lambda: struct.pack(PING_FORMAT, b"NUVP", 1, 1020, 300, 0, rng.randrange(1, 1 << 32), 12345, 1),
            lambda: struct.pack(PING_FORMAT, b"NUVP", 1, 1020, 300, 0, friend, own, rng.randrange(1 << 32)),
            lambda: struct.pack(PING_FORMAT, b"NUVP", 1, rng.choice((1000, 1010, 1025)), 600, 0,
                                rng.randrange(1, 1 << 32), own, 0),
            lambda: struct.pack(PING_FORMAT, b"NUVP", 1, 1025, 300, 0, friend, own, rng.randrange(1 << 32)),
            lambda: struct.pack(PING_FORMAT, b"NUVP", 9, 1020, 300, 0, friend, own, 0),
        ]
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as pings:
            while not stop.is_set():
                for _ in range(200):
                    pings.sendto(rng.choice(kinds)(), (victim.address, PEER_PORT))
                    sent[0] += 1

    flooder = threading.Thread(target=flood, daemon=True)
    flooder.start()
    try:
        deadline = time.monotonic() + 8
        while time.monotonic() < deadline:
            assert_responsive(victim.window, f"during a flood of ping datagrams ({sent[0]} sent)")
            time.sleep(0.2)
    finally:
        stop.set()
        flooder.join(10)
    assert sent[0] > 10000, f"only {sent[0]} datagrams went out"
    assert_responsive(victim.window, "after the ping flood")

    victim.honest_message("after the floods")
    victim.finish()


# Each goes on a connection of its own; the sender is a stranger, the friend
# or nobody. Texts without their NUL must not be read past their end.
def malformed_blocks(friend):
    stranger = 777
    offer_numbers = struct.pack("<II", 12345, 3)
    return {
        "header announcing more than 2048 bytes": struct.pack("<HHIQ", 1060, 0xFFFF, stranger, 0) + b"x" * 64,
        "header announcing 2001 bytes": event_block(1060, stranger, b"y" * 2001),
        "header cut short": struct.pack("<HHI", 1060, 6, stranger),
        "payload cut short": event_block(1060, stranger, b"abc", length=100),
        "message without its NUL": event_block(1060, stranger, b"m" * 500),
        "message of the friend without its NUL": event_block(1060, friend, b"f" * 1999),
        "empty message": event_block(1060, stranger, b""),
        "chat invitation without its NUL": event_block(1115, stranger, b"c" * 1500),
        "file offer without its NUL": event_block(1120, stranger, offer_numbers + b"d" * 400),
        "file offer cut inside its numbers": event_block(1120, stranger, b"\x01\x02"),
        "system message without its NUL": event_block(1340, stranger, b"s" * 300),
        "game request with a payload": event_block(1345, stranger, b"g" * 40),
        "event of no known kind": event_block(9999, stranger, b"?\0"),
        "sender zero": event_block(1060, 0, b"from nobody\0"),
        "block with garbage behind it": event_block(1060, stranger, b"ok\0") + os.urandom(3000),
        "random bytes": os.urandom(2052),
    }


def test_malformed_event_blocks(victim):
    for name, block in malformed_blocks(victim.friend).items():
        # Invitations and offers stay open until the user looks at them.
        send_peer_event(victim.address, block, timeout=2)
        assert_responsive(victim.window, f"after {name}")

    # An event of no known kind waits for no one: its connection is closed
    # at once, not left open for the life of the client.
    unknown_kind = event_block(9999, 778, b"?\0")
    assert closed_without_answer(victim.address, unknown_kind, victim.network.server_address, timeout=30)

    # A peer that stalls in the middle of its block, while others go on.
    stalled = socket.create_connection((victim.address, PEER_PORT), timeout=10,
                                       source_address=(victim.friend_address, 0))
    stalled.sendall(message_block(victim.friend, "never finished")[:20])
    assert_responsive(victim.window, "with a stalled block held")
    victim.honest_message("past the stalled one")
    stalled.close()
    assert_responsive(victim.window, "after the stalled block")
    victim.finish()


def receive_frames(connection, wanted, timeout=30):
    """Reads frames until one of code `wanted` arrives; returns it."""
    held = b""
    deadline = time.monotonic() + timeout
    connection.settimeout(1)
    while time.monotonic() < deadline:
        frames, held = parse_frames(held)
        for code, payload in frames:
            if code == wanted:
                return payload
        try:
            chunk = connection.recv(4096)
        except socket.timeout:
            continue
        assert chunk, f"the client closed the connection before sending {wanted}"
        held += chunk
    raise AssertionError(f"no message {wanted} from the client in {timeout} s")


def find_data(name, size):
    """A WIN32_FIND_DATAA in its 320-byte form."""
    head = struct.pack("<I8x8x8xII8x", 0x20, 0, size)
    return (head + name.encode().ljust(260, b"\0")).ljust(320, b"\0")


def offer_window(victim):
    """The offer's window, or None after one more double click on the tray icon."""
    shown = [w for w in victim.peer.driver.windows(OFFER_CLASS, pid=victim.nuv.win_pid) if w["visible"]]
    if shown:
        return Window(victim.peer.driver, shown[0]["hwnd"])
    victim.window.post(WM_NUV_TRAY, 0, WM_LBUTTONDBLCLK)
    return None


def test_a_sender_that_stalls_mid_transfer(victim):
    size = 50000
    offer = event_block(1120, victim.friend, struct.pack("<II", size, 1) + b"a stalling offer\0" + bytes(4))
    with socket.create_connection((victim.address, PEER_PORT), timeout=10,
                                  source_address=(victim.friend_address, 0)) as sender:
        sender.sendall(offer)
        # The friend's unread message from before comes first, then the offer
        # once it has arrived; until then a double click only shows the list.
        offered = wait_for(lambda: offer_window(victim), 30,
                           lambda: f"no offer shown; {victim.peer.driver.describe_windows()}", interval=0.5)
        offered.click_id(OFFER_ACCEPT_ID)
        receive_frames(sender, 1124)
        transfer = victim.peer.driver.wait_window(TRANSFER_CLASS, pid=victim.nuv.win_pid)

        # The start, the first block, then half of the second, and silence.
        start = struct.pack("<II", size, 1) + find_data("stalled.bin", size)
        sender.sendall(struct.pack("<HH", 1375, len(start)) + start)
        receive_frames(sender, 1355)
        sender.sendall(struct.pack("<HH", 1360, 2040) + b"\x5a" * 2040)
        receive_frames(sender, 1360)
        sender.sendall(struct.pack("<HH", 1360, 2040) + b"\x5a" * 1000)
        deadline = time.monotonic() + 4
        while time.monotonic() < deadline:
            assert_responsive(victim.window, "while a transfer stalls")
            assert_responsive(transfer, "(the transfer window) while its sender stalls")
            time.sleep(0.3)
    # The sender is gone: the client lets go of the half file and carries on.
    assert_responsive(victim.window, "after the stalled sender left")
    victim.honest_message("after the stalled transfer")
    # The half file stays where the friend's files go, and nowhere else.
    stalled = list(victim.folder.parent.rglob("stalled.bin"))
    assert [path.parent.parent for path in stalled] == [victim.folder / "Received Files"], stalled
    victim.finish(kept_message_read=True)


def spoofed_pings(own, contact, token):
    """Every kind of ping datagram naming `contact` as its sender."""
    return [struct.pack(PING_FORMAT, b"NUVP", 1, 1000, 300, 0, contact, own, token),
            struct.pack(PING_FORMAT, b"NUVP", 1, 1000, 600, 0, contact, own, token),
            struct.pack(PING_FORMAT, b"NUVP", 1, 1010, 100, 0, contact, own, token),
            struct.pack(PING_FORMAT, b"NUVP", 1, 1020, 400, 0, contact, own, token),
            struct.pack(PING_FORMAT, b"NUVP", 1, 1025, 500, 0, contact, own, token)]


def test_spoofed_pings_and_events_from_a_third_address(victim):
    """Someone who learnt the friend's address from nuvd, as anyone can, names
    the friend (and the other contact) as the sender of ping datagrams and of
    events from an address of his own. The friend's address stays what nuvd
    says, nothing reaches the friend's files, and every spoofed event is
    refused without the answer byte; the friend still gets through, by nuvd
    when the direct road is refused."""
    network = victim.network
    intruder = network.add_bridge_address()
    mallory = victim.server.add_account("secret", nick="Mallory")
    asking = ServerSession(network.server_address, mallory, "secret", source=intruder)
    assert asking.address_of(victim.friend) == victim.friend_address
    asking.close()

    figures = {"datagrams": 0, "answered requests": 0, "events": 0, "events refused": 0}
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as pings:
        pings.bind((intruder, PEER_PORT))
        pings.settimeout(10)
        for round_ in range(40):
            for contact in (victim.friend, victim.other):
                for datagram in spoofed_pings(victim.own, contact, round_):
                    pings.sendto(datagram, (victim.address, PEER_PORT))
                    figures["datagrams"] += 1
            # The client answers the requests meant for it, the round's two
            # among them: then it has read the whole round.
            for _ in range(2):
                assert struct.unpack(PING_FORMAT, pings.recv(64))[2] == 1025
                figures["answered requests"] += 1
    assert_responsive(victim.window, "after the spoofed pings")

    offer = struct.pack("<II", 100, 1) + b"take this\0" + bytes(4)
    spoofed = {
        "message from the friend": message_block(victim.friend, "spoofed message"),
        "message from the other contact": message_block(victim.other, "spoofed other"),
        "chat invitation from the friend": event_block(1115, victim.friend, b"spoofed chat\0"),
        "file offer from the friend": event_block(1120, victim.friend, offer),
        "system message from the friend": event_block(1340, victim.friend, b"spoofed system\0"),
    }
    for _ in range(3):
        for name, block in spoofed.items():
            figures["events"] += 1
            assert closed_without_answer(victim.address, block, intruder), f"{name}: not refused"
            figures["events refused"] += 1
    assert_responsive(victim.window, "after the spoofed events")

    # The friend behind an odd NAT: refused directly, then through nuvd.
    odd = network.add_bridge_address()
    assert closed_without_answer(victim.address, message_block(victim.friend, "by the odd road"), odd)
    victim.friend_side.relay(victim.own, "by the odd road")
    victim.wait_logged("by the odd road")
    victim.honest_message("straight from the friend")

    print(f"spoofing figures: {figures}")
    victim.finish()
    addresses = victim.listed_addresses()
    assert addresses[victim.friend] == victim.friend_address
    assert addresses[victim.other] == "0.0.0.0"
    assert not [t for t in victim.logged() if "spoofed" in t]
    assert victim.queued_texts() == ["kept from before", "by the odd road", "straight from the friend"]
    assert not (victim.folder / f"Data/{victim.other}.tmp").exists()
    assert not (victim.folder / f"Data/{victim.other}.clg").exists()


def test_flood_limits_refuse_direct_events_but_never_relayed_ones(victim):
    """The friend floods the client with messages over port 2655: past the
    client's bound the connections are closed without the answer byte, so
    the sender takes the server road, and what nuvd relays then arrives."""
    answered, refused = [], []
    for i in range(130):
        text = f"flood {i}"
        reply = victim.friend_side.send(victim.address, text)
        assert reply in (b"\0", b""), f"{text} answered {reply!r}"
        assert not (reply and refused), f"{text} answered after an earlier one was refused"
        (answered if reply else refused).append(text)
    assert answered and len(refused) >= 20, f"{len(answered)} answered, {len(refused)} refused"
    assert_responsive(victim.window, "after the flood")

    for text in refused[:3]:
        victim.friend_side.relay(victim.own, text)
    for text in refused[:3]:
        victim.wait_logged(text)
    print(f"flood figures: {len(answered)} answered, {len(refused)} refused, 3 relayed after it")
    victim.finish()
    queued = victim.queued_texts()
    assert queued == ["kept from before"] + answered + refused[:3]
    assert not [t for t in victim.logged() if t in refused[3:]]


def test_an_honest_contact_behind_an_odd_nat_gets_through_by_the_server(pair):
    """Bob's host reaches Alice from another address than the one nuvd sees
    him at. Alice's client cannot tell him from someone claiming his number,
    so it refuses his direct message unanswered; his client then sends it
    through nuvd, and it arrives all the same."""
    pair.start("Alice")
    pair.b.network.add_odd_route(pair.b.netns, pair.a.address)
    pair.start("Bob")
    pair.send("Bob", "from behind the odd NAT")
    notices = [w for w in pair.windows("Bob", "NUVInfo") if w.title == "(NUV) Message Sent"]
    assert len(notices) == 1, "the message did not go through the server"
    # Bob's client is done once nuvd has stored the message; it reaches
    # Alice's client after that, logged as it is queued.
    alice_log = pair.clients["Alice"].folder / "Data" / f"{pair.numbers['Bob']}.clg"
    wait_for(lambda: alice_log.exists() and b"from behind the odd NAT" in alice_log.read_bytes(), 30,
             lambda: "the message never reached Alice's client")
    shown, sender, text = pair.open_next_event("Alice")
    assert str(pair.numbers["Bob"]) in sender
    assert text == "from behind the odd NAT"


def shown_window(victim, cls):
    """A visible window of the class, or None after one more double click on
    the tray icon (which opens the next waiting event)."""
    shown = [w for w in victim.peer.driver.windows(cls, pid=victim.nuv.win_pid) if w["visible"]]
    if shown:
        return Window(victim.peer.driver, shown[0]["hwnd"])
    victim.window.post(WM_NUV_TRAY, 0, WM_LBUTTONDBLCLK)
    return None


def accepted_offer(victim, sender, total, count):
    """A connection from `sender` whose offer the victim has accepted."""
    connection = socket.create_connection((victim.address, PEER_PORT), timeout=10,
                                          source_address=(victim.source_of(sender), 0))
    connection.sendall(event_block(1120, sender, struct.pack("<II", total, count) + b"files\0" + bytes(4)))
    offered = wait_for(lambda: shown_window(victim, OFFER_CLASS), 30,
                       lambda: f"no offer shown; {victim.peer.driver.describe_windows()}", interval=0.5)
    offered.click_id(OFFER_ACCEPT_ID)
    receive_frames(connection, 1124)
    offered.wait_gone()
    return connection


def codes_until_closed(connection, timeout=30):
    """The codes of every frame the client sends until it closes."""
    held, codes = b"", []
    deadline = time.monotonic() + timeout
    connection.settimeout(1)
    while time.monotonic() < deadline:
        try:
            chunk = connection.recv(4096)
        except socket.timeout:
            continue
        except ConnectionResetError:
            chunk = b""
        if not chunk:
            return codes
        frames, held = parse_frames(held + chunk)
        codes += [code for code, _ in frames]
    raise AssertionError(f"the client kept the connection open; it sent {codes}")


def files_of(folder):
    """Every file under folder with size and time, but the received ones and
    the test driver's log of Wine's output, which Wine may add to at any time."""
    return {str(p.relative_to(folder)): (p.stat().st_size, p.stat().st_mtime_ns)
            for p in folder.rglob("*")
            if p.is_file() and "Received Files" not in p.parts and p.name != "wine-output.log"}


# Nick names as the list holds them, and the folder their files belong in
# (None: the sender's number).
HOSTILE_NICKS = {"..": None, "..\\..": None, "C:": None, "C:\\": None, "NUL": None, "COM1": None,
                 "a\\b/c:d*e?f": None, "SAdd": "SAdd", "x" * 20: "x" * 20}


def test_senders_nick_names_never_place_files(peers, tmp_path):
    victim = Victim(peers, tmp_path, sender_nicks=HOSTILE_NICKS)
    try:
        before = files_of(victim.folder)
        expected = []
        for nick, number in victim.senders.items():
            folder = victim.folder / "Received Files" / (HOSTILE_NICKS[nick] or f"NUV#{number}")
            expected.append(folder / "planted.dll")
            with accepted_offer(victim, number, 5, 1) as sender:
                start = struct.pack("<II", 5, 1) + find_data("planted.dll", 5)
                sender.sendall(frame(1375, start))
                receive_frames(sender, 1355)
                sender.sendall(frame(1365, b"MZ\x90\0\0"))
                receive_frames(sender, 1365)
                sender.sendall(frame(1380))
                wait_for(lambda: expected[-1].exists(), 30, lambda: f"nothing in {expected[-1]} from {nick!r}")
            assert_responsive(victim.window, f"after the files of {nick!r}")

        # Nothing landed anywhere else, and NUV's own files are as they were
        # but for its settings and the data it keeps.
        assert sorted(victim.folder.parent.rglob("planted*")) == sorted(expected)
        changed = {name for name in set(before) | set(files_of(victim.folder)) if before.get(name) != files_of(victim.folder).get(name)}
        assert {name for name in changed if name != "NUV.ini" and not name.startswith("Data")} == set(), changed
        ini = read_ini(victim.folder / "NUV.ini")
        settings = {key.lower(): value for key, value in (ini["Xfer"].items() if ini.has_section("Xfer") else [])}
        for nick, number in victim.senders.items():
            assert settings.get(f"saveto{number}", "").endswith(str(expected.pop(0).parent.name) + "\\"), settings
        assert settings.get("sadd") is None, settings
        victim.finish(kept_message_read=True)
    finally:
        victim.stop()


def test_senders_held_to_the_accepted_offer(victim):
    # More bytes than the file announced: the last block is neither written
    # nor acknowledged, and the connection ends.
    with accepted_offer(victim, victim.friend, 3000, 1) as sender:
        sender.sendall(frame(1375, struct.pack("<II", 3000, 1) + find_data("over.bin", 3000)))
        receive_frames(sender, 1355)
        sender.sendall(frame(1360, b"\x11" * 2040))
        receive_frames(sender, 1360)
        sender.sendall(frame(1365, b"\x22" * 2000))
        assert 1365 not in codes_until_closed(sender)
    over = list(victim.folder.rglob("over.bin"))
    assert len(over) == 1 and over[0].read_bytes() == b"\x11" * 2040

    # A second file where one was offered.
    with accepted_offer(victim, victim.friend, 10, 1) as sender:
        sender.sendall(frame(1375, struct.pack("<II", 10, 1) + find_data("one.bin", 5)))
        receive_frames(sender, 1355)
        sender.sendall(frame(1365, b"12345"))
        receive_frames(sender, 1365)
        sender.sendall(frame(1355, find_data("two.bin", 5)))
        assert 1355 not in codes_until_closed(sender)
    assert not list(victim.folder.parent.rglob("two.bin"))
    assert_responsive(victim.window, "after the senders that broke their offers")
    victim.honest_message("after the broken offers")
    victim.finish(kept_message_read=True)


def test_a_peer_that_stops_reading_freezes_nothing(victim):
    # A chat partner whose receive buffer is tiny and never read.
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as partner:
        partner.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        partner.settimeout(10)
        partner.bind((victim.friend_address, 0))
        partner.connect((victim.address, PEER_PORT))
        partner.sendall(event_block(1115, victim.friend, b"let us talk\0"))
        invited = wait_for(lambda: shown_window(victim, "NUVGotChat"), 30,
                           lambda: f"no invitation shown; {victim.peer.driver.describe_windows()}", interval=0.5)
        invited.click_id(CHAT_ACCEPT_ID)
        receive_frames(partner, 1310)
        chat = victim.peer.driver.wait_window("NUVChat", pid=victim.nuv.win_pid)
        typing = victim.peer.driver.window(chat.children_by_id()[TYPING_ID]["hwnd"])

        # Pastes of 2000 characters each, far more than the buffers hold.
        # Each key is sent, not posted: it is answered once it is handled,
        # message to the peer included.
        victim.peer.driver.set_clipboard("p" * 2000)
        typing.hold(VK_CONTROL)
        started = time.monotonic()
        slowest = 0.0
        for pasted in range(1, 201):
            began = time.monotonic()
            typing.send(WM_KEYDOWN, ord("V"), 0x002F0001)
            slowest = max(slowest, time.monotonic() - began)
            assert slowest < RESPONSE_LIMIT, f"paste {pasted} to a peer that reads nothing took {slowest:.2f} s"
            typing.set_text("")  # the box's own copy is not what is measured
            if pasted % 20 == 0:
                assert_responsive(victim.window, f"after {pasted} pastes to a peer that reads nothing")
        typing.hold(VK_CONTROL, False)
        assert_responsive(chat, "(the chat window) after the pastes")
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            assert_responsive(victim.window, "while the peer still reads nothing")
            time.sleep(0.2)
        took = time.monotonic() - started
    assert_responsive(victim.window, f"after the peer left ({took:.1f} s of pasting)")
    victim.honest_message("after the peer that read nothing")
    victim.finish(kept_message_read=True)


def test_a_reset_while_the_create_error_box_is_open(peers, tmp_path):
    # A file where the friend's save folder would be: nothing can be created.
    victim = Victim(peers, tmp_path, more_files={"Received Files/friend": b"in the way"})
    try:
        reset_under_the_box(victim)
    finally:
        victim.stop()


def reset_under_the_box(victim):
    sender = accepted_offer(victim, victim.friend, 5, 1)
    transfer = victim.peer.driver.wait_window(TRANSFER_CLASS, pid=victim.nuv.win_pid)
    sender.sendall(frame(1375, struct.pack("<II", 5, 1) + find_data("one.bin", 5)))
    box = victim.nuv.message_box("NUV Error")
    assert box.message.startswith("Could not create file."), box.message
    # The connection is reset and the user closes the transfer window while
    # the box is open.
    sender.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    sender.close()
    # The client tells of the lost connection while the box stays open.
    wait_for(lambda: [w for w in victim.peer.driver.windows("NUVInfo", pid=victim.nuv.win_pid)
                      if w["title"] in ("(NUV)", "(NUV) File Xfer")] or not victim.nuv.running, 30,
             lambda: f"the reset was not told; {victim.peer.driver.describe_windows()}")
    assert victim.nuv.running, "NUV.EXE died when the connection was reset under the box"
    transfer.post(WM_CLOSE)
    transfer.settle()
    assert victim.nuv.running, "NUV.EXE died when its transfer window was closed under the box"
    box.answer("OK")
    wait_for(lambda: not victim.peer.driver.windows(TRANSFER_CLASS, pid=victim.nuv.win_pid), 30,
             lambda: "the transfer window stayed after the reset")
    assert victim.nuv.running, "NUV.EXE died after the box was answered"
    assert_responsive(victim.window, "after the reset under the box")
    victim.honest_message("after the reset")
    victim.finish(kept_message_read=True)


def mount_namespaces_of(prefix):
    """One process of each mount namespace that the prefix's Wine processes
    (wineserver and programs) live in."""
    wanted = f"WINEPREFIX={prefix}".encode()
    found = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            if wanted in open(f"/proc/{entry}/environ", "rb").read().split(b"\0"):
                found.setdefault(os.readlink(f"/proc/{entry}/ns/mnt"), int(entry))
        except OSError:
            continue
    assert found, f"no process of {prefix}"
    return list(found.values())


@contextmanager
def small_disk(prefix, folder, size):
    """A file system of `size` bytes mounted on folder wherever the prefix's
    Wine processes look (each network namespace gave them a mount namespace
    of its own); needs root, as the isolation wrapper gives."""
    folder.mkdir(parents=True, exist_ok=True)
    if os.geteuid() != 0:
        pytest.skip("no small file system can be mounted without root")
    entered = [["nsenter", "--target", str(pid), "--mount"] for pid in mount_namespaces_of(prefix)]
    for inside in entered:
        subprocess.run([*inside, "mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", str(folder)], check=True)
    try:
        yield lambda name: subprocess.run([*entered[0], "cat", str(folder / name)], capture_output=True).stdout
    finally:
        for inside in entered:
            subprocess.run([*inside, "umount", "-l", str(folder)], capture_output=True)


# What the typing box of the transfer window sends as it gains and loses the
# focus, between the answers a test waits for.
FOCUS_NOTICES = (1320, 1325)


def test_a_full_disk_is_reported_and_never_acknowledged(victim):
    size = 40 * 2040
    with small_disk(victim.peer.prefix.path, victim.folder / "Received Files" / "friend", 16384) as read_back:
        with accepted_offer(victim, victim.friend, size, 1) as sender:
            sender.sendall(frame(1375, struct.pack("<II", size, 1) + find_data("full.bin", size)))
            receive_frames(sender, 1355)
            reader, acknowledged = Frames(sender), 0
            for block in range(40):
                sender.sendall(frame(1360, bytes([block]) * 2040))
                code, _ = reader.next(skip=FOCUS_NOTICES)
                assert code in (1360, 1390), code
                if code == 1390:
                    break
                acknowledged += 2040
            else:
                raise AssertionError("every block was acknowledged on a 16 KB disk")
            box = victim.nuv.message_box("NUV Error")
            assert box.message.startswith("Could not write file. ("), box.message
            assert "(EC:112)" in box.message, box.message  # the disk is full
            # A block after the error is neither written nor answered.
            sender.sendall(frame(1360, b"\xee" * 2040))
            with pytest.raises(AssertionError, match="no frame"):
                reader.next(skip=FOCUS_NOTICES, timeout=2)
            box.answer("OK")
        written = read_back("full.bin")
        # Everything acknowledged is on the disk, and nothing after the error.
        assert acknowledged > 0 and written[:acknowledged] == b"".join(bytes([b]) * 2040 for b in range(acknowledged // 2040))
        assert b"\xee" not in written
        assert_responsive(victim.window, "after the full disk")
    victim.finish(kept_message_read=True)
