"""Hostile peers against the real NUV.EXE on its own address: floods of
connections to port 2655 and of ping datagrams, event blocks that lie about
their length or whose texts never end, and a sender that stalls in the
middle of a file transfer. The client answers its window within a second
throughout, keeps its stored data, writes nothing outside its folder, and
still takes an honest message afterwards."""

import os
import random
import socket
import struct
import threading
import time

import pytest

from fileoffers import OFFER_ACCEPT_ID, OFFER_CLASS, TRANSFER_CLASS
from hostile import (PEER_PORT, BridgeContact, OutsideWrites, assert_responsive, closed_without_answer,
                     event_block, message_block, parse_frames, send_peer_event)
from nuvdriver import WM_CLOSE, Client, Window, wait_for
from servers import Nuvd, ServerSession
from test_hostile_server import KEPT_LOG, log_texts
from test_server import ONLINE, ini_for, wait_status
from twoclients import record

WM_NUV_TRAY, WM_LBUTTONDBLCLK = 1025, 0x0203
PING_FORMAT = "<4sHHHHIII"  # magic, version, code, status, zero, sender, target, token


class Victim:
    """NUV.EXE logged in to nuvd inside a namespace of its own, with a
    friend and another contact on its list and data from an earlier run."""

    def __init__(self, peers, tmp_path):
        self.network, (self.peer,) = peers("h")
        network = self.network
        self.server = Nuvd(tmp_path / "nuvd", network.server_address)
        self.own = self.server.add_account("secret", nick="Victim")
        self.friend = self.server.add_account("secret", nick="Friend")
        self.other = self.server.add_account("secret", nick="Other")
        self.server.start()
        # The friend is online at an address of its own; the other contact
        # is offline, so nuvd knows no address for it.
        self.friend_side = BridgeContact(network, self.friend, "secret")
        self.friend_address = self.friend_side.address
        self.folder = tmp_path / "home" / "victim"  # alone in its parent
        self.outside = OutsideWrites(self.peer.prefix.path, self.folder)
        files = {"list.dat": record(self.friend, "friend", self.friend_address) + record(self.other, "other"),
                 f"Data/{self.friend}.tmp": event_block(1060, self.friend, b"kept from before\0",
                                                        time_field=0x01D0000000000000),
                 f"Data/{self.friend}.clg": KEPT_LOG}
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
        assert {self.friend, self.other} <= numbers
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

    def stop(self):
        self.nuv.kill()
        self.friend_side.close()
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
    assert closed_without_answer(victim.address, unknown_kind, victim.network.server_address, timeout=5)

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
    received = list((victim.folder / "Received Files").rglob("*"))
    assert all(path.is_relative_to(victim.folder) for path in received)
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
    shown, sender, text = pair.open_next_event("Alice")
    assert str(pair.numbers["Bob"]) in sender
    assert text == "from behind the odd NAT"
