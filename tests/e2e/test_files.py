"""File offers between two NUV.EXE, each in a network namespace of its own:
Alice queues files from a list file that her send-files dialog loads at
start (the "Load last used list" option), describes them and sends the
offer from the contact menu; Bob opens it from the tray, fetches the list
and accepts or declines. Checked: what arrives in Bob's save folder, byte
for byte; a declined offer; a receiver that cannot create a file; either
side closing its transfer window half-way; a ".qfl" list added to the queue
through the Load button. The dialogs are photographed under
$NUV_BUILD/e2e-artifacts/files."""

import hashlib
import os
import signal
from contextlib import contextmanager

import pytest

from fileoffers import (COMMAND_FILE, COUNT_ID, DESCRIPTION_ID, FINISHED_CLASS, IDCANCEL, NUMBER_ID,
                        OFFER_FOLDER_ID, OFFER_LIST_ID, OFFER_NICK_ID, SEND_CLASS, STATUS_ID, SW_MINIMIZE,
                        SW_RESTORE, TOTAL_ID, TRANSFER_CLASS, XFER_TITLE, accept, control, make_files, offer,
                        qfl_list, queue_items, save_folder, start_alice_with_list, text_list, texts, wait_text,
                        windows_path)
from nuvdriver import wait_for
from pictures import window_shot
from twoclients import WM_CLOSE

DESCRIPTION = "maps for saturday: q2dm1 and the new one"
XFER_NAME_ID, XFER_RATE_ID, XFER_FILE_NUMBER_ID, XFER_ALL_DONE_ID = 1007, 1010, 1013, 1015
XFER_TOTAL_ID, XFER_STATUS_ID, XFER_FILES_LEFT_ID, XFER_BYTES_LEFT_ID = 1016, 1017, 1020, 1022
FINISHED_FOLDER_ID = 1043
IDOK = 1
LOAD_ID, CHOICE_TEXT_ID, ADD_TO_CURRENT_ID = 1027, 1022, 1016
FILE_DIALOG_CLASS, FILE_NAME_ID = "#32770", 1148
# Sizes that make the sender's edge cases: nothing, exactly one block, and
# a few MB that do not end on a block.
THREE_FILES = {"empty.bin": 0, "exact.bin": 2040, "random.bin": 3 * 1024 * 1024 + 1234}
THREE_FILES_TOTAL = "3.00MB"


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def test_three_files_arrive_byte_for_byte(pair, display, tmp_path):
    sent = make_files(tmp_path / "outbox", THREE_FILES)
    sending, offered = offer(pair, display, text_list(tmp_path / "outbox.txt", sent), DESCRIPTION,
                             len(THREE_FILES))
    window_shot(sending, "files", "alice-send-files", display)

    shown = texts(offered)
    alice_number = pair.numbers["Alice"]
    assert offered.title == f"(NUV) Files offered by: ({alice_number})"
    assert shown[NUMBER_ID] == str(alice_number)
    assert shown[OFFER_NICK_ID] == "Alice"
    assert (shown[COUNT_ID], shown[TOTAL_ID]) == ("3 Files", THREE_FILES_TOTAL)
    assert shown[DESCRIPTION_ID] == DESCRIPTION
    assert shown[OFFER_FOLDER_ID] == windows_path(save_folder(pair)) + "\\"
    assert queue_items(pair, "Bob", offered) == 0, "the list came before Bob asked for it"

    offered.click_id(OFFER_LIST_ID)
    wait_for(lambda: queue_items(pair, "Bob", offered) == 3, 30, lambda: "Bob never sees the three entries")
    wait_text(offered, STATUS_ID, "Ready.")
    wait_text(sending, STATUS_ID, "Done Sending. Waiting for reply...")
    assert not offered.children_by_id()[OFFER_LIST_ID]["enabled"], "the list can be requested twice"
    assert (texts(offered)[COUNT_ID], texts(offered)[TOTAL_ID]) == ("3 Files", THREE_FILES_TOTAL)
    window_shot(offered, "files", "bob-files-offered", display)

    alice, bob = accept(pair, offered)
    assert alice.title == "[NUV] Sending files to Bob"
    assert bob.title == "[NUV] Recieving files from Alice"
    finished = pair.wait_window("Bob", FINISHED_CLASS, timeout=300)
    pair.wait_notice("Alice", XFER_TITLE, "All Files Sent.")
    assert texts(finished)[FINISHED_FOLDER_ID] == windows_path(save_folder(pair)) + "\\"
    window_shot(finished, "files", "bob-finished", display)
    finished.click_id(IDCANCEL)
    finished.wait_gone()
    # The two windows are centred on the same spot: each in turn alone.
    for side, other, name in ((alice, bob, "alice"), (bob, alice, "bob")):
        shown = texts(side)
        assert shown[IDCANCEL] == "Leave", name
        assert (shown[XFER_FILE_NUMBER_ID], shown[XFER_ALL_DONE_ID], shown[XFER_TOTAL_ID]) == (
            "3/3", THREE_FILES_TOTAL, THREE_FILES_TOTAL), name
        assert (shown[XFER_FILES_LEFT_ID], shown[XFER_BYTES_LEFT_ID]) == ("0 Files", "0 bytes"), name
        assert shown[XFER_NAME_ID] == "random.bin", name
        assert shown[XFER_RATE_ID].endswith("KB/sec"), name
        other.show(SW_MINIMIZE)
        window_shot(side, "files", f"{name}-transfer-done", display,
                    readme="transfer" if name == "bob" else None)
        other.show(SW_RESTORE)

    received = sorted(p.name for p in save_folder(pair).iterdir())
    assert received == sorted(THREE_FILES)
    for path in sent:
        assert digest(save_folder(pair) / path.name) == digest(path), path.name


