"""A hostile server against the real NUV.EXE: it hangs up at every step of
the login, sends codes nobody knows, frames too long or cut short, records
whose texts never end, and the same relayed message twice. The client stays
responsive, keeps its stored data and writes nothing outside its folder."""

import struct

import pytest

from hostile import (COMMAND_AVAILABLE, LOGIN, WM_COMMAND, OutsideWrites, ScriptServer,
                     assert_responsive, event_block)
from nuvdriver import WM_CLOSE, wait_for
from servers import frame
from test_server import OFFLINE, ONLINE, assert_no_message_box, info_texts, ini_for, wait_status
from twoclients import record

OWN, FRIEND, OTHER = 5, 41, 42
KEPT_MESSAGE = event_block(1060, FRIEND, b"kept from before\0", time_field=0x01D0000000000000)
KEPT_LOG = struct.pack("<IB3xQ", 5, 0, 0x01D0000000000000) + b"old!\0" + bytes(4)


def stored_files():
    """A folder as a previous run left it: two contacts, an unread message
    and a comm log."""
    return {"list.dat": record(FRIEND, "friend") + record(OTHER, "other"),
            f"Data/{FRIEND}.tmp": KEPT_MESSAGE,
            f"Data/{FRIEND}.clg": KEPT_LOG}


def relayed(code, sender, payload, length=None, time_field=0x01D1000000000000):
    """Server message 1330: an event header, 4 unused bytes, the payload."""
    length = len(payload) if length is None else length
    return frame(1330, struct.pack("<HHIQ", code, length, sender, time_field) + bytes(4) + payload)


def assert_stored_data_kept(folder):
    listed = (folder / "list.dat").read_bytes()
    numbers = {struct.unpack_from("<I", listed, at)[0] for at in range(0, len(listed), 604)}
    assert len(listed) % 604 == 0 and {FRIEND, OTHER} <= numbers, f"list.dat holds {sorted(numbers)}"
    assert KEPT_MESSAGE in (folder / f"Data/{FRIEND}.tmp").read_bytes()
    assert (folder / f"Data/{FRIEND}.clg").read_bytes().startswith(KEPT_LOG)


class Scene:
    """A ScriptServer and a NUV.EXE in a folder of its own that logs in to
    it, with a watch on what the client writes outside that folder."""

    def __init__(self, client, prefix, tmp_path):
        self._client, self._prefix, self._tmp_path = client, prefix, tmp_path
        self.server = None

    def start(self, scripts, files):
        self.server = ScriptServer(scripts)
        self.folder = self._tmp_path / "home" / "nuv"
        self.watch = OutsideWrites(self._prefix.path, self.folder)
        self.nuv = self._client(ini=ini_for(self.server.address, OWN, "pw"), folder=self.folder, files=files)
        self.window = self.nuv.main_window()
        return self.window

    def reconnect(self, index):
        """Waits for the script of connection `index` to end and for the
        client to see it, then asks for the next connection."""
        self.server.wait_finished(index)
        wait_status(self.window, OFFLINE, timeout=15)
        self.window.post(WM_COMMAND, COMMAND_AVAILABLE)

    def finish_online(self, driver, text):
        """The client logs in again and shows the server's `text`; it quits,
        having kept its stored data and written nothing outside its folder."""
        wait_status(self.window, ONLINE, timeout=15)
        wait_for(lambda: text in info_texts(driver, self.nuv), 15,
                 lambda: f"server texts shown: {info_texts(driver, self.nuv)}")
        quit_cleanly(self.nuv)
        assert_stored_data_kept(self.folder)
        assert self.watch.changes() == []


@pytest.fixture
def scene(client, prefix, tmp_path):
    made = Scene(client, prefix, tmp_path)
    yield made
    if made.server:
        made.server.stop()


def quit_cleanly(nuv):
    nuv.main_window().post(WM_CLOSE)
    assert nuv.wait_exit() == 0


