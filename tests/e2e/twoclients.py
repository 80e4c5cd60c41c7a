"""Two NUV.EXE, Alice and Bob, each in a network namespace of its own, with
nuvd on the bridge; used by the tests of everything that goes from one
client to another."""

import socket
import struct
import time

from nuvdriver import Client, wait_for
from pictures import LIST_LEFT, LIST_TOP, area_bytes, count, list_area, row_centre, window_shot
from servers import Nuvd
from test_server import ONLINE, wait_status

WM_CLOSE = 0x0010
WM_COMMAND = 0x0111
WM_CANCELMODE = 0x001F
WM_MOUSEMOVE = 0x0200
WM_LBUTTONDBLCLK = 0x0203
WM_RBUTTONUP = 0x0205
WM_NUV_TRAY = 1025
MENU_CLASS = "#32768"
COMMAND_CHAT = 26
INVITE_CLASS, GOT_INVITE_CLASS, CHAT_CLASS = "NUVSendChat", "NUVGotChat", "NUVChat"
INVITE_SUBJECT_ID, INVITE_BUTTON_ID = 1022, 1035
INFO_CLASS, INFO_TEXT_ID = "NUVInfo", 100
SEND_CLASS, SHOW_CLASS = "NUVSendMsg", "NUVGotMsg"
SEND_TEXT_ID, SHOW_FROM_ID, SHOW_TEXT_ID = 104, 201, 203
IDOK = 1
RECORD_SIZE = 604


def icon_of_first_row(image):
    """The raw pixels of the first row's icon."""
    return area_bytes(image, (LIST_LEFT + 4, LIST_TOP + 2, 16, 16))


def record(number, nickname, address="0.0.0.0"):
    """A contact's USER_INFO_STRUCT with its last known address."""
    head = struct.pack("<I51s21s", number, b"", nickname.encode())
    body = head.ljust(340, b"\0") + socket.inet_aton(address)
    return body.ljust(RECORD_SIZE, b"\0")


def hover_first_row(window):
    """Puts the pointer over the first row. The window ignores a move to
    where it saw the pointer last, so the pointer visits the row's
    neighbourhood first."""
    window.post(WM_MOUSEMOVE, 0, row_centre(1))
    window.post(WM_MOUSEMOVE, 0, row_centre(0))


def visible_windows(driver, nuv, cls):
    return [driver.window(w["hwnd"]) for w in driver.windows(cls, pid=nuv.win_pid) if w["visible"]]


def contact_command(driver, nuv, command, cls):
    """The user of `nuv` right-clicks the first row of the list and picks
    `command` in the contact menu; returns the window of class `cls` that
    opens."""
    window = nuv.main_window()
    hover_first_row(window)
    window.post(WM_RBUTTONUP, 0, row_centre(0))
    wait_for(lambda: visible_windows(driver, nuv, MENU_CLASS), 30,
             lambda: f"no contact menu: {driver.describe_windows()}")
    # The menu's modal loop dispatches the command as a click on the item would.
    window.post(WM_COMMAND, command)
    opened = wait_for(lambda: (visible_windows(driver, nuv, cls) or [None])[0], 30,
                      lambda: f"no {cls}: {driver.describe_windows()}")
    window.post(WM_CANCELMODE)
    wait_for(lambda: not visible_windows(driver, nuv, MENU_CLASS), 30, lambda: "the contact menu stayed open")
    return opened