def test_declined_offer_of_a_qfl_list(pair, display, tmp_path):
    sent = make_files(tmp_path / "outbox", {"demo.dm2": 5000, "config.cfg": 300})
    listed = qfl_list(tmp_path / "saturday.QFL", sent, DESCRIPTION)
    sending, offered = offer(pair, display, listed, None, 2)
    # The description came with the list.
    assert texts(offered)[DESCRIPTION_ID] == DESCRIPTION
    assert texts(offered)[COUNT_ID] == "2 Files"

    offered.click_id(IDCANCEL)
    offered.wait_gone()
    pair.wait_notice("Alice", XFER_TITLE, "Your file transfer was declined.")
    sending.wait_gone()
    assert not pair.windows("Alice", TRANSFER_CLASS) and not pair.windows("Bob", TRANSFER_CLASS)
    assert list(save_folder(pair).iterdir()) == []


def test_receiver_that_cannot_create_a_file_stops_the_transfer(pair, display, tmp_path):
    sent = make_files(tmp_path / "outbox", THREE_FILES)
    _, offered = offer(pair, display, text_list(tmp_path / "outbox.txt", sent), DESCRIPTION,
                       len(THREE_FILES))
    # A folder where the second file should go: the system refuses to create it.
    blocked = save_folder(pair) / "exact.bin"
    blocked.mkdir(parents=True)

    accept(pair, offered)
    box = pair.clients["Bob"].message_box("NUV Error")
    message = box.message
    assert message.startswith(f"Could not create file. ({windows_path(blocked)})\n\n"), message
    assert "(EC:5)" in message, message  # access denied
    pair.wait_notice("Alice", XFER_TITLE, "The remote user had a file error.\r\n\r\nTransfer aborted.")
    box.answer("OK")

    assert (save_folder(pair) / "empty.bin").read_bytes() == b""
    assert not (save_folder(pair) / "random.bin").exists()
    assert not pair.windows("Bob", FINISHED_CLASS)
    assert pair.windows("Alice", TRANSFER_CLASS) and pair.windows("Bob", TRANSFER_CLASS)


