"""NUV.EXE and its server: login, refusal, loss and reconnect, the version
check, and the handling of several server messages in one read."""

import re
import socket
import struct

from nuvdriver import wait_for
from servers import SERVER_PORT, frame, parse_frames
from wizards import CANCEL, Wizard

WM_GET_STATUS = 1034
WM_GET_OWN_NUMBER = 1035
WM_GET_SERVER_SOCKET = 1037
OFFLINE, ONLINE = 100, 300
INFO_CLASS = "NUVInfo"
SERVER_TEXT_TITLE = "Message from NUV Server"

LOGIN_ERROR_TEXT = (
    "Your login information could not be verified on the server.\n"
    "Your account may have been deleted due to inactivity or you may have specified an "
    "incorrect password.\n\nWould you like to create a new account or try a different NUV# "
    "and password?")
UPDATE_TEXT = re.compile(
    r"You need a new version of 'NUV'\. We are continually improving and adding to this "
    r"product\.\n\nWould you like to have it automatically updated at this time\?\n\n"
    r"The latest version is also always available at \(\S+\)\.")


def ini_for(address, number=None, password=None):
    text = f"[Server]\n1={address}\n"
    if number is not None:
        text += f"[User]\nID={number}\nPW={password}\n"
    return text


def status_of(window):
    return window.send(WM_GET_STATUS)


def wait_status(window, wanted, timeout=30):
    wait_for(lambda: status_of(window) == wanted, timeout,
             lambda: f"status is {status_of(window)}, not {wanted}")


def assert_no_message_box(nuv):
    boxes = [(box.title, box.message) for box in nuv.message_boxes()]
    assert not boxes, f"unexpected message boxes: {boxes}"


def info_texts(driver, nuv):
    """The texts of the information windows NUV.EXE shows now."""
    texts = []
    for found in driver.windows(INFO_CLASS, SERVER_TEXT_TITLE, pid=nuv.win_pid):
        window = driver.window(found["hwnd"])
        texts += [child["text"] for child in window.children() if child["class"].lower() == "edit"]
    return texts


def start_with_account(client, server, password="secret", typed=None, motd=None):
    """Starts `server` with a new account and a client that logs in to it
    with `typed` (the right password when None); returns the account's
    number, the client and its main window."""
    number = server.add_account(password)
    server.start(motd=motd)
    nuv = client(ini=ini_for(server.address, number, typed or password))
    return number, nuv, nuv.main_window()


def test_login_shows_online(client, nuvd):
    server = nuvd()
    number, nuv, window = start_with_account(client, server)
    wait_status(window, ONLINE)
    assert window.send(WM_GET_OWN_NUMBER) == number
    assert window.send(WM_GET_SERVER_SOCKET) != 0
    assert server.logins(number) == 1
    assert_no_message_box(nuv)


def test_message_of_the_day_is_shown(client, nuvd, driver):
    server = nuvd()
    number, nuv, window = start_with_account(client, server, motd="Fragfest tonight at nine.")
    wait_status(window, ONLINE)
    wait_for(lambda: info_texts(driver, nuv) == ["Fragfest tonight at nine."], 15,
             lambda: f"server texts shown: {info_texts(driver, nuv)}")


def test_wrong_password_asks_what_to_do(client, nuvd):
    server = nuvd()
    number, nuv, window = start_with_account(client, server, typed="wrong")
    box = nuv.message_box("Login Error")
    assert box.message == LOGIN_ERROR_TEXT
    assert sorted(box.buttons) == ["&No", "&Yes"]
    box.answer("&No")
    assert status_of(window) == OFFLINE
    assert window.send(WM_GET_SERVER_SOCKET) == 0
    assert server.logins(number) == 0


def test_lost_server_goes_offline_quietly_and_comes_back(client, nuvd):
    server = nuvd()
    number, nuv, window = start_with_account(client, server)
    wait_status(window, ONLINE)

    server.stop()
    wait_status(window, OFFLINE)
    assert window.send(WM_GET_SERVER_SOCKET) == 0
    server.start()
    # Retries come every 20 seconds.
    wait_status(window, ONLINE, timeout=30)
    assert server.logins(number) == 2
    assert_no_message_box(nuv)


def test_old_build_offers_the_update(client, nuvd):
    server = nuvd()
    server.set_min_build(154)
    number, nuv, window = start_with_account(client, server)
    box = nuv.message_box("Out-dated version.")
    assert UPDATE_TEXT.fullmatch(box.message), box.message
    box.answer("&No")
    assert status_of(window) == OFFLINE
    assert nuv.running
    assert server.logins(number) == 0


