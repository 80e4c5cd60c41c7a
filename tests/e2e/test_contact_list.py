"""The contact list painted on the real NUV.EXE's main window, from a
list.dat the test writes: screenshots under
$NUV_BUILD/e2e-artifacts/contact-list to look at, a hovered row, and the
file saved back byte for byte when the client quits."""

import struct
import time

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


def test_list_shows_the_contacts_and_saves_them_back_unchanged(client, display):
    list_file = b"".join(CONTACTS)
    nuv = client(ini=OFFLINE_INI, files={"list.dat": list_file})
    window = nuv.main_window()
    time.sleep(1)  # after the move Wine reports for the real pointer
    window.post(WM_MOUSEMOVE, 0, point(100, 60))  # away from the list
    time.sleep(1)
    plain = shot_of(window, "offline-contacts", display)
    # Offline contacts' nicknames are red.
    assert count(plain, list_area(len(CONTACTS)), is_red) > 100 * len(CONTACTS)

    window.post(WM_MOUSEMOVE, 0, point(LIST_LEFT + 60, LIST_TOP + 10))
    time.sleep(1)
    hovered = shot_of(window, "hovered-row", display)
    # The hovered offline contact glows yellow; only its row.
    assert count(plain, list_area(1), is_yellow) == 0
    assert count(hovered, list_area(1), is_yellow) > 20
    assert count(hovered, list_area(len(CONTACTS)), is_yellow) == count(hovered, list_area(1), is_yellow)

    window.post(WM_CLOSE)
    assert nuv.wait_exit() == 0
    assert (nuv.folder / "list.dat").read_bytes() == list_file
