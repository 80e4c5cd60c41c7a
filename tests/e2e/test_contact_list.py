"""The contact list painted on the real NUV.EXE's main window, from a
list.dat the test writes: screenshots under
$NUV_BUILD/e2e-artifacts/contact-list to look at, a hovered row, and the
file saved back byte for byte when the client quits."""

import struct

from nuvdriver import wait_for
from pictures import LIST_LEFT, LIST_TOP, count, is_red, is_yellow, list_area, point, window_shot

WM_CLOSE = 0x0010
WM_MOUSEMOVE = 0x0200
OFFLINE_INI = "[Server]\n1=127.0.0.1\n"
RECORD_SIZE = 604


def record(number, nickname, email=b""):
    """One USER_INFO_STRUCT: number, e-mail, nickname, then every other
    field filled with bytes that must come back unchanged."""
    head = struct.pack("<I51s21s", number, email, nickname)
    tail = bytes((number * 7 + i) % 251 for i in range(RECORD_SIZE - len(head)))
    return head + tail


CONTACTS = [record(101 + i, name.encode()) for i, name in enumerate(
    ["Alice", "bob", "Carol the Quite Long Nickname", "dave", "Eve", "frank", "Grace"])]


def shot_of(window, name, display):
    return window_shot(window, "contact-list", name, display)


def shot_after_move(window, where, name, display, painted):
    """Moves the pointer to `where` until a shot of the window shows what
    painted(image) looks for; returns that shot. The move goes again each
    time, as Wine may report the real pointer's place to a new window at
    any moment."""
    shots = []

    def moved():
        window.post(WM_MOUSEMOVE, 0, where)
        shots.append(shot_of(window, name, display))
        return painted(shots[-1])

    wait_for(moved, 30, lambda: f"the list never showed it; last shot {shots[-1]}", interval=0.3)
    return shots[-1]


def test_list_shows_the_contacts_and_saves_them_back_unchanged(client, display):
    list_file = b"".join(CONTACTS)
    nuv = client(ini=OFFLINE_INI, files={"list.dat": list_file})
    window = nuv.main_window()
    rows = list_area(len(CONTACTS))
    # Away from the list: offline contacts' nicknames are red, none glows.
    plain = shot_after_move(window, point(100, 60), "offline-contacts", display,
                            lambda image: count(image, rows, is_red) > 100 * len(CONTACTS)
                            and count(image, rows, is_yellow) == 0)

    # The hovered offline contact glows yellow; only its row.
    hovered = shot_after_move(window, point(LIST_LEFT + 60, LIST_TOP + 10), "hovered-row", display,
                              lambda image: count(image, list_area(1), is_yellow) > 20)
    assert count(hovered, rows, is_yellow) == count(hovered, list_area(1), is_yellow)
    assert count(plain, list_area(1), is_yellow) == 0

    window.post(WM_CLOSE)
    assert nuv.wait_exit() == 0
    assert (nuv.folder / "list.dat").read_bytes() == list_file
