"""The Comm Log between two real clients: messages both ways land in each
side's log, an open log refreshes when a message arrives, a double click
opens an entry again, Delete removes one, and Clear on "Incoming" keeps the
outgoing entries in the file. A picture of the dialog
under $NUV_BUILD/e2e-artifacts/comm-log to look at."""

import struct

from nuvdriver import wait_for
from pictures import is_green, point, window_shot
from twoclients import SHOW_CLASS, SHOW_TEXT_ID

COMM_LOG_CLASS = "NUVUHist"
COMM_LOG_COMMAND = 62
LVM_GETITEMCOUNT = 0x1004
OUTGOING_LIST, INCOMING_LIST, ALL_LIST = 1022, 1023, 1024
CLEAR, DELETE = 3, 5
WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK = 0x0201, 0x0202, 0x0203


def list_counts(pair, name, dialog):
    """Items in the outgoing, incoming and all-entries lists."""
    ids = {child["id"]: child["hwnd"] for child in dialog.children()}
    return tuple(pair.driver(name).window(ids[list_id]).send(LVM_GETITEMCOUNT)
                 for list_id in (OUTGOING_LIST, INCOMING_LIST, ALL_LIST))


def log_records(folder, number):
    """(outgoing, text) of each record of a comm log file."""
    data = (folder / "Data" / f"{number}.clg").read_bytes()
    records = []
    while len(data) >= 16:
        length, outgoing = struct.unpack("<IB", data[:5])
        records.append((bool(outgoing), data[16:16 + length].rstrip(b"\0").decode()))
        data = data[20 + length:]
    return records


def double_click(window, x, y):
    """The messages a real double click sends, at client point (x, y)."""
    for message in (WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP):
        window.post(message, 0, point(x, y))


def read_next_message(pair, name):
    shown, _, text = pair.open_next_event(name)
    shown.click("Close")
    shown.wait_gone()
    return text


def test_comm_log_of_a_conversation(pair, display):
    pair.start("Alice")
    pair.start("Bob")
    for viewer in ("Alice", "Bob"):
        wait_for(lambda: pair.row_looks(viewer, is_green, display, f"{viewer.lower()}-sees-other") > 30, 30,
                 lambda: f"the other never shows online in {viewer}'s list")

    # Each reads what came in, so that a double click on the row composes.
    pair.send("Bob", "Ready?")
    assert read_next_message(pair, "Alice") == "Ready?"
    pair.send("Alice", "Always.")
    assert read_next_message(pair, "Bob") == "Always."

    log = pair.contact_command("Alice", COMM_LOG_COMMAND, COMM_LOG_CLASS)
    assert list_counts(pair, "Alice", log) == (1, 1, 2)
    # An open log follows new messages.
    pair.send("Bob", "Then go!")
    wait_for(lambda: list_counts(pair, "Alice", log) == (1, 2, 3), 30,
             lambda: f"the open log shows {list_counts(pair, 'Alice', log)}")
    window_shot(log, "comm-log", "alice-incoming", display)

    # A double click on the newest incoming entry opens it again.
    incoming = next(c["hwnd"] for c in log.children() if c["id"] == INCOMING_LIST)
    double_click(pair.driver("Alice").window(incoming), 40, 30)
    shown = pair.wait_window("Alice", SHOW_CLASS)
    assert [c["text"] for c in shown.children() if c["id"] == SHOW_TEXT_ID] == ["Then go!"]
    shown.click("Close")
    shown.wait_gone()

    bob_number = pair.numbers["Bob"]
    folder = pair.clients["Alice"].folder
    assert log_records(folder, bob_number) == [(False, "Ready?"), (True, "Always."), (False, "Then go!")]
    # The double click left "Then go!" selected: Delete takes it alone.
    log.click_id(DELETE)
    wait_for(lambda: list_counts(pair, "Alice", log) == (1, 1, 2), 30,
             lambda: f"after Delete the log shows {list_counts(pair, 'Alice', log)}")
    assert log_records(folder, bob_number) == [(False, "Ready?"), (True, "Always.")]
    log.click_id(CLEAR)  # the log opens on "Incoming"
    wait_for(lambda: list_counts(pair, "Alice", log) == (1, 0, 1), 30,
             lambda: f"after Clear the log shows {list_counts(pair, 'Alice', log)}")
    assert log_records(folder, bob_number) == [(True, "Always.")]
    assert log_records(pair.clients["Bob"].folder, pair.numbers["Alice"]) == [
        (True, "Ready?"), (False, "Always."), (True, "Then go!")]