class Pair:
    """Alice and Bob, each with a NUV.EXE in a namespace of their own, and
    nuvd on the bridge; each has the other in list.dat with the address of
    the other's namespace (as a previous run would have saved it)."""

    def __init__(self, peers, tmp_path):
        network, (self.a, self.b) = peers("a", "b")
        self.tmp_path = tmp_path
        self.server = Nuvd(tmp_path / "nuvd", network.server_address)
        self.numbers = {name: self.server.add_account("secret", nick=name)
                        for name in ("Alice", "Bob", "Carol")}
        self.server.start()
        self.peer_of = {"Alice": self.a, "Bob": self.b}
        self.places = {"Alice": 60, "Bob": 560}
        self.clients = {}

    def ini(self, name):
        return (f"[Server]\n1={self.server_of(name).address}\n[User]\nID={self.numbers[name]}\nPW=secret\n"
                f"[Window]\nx={self.places[name]}\ny=40\nh=520\n")

    def server_of(self, name):
        """The server name's client logs in to."""
        return self.server

    def contacts_of(self, name):
        other = "Bob" if name == "Alice" else "Alice"
        return record(self.numbers[other], other, self.peer_of[other].address)

    def start(self, name, online=True, files=None):
        """Starts (or starts again) name's NUV.EXE; returns its main window."""
        folder = self.tmp_path / name
        first = not (folder / "NUV.EXE").exists()
        contents = {"list.dat": self.contacts_of(name)} if first else {}
        contents.update(files or {})
        nuv = Client(self.peer_of[name].driver, folder, self.ini(name) if first else None, files=contents)
        self.clients[name] = nuv.start()
        window = nuv.main_window()
        if online:
            wait_status(window, ONLINE)
        return window

    def quit(self, name):
        nuv = self.clients[name]
        nuv.main_window().post(WM_CLOSE)
        assert nuv.wait_exit() == 0

    def driver(self, name):
        return self.peer_of[name].driver

    def windows(self, name, cls):
        return visible_windows(self.driver(name), self.clients[name], cls)

    def wait_window(self, name, cls, timeout=30):
        return wait_for(lambda: (self.windows(name, cls) or [None])[0], timeout,
                        lambda: f"{name} shows no {cls}: {self.driver(name).describe_windows()}")

    def send(self, sender, text):
        """The sender double-clicks the first row of its list (the other user)
        and sends `text` from the compose window that opens."""
        window = self.clients[sender].main_window()
        hover_first_row(window)
        window.post(WM_LBUTTONDBLCLK, 0, row_centre(0))
        compose = self.wait_window(sender, SEND_CLASS)
        control = next(c for c in compose.children() if c["id"] == SEND_TEXT_ID)
        self.driver(sender).window(control["hwnd"]).set_text(text)
        compose.click_id(IDOK)
        compose.wait_gone(timeout=30)

    def open_next_event(self, name):
        """A double click on the tray icon: returns (from, text) of the
        message window that opens."""
        self.clients[name].main_window().post(WM_NUV_TRAY, 0, WM_LBUTTONDBLCLK)
        shown = self.wait_window(name, SHOW_CLASS)
        texts = {c["id"]: c["text"] for c in shown.children()}
        return shown, texts[SHOW_FROM_ID], texts[SHOW_TEXT_ID]

    def contact_command(self, name, command, cls):
        """name right-clicks the first row of its list and picks `command` in
        the contact menu; returns the window of class `cls` that opens."""
        return contact_command(self.driver(name), self.clients[name], command, cls)

    def invite(self, sender, subject):
        """The sender picks "Chat" in the contact menu of the first row,
        writes the subject and presses Invite; returns the invite dialog."""
        dialog = self.contact_command(sender, COMMAND_CHAT, INVITE_CLASS)
        control = self.driver(sender).window(dialog.children_by_id()[INVITE_SUBJECT_ID]["hwnd"])
        control.set_text(subject)
        dialog.click_id(INVITE_BUTTON_ID)
        return dialog

    def open_invitation(self, name, cls=GOT_INVITE_CLASS):
        """A double click on the tray icon; returns the dialog of class `cls`
        that shows the invitation (or the file offer)."""
        self.clients[name].main_window().post(WM_NUV_TRAY, 0, WM_LBUTTONDBLCLK)
        return self.wait_window(name, cls)

    def notices(self, name, title):
        """Texts of the information windows with this title that name sees."""
        return [w.children_by_id()[INFO_TEXT_ID]["text"] for w in self.windows(name, INFO_CLASS)
                if w.title == title]

    def wait_notice(self, name, title, text):
        wait_for(lambda: text in self.notices(name, title), 30,
                 lambda: f"{name} shows no {text!r}; {self.driver(name).describe_windows()}")

    def row_looks(self, name, test, display, shot):
        window = self.clients[name].main_window()
        image = window_shot(window, "messages", shot, display)
        return count(image, list_area(1), test)

    def blinking_icons(self, name, display, shots=6):
        """The different looks of the first row's icon over a second or so."""
        window = self.clients[name].main_window()
        icons = set()
        for i in range(shots):
            icons.add(icon_of_first_row(window_shot(window, "messages", f"{name.lower()}-icon-{i}", display)))
            time.sleep(0.2)
        return icons

    def stop(self):
        self.server.stop()