def test_a_server_hanging_up_at_every_step_of_the_login(scene, driver):
    version, login = 1065, 1010
    scripts = [
        [],                                                  # accepts and hangs up
        [version],                                           # after the version
        [version, frame(1070)],                              # after the version is accepted
        [version, frame(1070)[:3]],                          # in the middle of an answer
        [version, frame(1070), login],                       # after the login request
        [version, frame(1070), login, frame(1020)[:2]],      # in the middle of the acceptance
        LOGIN,                                               # right after the acceptance
        [version, frame(1070), login, 3.0],                  # after keeping the client waiting
        LOGIN + [frame(1080, b"welcome back\0"), "hold"],    # and at last a whole login
    ]
    window = scene.start(scripts, stored_files())
    for index, script in enumerate(scripts[:-1]):
        scene.reconnect(index)
        assert_responsive(window, f"after a server that hung up at step {index} ({script})")
        assert_no_message_box(scene.nuv)
    scene.finish_online(driver, "welcome back")


# Each is sent on its own, a short pause apart, to a logged-in client.
GARBAGE = {
    "unknown code": frame(4242, b"\x01\x02\x03"),
    "unknown code, no payload": frame(0),
    "unknown code, largest payload": frame(65535, bytes(2048)),
    "header announcing more than 2048 bytes": struct.pack("<HH", 1080, 0xFFFF),
    "text without its NUL, 2048 bytes": frame(1080, b"t" * 2048),
    "details with no NUL in any text": frame(1100, struct.pack("<I", FRIEND) + b"A" * 124),
    "details cut short": frame(1100, struct.pack("<I", FRIEND) + b"B" * 20),
    "details of a stranger": frame(1100, struct.pack("<I", 999) + b"C" * 124),
    "address cut short": frame(1050, struct.pack("<I", FRIEND)),
    "relayed message without its NUL": relayed(1060, OTHER, b"n" * 300),
    "relayed message longer than sent": relayed(1060, OTHER, b"short\0", length=1900),
    "relayed message over 2000 bytes": relayed(1060, OTHER, b"x" * 2020 + b"\0"),
    "relayed event of no known kind": relayed(7777, OTHER, b"??\0"),
    "relayed chat invitation without its NUL": relayed(1115, OTHER, b"s" * 200),
    "relayed empty event": relayed(1060, 0, b""),
    "relay cut inside its header": frame(1330, b"\x24\x04\x05"),
    "login acceptance again": frame(1020),
    "frame cut short at the end": struct.pack("<HH", 1080, 100) + b"only ten b",
}


def test_a_server_sending_garbage_after_the_login(scene, driver):
    steps = []
    for bytes_ in GARBAGE.values():
        steps += [bytes_, 0.3]
    window = scene.start([LOGIN + steps, LOGIN + [frame(1080, b"still here\0"), "hold"]], stored_files())
    wait_status(window, ONLINE, timeout=30)
    for name in GARBAGE:
        assert_responsive(window, f"while the server sends garbage ({name})")
    scene.reconnect(0)
    assert_responsive(window, "after the garbage")
    scene.finish_online(driver, "still here")


def log_texts(log):
    """The texts of a comm log's whole records, oldest first."""
    texts, at = [], 0
    while at + 16 <= len(log):
        length = struct.unpack_from("<I", log, at)[0]
        if length > 2040 or at + 20 + length > len(log):
            break
        texts.append(log[at + 16:at + 16 + length].split(b"\0")[0].decode("latin-1"))
        at += 20 + length
    assert at == len(log), f"the log ends in a cut record at byte {at} of {len(log)}"
    return texts


def test_a_message_the_server_sends_again_is_taken_once(scene, driver):
    # What a server killed between sending a stored message and forgetting
    # it does after the next login: the same 1330, byte for byte.
    first = relayed(1060, FRIEND, b"only once\0", time_field=0x01D2000000000001)
    later = relayed(1060, FRIEND, b"only once\0", time_field=0x01D2000000000002)
    scripts = [LOGIN + [first, 0.5], LOGIN + [first, later, frame(1080, b"done\0"), "hold"]]
    window = scene.start(scripts, {"list.dat": record(FRIEND, "friend")})
    scene.reconnect(0)
    wait_status(window, ONLINE, timeout=15)
    wait_for(lambda: "done" in info_texts(driver, scene.nuv), 15,
             lambda: f"server texts shown: {info_texts(driver, scene.nuv)}")
    quit_cleanly(scene.nuv)
    # The copy is dropped; the same text sent again later is a new message.
    assert log_texts((scene.folder / f"Data/{FRIEND}.clg").read_bytes()) == ["only once", "only once"]
    assert (scene.folder / f"Data/{FRIEND}.tmp").read_bytes().count(b"only once") == 2