def test_messages_of_one_read_are_all_dispatched(client, scripted, driver):
    server = scripted(frame(1070) + frame(1080, b"first\0") + frame(1080, b"second\0"))
    nuv = client(ini=ini_for(server.address, 5, "pw"))
    nuv.main_window()
    wait_for(lambda: sorted(info_texts(driver, nuv)) == ["first", "second"], 15,
             lambda: f"server texts shown: {info_texts(driver, nuv)}")
    assert 1010 in server.codes(), "the client did not log in after 1070"


def test_out_of_date_ends_the_read(client, scripted, driver):
    server = scripted(frame(1075) + frame(1080, b"never shown\0"))
    nuv = client(ini=ini_for(server.address, 5, "pw"))
    window = nuv.main_window()
    nuv.message_box("Out-dated version.").answer("&No")
    assert status_of(window) == OFFLINE
    assert info_texts(driver, nuv) == []


def test_relayed_event_longer_than_its_message_is_ignored(client, scripted, driver):
    # The event header claims 500 payload bytes; only 6 arrive.
    header = (1060).to_bytes(2, "little") + (500).to_bytes(2, "little") + (7).to_bytes(4, "little")
    event = header + bytes(8) + bytes(4) + b"hello\0"
    server = scripted(frame(1070) + frame(1330, event) + frame(1080, b"still here\0"))
    nuv = client(ini=ini_for(server.address, 5, "pw"))
    nuv.main_window()
    wait_for(lambda: info_texts(driver, nuv) == ["still here"], 15,
             lambda: f"server texts shown: {info_texts(driver, nuv)}")
    assert nuv.running


def test_without_an_account_the_client_registers_instead_of_logging_in(client, scripted, driver):
    server = scripted(frame(1070))
    nuv = client(ini=ini_for(server.address))
    window = nuv.main_window()
    wait_for(lambda: 1065 in server.codes(), 15, lambda: f"server got {server.codes()}")
    # A cancelled registration wizard leaves the client offline.
    Wizard(driver, nuv).press(CANCEL)
    wait_status(window, OFFLINE, timeout=15)
    assert 1010 not in server.codes()


# ---- nuvd under abuse ------------------------------------------------------

REFUSAL_TITLE = "(NUV) Message Not Delivered"


class RawClient:
    """One connection to nuvd that passed the version check."""

    def __init__(self, address):
        self.socket = socket.create_connection((address, SERVER_PORT), timeout=10)
        self._held = b""
        self._frames = []
        self.socket.sendall(frame(1065, struct.pack("<I", 153)))
        assert self.next()[0] == 1070

    def next(self):
        """The next frame from nuvd: (code, payload)."""
        while not self._frames:
            chunk = self.socket.recv(4096)
            assert chunk, "nuvd hung up"
            frames, self._held = parse_frames(self._held + chunk)
            self._frames += frames
        return self._frames.pop(0)

    def login(self, number, password):
        self.socket.sendall(frame(1010, struct.pack("<I", number) + password.encode().ljust(12, b"\0")))

    def answered(self):
        self.socket.setblocking(False)
        try:
            return bool(self._frames) or bool(self.socket.recv(1, socket.MSG_PEEK))
        except BlockingIOError:
            return False
        finally:
            self.socket.setblocking(True)

    def close(self):
        self.socket.close()


def test_parallel_login_guesses_get_no_extra_tries(nuvd, capsys):
    """Many wrong guesses sent at once on parallel connections use up the
    address's tries as they arrive: the right password, sent while they are
    still being checked, is refused like every guess after the fifth."""
    server = nuvd()
    number = server.add_account("secret")
    server.start()
    guesses = 30
    crowd = [RawClient(server.address) for _ in range(guesses + 1)]
    for i, client in enumerate(crowd[:guesses]):
        client.login(number, f"guess{i}")
    # The first answer comes only after a password check; by then nuvd has
    # read every guess above.
    wait_for(lambda: any(c.answered() for c in crowd[:guesses]), 30, lambda: "no guess was answered")
    crowd[guesses].login(number, "secret")
    answers = [client.next()[0] for client in crowd]
    for client in crowd:
        client.close()
    with capsys.disabled():
        print(f"\nparallel guesses: {guesses} wrong and then the right one at once, "
              f"{answers.count(1020)} logged in, {answers.count(1015)} refused")
    assert answers == [1015] * (guesses + 1)
    assert server.logins(number) == 0


def relay(sender, addressee, text):
    payload = text.encode() + b"\0"
    return frame(1400, struct.pack("<IHHIQ", addressee, 1060, len(payload), sender, 0) + payload)


def notice_texts(driver, nuv, title):
    """The texts of the information windows with this title that NUV.EXE shows."""
    texts = []
    for found in driver.windows(INFO_CLASS, title, pid=nuv.win_pid):
        window = driver.window(found["hwnd"])
        texts += [child["text"] for child in window.children() if child["class"].lower() == "edit"]
    return texts