@contextmanager
def held_still(client):
    """Stops a client's process (every thread of it) until the block ends."""
    os.kill(client.pid, signal.SIGSTOP)
    try:
        yield
    finally:
        os.kill(client.pid, signal.SIGCONT)


@pytest.mark.parametrize("closer, other", [("Alice", "Bob"), ("Bob", "Alice")])
def test_closing_one_window_half_way(pair, display, tmp_path, closer, other):
    sent = make_files(tmp_path / "outbox", {"big.bin": 12 * 1024 * 1024})
    _, offered = offer(pair, display, text_list(tmp_path / "outbox.txt", sent), DESCRIPTION, 1)
    windows = dict(zip(("Alice", "Bob"), accept(pair, offered)))
    partial = save_folder(pair) / "big.bin"
    wait_for(lambda: partial.exists() and partial.stat().st_size > 100_000, 60,
             lambda: "nothing arrives at Bob", interval=0.01)

    # On a fast machine the rest of the file goes over before the close is
    # handled; with the other side held still, the close comes half-way.
    with held_still(pair.clients[other]):
        windows[closer].post(WM_CLOSE)
        windows[closer].wait_gone()
    pair.wait_notice(other, XFER_TITLE, "Other party has closed connection.")
    wait_text(windows[other], XFER_STATUS_ID, f"{closer} (User Disconnected)")

    kept = partial.read_bytes()
    assert 0 < len(kept) < len(sent[0].read_bytes()), "the transfer was over before the window closed"
    assert sent[0].read_bytes().startswith(kept), "the partly received file is not a prefix of the sent one"
    assert not pair.windows("Bob", FINISHED_CLASS)
    assert pair.clients["Alice"].running and pair.clients["Bob"].running


def test_load_button_adds_a_qfl_list_to_the_queue(pair, tmp_path):
    first = make_files(tmp_path / "first", {"demo.dm2": 5000, "config.cfg": 300})
    second = make_files(tmp_path / "second", {"skin.pcx": 700})
    listed = qfl_list(tmp_path / "more.qfl", [second[0], first[0].parent / "DEMO.DM2"], "from the list")
    start_alice_with_list(pair, text_list(tmp_path / "start.txt", first))
    dialog = pair.contact_command("Alice", COMMAND_FILE, SEND_CLASS)
    wait_for(lambda: queue_items(pair, "Alice", dialog) == 2, 30, lambda: "the start list was not loaded")
    control(pair, "Alice", dialog, DESCRIPTION_ID).set_text(DESCRIPTION)

    dialog.click_id(LOAD_ID)
    chooser = pair.wait_window("Alice", FILE_DIALOG_CLASS)
    assert chooser.title == "Choose NUV file list location"
    control(pair, "Alice", chooser, FILE_NAME_ID).set_text(windows_path(listed))
    chooser.click_id(IDOK)
    choice = wait_for(lambda: [w for w in pair.windows("Alice", FILE_DIALOG_CLASS)
                               if w.title == "(NUV) Load File List"], 30, lambda: "no choice of how to load")[0]
    assert texts(choice)[CHOICE_TEXT_ID] == "How would you like to process this file list?"
    choice.click_id(ADD_TO_CURRENT_ID)
    choice.wait_gone()

    # The same file under another case of its name is queued once.
    wait_for(lambda: queue_items(pair, "Alice", dialog) == 3, 30,
             lambda: f"{queue_items(pair, 'Alice', dialog)} files queued, expected 3")
    assert (texts(dialog)[COUNT_ID], texts(dialog)[TOTAL_ID]) == ("3 Files", "5.86KB")
    assert texts(dialog)[DESCRIPTION_ID] == DESCRIPTION, "Add To Current took the list's description"
    assert pair.clients["Alice"].setting("Xfer", "LastListFile") == "more.qfl"
