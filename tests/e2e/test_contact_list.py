"""The contact list painted on the real NUV.EXE's main window, from a
list.dat the test writes: screenshots under
$NUV_BUILD/e2e-artifacts/contact-list to look at, a hovered row, and the
file saved back byte for byte when the client quits."""

import struct
import subprocess
import time

from conftest import artifacts_dir
from nuvdriver import screenshot

WM_CLOSE = 0x0010
WM_MOUSEMOVE = 0x0200
OFFLINE_INI = "[Server]\n1=127.0.0.1\n"
RECORD_SIZE = 604
# The list's place in the main window's client area: its first row.
LIST_LEFT, LIST_TOP, LIST_WIDTH = 12, 124, 155
ROW_PITCH = 21


def record(number, nickname, email=b""):
    """One USER_INFO_STRUCT: number, e-mail, nickname, then every other
    field filled with bytes that must come back unchanged."""
    head = struct.pack("<I51s21s", number, email, nickname)
    tail = bytes((number * 7 + i) % 251 for i in range(RECORD_SIZE - len(head)))
    return head + tail


CONTACTS = [record(101 + i, name.encode()) for i, name in enumerate(
    ["Alice", "bob", "Carol the Quite Long Nickname", "dave", "Eve", "frank", "Grace"])]


def shot_of(window, name, display):
    folder = artifacts_dir() / "contact-list"
    screen = folder / f"{name}-screen.png"
    assert screenshot(screen, display), "no screenshot"
    left, top, right, bottom = window.rect
    cut = folder / f"{name}.png"
    subprocess.run(["convert", str(screen), "-crop", f"{right - left}x{bottom - top}+{max(left, 0)}+{max(top, 0)}",
                    "+repage", str(cut)], check=True, timeout=60)
    return cut


def point(x, y):
    return y << 16 | x


def list_area(rows):
    """The first rows of the list, as x, y, width, height in the window."""
    return LIST_LEFT, LIST_TOP, LIST_WIDTH, rows * ROW_PITCH


def is_red(pixel):
    return pixel[0] > 200 and pixel[1] < 60 and pixel[2] < 60


def is_yellow(pixel):
    return pixel[0] > 200 and pixel[1] > 200 and pixel[2] < 60


def count(image, area, test):
    """Pixels of the area for which test((r, g, b)) holds."""
    x, y, width, height = area
    done = subprocess.run(["convert", str(image), "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                           "-depth", "8", "rgb:-"], capture_output=True, check=True, timeout=60)
    data = done.stdout
    return sum(1 for i in range(0, len(data), 3) if test(data[i:i + 3]))


def test_list_shows_the_contacts_and_saves_them_back_unchanged(client, display):
    nuv = client(ini=OFFLINE_INI)
    list_file = b"".join(CONTACTS)
    (nuv.folder / "list.dat").write_bytes(list_file)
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