def test_a_flooded_mailbox_refuses_with_a_reason_the_client_shows(client, nuvd, driver, capsys):
    """Mallory floods Bob's mailbox until nuvd refuses; then Alice writes
    to Bob, who is offline, and her NUV.EXE shows nuvd's reason for the
    refusal instead of dropping it."""
    from twoclients import IDOK, SEND_CLASS, SEND_TEXT_ID, WM_LBUTTONDBLCLK, hover_first_row, record
    from pictures import row_centre

    server = nuvd()
    alice = server.add_account("secret", nick="Alice")
    bob = server.add_account("secret", nick="Bob")
    mallory = server.add_account("secret", nick="Mallory")
    cap = 20
    server.start(options=["--mailbox-cap", str(cap), "--mailbox-cap-per-sender", str(cap),
                          "--relays-per-minute", "1000"])

    flooder = RawClient(server.address)
    flooder.login(mallory, "secret")
    assert flooder.next()[0] == 1020
    sent = 50
    flooder.socket.sendall(b"".join(relay(mallory, bob, f"flood {i}") for i in range(sent)))
    answers = [flooder.next() for _ in range(sent)]
    flooder.close()
    statuses = [struct.unpack_from("<II", payload)[1] for code, payload in answers]
    reasons = {payload[8:].split(b"\0")[0].decode() for code, payload in answers if len(payload) > 8}
    expected = f"NUV# {bob} has too many unread messages waiting on the server. Try again later."
    assert statuses == [1] * cap + [4] * (sent - cap)
    assert reasons == {expected}

    nuv = client(ini=ini_for(server.address, alice, "secret"), files={"list.dat": record(bob, "Bob")})
    window = nuv.main_window()
    wait_status(window, ONLINE)
    hover_first_row(window)
    window.post(WM_LBUTTONDBLCLK, 0, row_centre(0))
    compose = wait_for(lambda: ([driver.window(w["hwnd"]) for w in driver.windows(SEND_CLASS, pid=nuv.win_pid)
                                 if w["visible"]] or [None])[0], 30, lambda: "no compose window")
    text = next(c for c in compose.children() if c["id"] == SEND_TEXT_ID)
    driver.window(text["hwnd"]).set_text("Are you there?")
    compose.click_id(IDOK)
    wait_for(lambda: expected in notice_texts(driver, nuv, REFUSAL_TITLE), 60,
             lambda: f"refusals shown: {notice_texts(driver, nuv, REFUSAL_TITLE)}; {driver.describe_windows()}")
    assert nuv.running
    # Not "Message Sent": the text stays in its window to be sent again, and
    # the comm log keeps that it did not arrive.
    assert notice_texts(driver, nuv, "(NUV) Message Sent") == []
    kept = {c["id"]: c for c in compose.children()}
    assert kept[SEND_TEXT_ID]["text"] == "Are you there?"
    assert kept[IDOK]["enabled"]
    log = nuv.folder / "Data" / f"{bob}.clg"
    assert b"(Not delivered) Are you there?" in log.read_bytes()
    with capsys.disabled():
        print(f"\nmailbox flood: {sent} sent, {statuses.count(1)} stored up to the cap of {cap}, "
              f"{statuses.count(4)} refused with the reason; NUV.EXE showed it for the user's own message")


def stored_for(server, number):
    """How many messages nuvd's database still keeps for `number`."""
    import sqlite3
    with sqlite3.connect(server.db) as db:
        return db.execute("SELECT COUNT(*) FROM messages WHERE addressee = ?", (number,)).fetchone()[0]


def test_a_relayed_message_is_forgotten_only_once_the_client_has_it(client, nuvd):
    """nuvd keeps a stored message until NUV.EXE, having written it to its
    message file, acknowledges it (1410)."""
    from twoclients import record

    server = nuvd()
    alice = server.add_account("secret", nick="Alice")
    bob = server.add_account("secret", nick="Bob")
    server.start()
    sender = RawClient(server.address)
    sender.login(bob, "secret")
    assert sender.next()[0] == 1020
    sender.socket.sendall(relay(bob, alice, "kept until read") + relay(bob, alice, "and this one"))
    assert [struct.unpack_from("<II", sender.next()[1])[1] for _ in range(2)] == [1, 1]
    sender.close()
    assert stored_for(server, alice) == 2

    nuv = client(ini=ini_for(server.address, alice, "secret"), files={"list.dat": record(bob, "Bob")})
    wait_status(nuv.main_window(), ONLINE)
    wait_for(lambda: stored_for(server, alice) == 0, 30,
             lambda: f"nuvd still keeps {stored_for(server, alice)} messages for the client")
    held = (nuv.folder / f"Data/{bob}.tmp").read_bytes()
    assert b"kept until read" in held and b"and this one" in held
