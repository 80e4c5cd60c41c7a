"""A file offer from Alice to Bob seen through the driver: the list file
Alice's send-files dialog loads at start, the offer it sends, the offer
dialog Bob opens from the tray and the transfer windows on both sides.
Used by the end-to-end tests and the throughput benchmark."""

import os
import struct

from nuvdriver import wait_for

COMMAND_FILE = 57
SEND_CLASS, OFFER_CLASS, TRANSFER_CLASS, FINISHED_CLASS = "NUVSendFile", "NUVGotFile", "NUVFile", "NUVFileDone"
XFER_TITLE = "(NUV) File Xfer"
LVM_GETITEMCOUNT = 0x1004
IDCANCEL = 2
SW_MINIMIZE, SW_RESTORE = 6, 9
STATUS_ID, NUMBER_ID, QUEUE_ID, COUNT_ID, DESCRIPTION_ID, TOTAL_ID = 1000, 1004, 1015, 1021, 1022, 1024
SEND_ID = 1023
OFFER_NICK_ID, OFFER_FOLDER_ID, OFFER_LIST_ID, OFFER_ACCEPT_ID = 1005, 1026, 1027, 1037
QFL_SIGNATURE = 257
QFL_DESCRIPTION_SIZE = 1504


def windows_path(path):
    """The path as Wine's Z: drive shows it."""
    return "Z:" + str(path).replace("/", "\\")


def make_files(folder, sizes):
    """Random files of these sizes in folder; returns their paths in order."""
    folder.mkdir(parents=True, exist_ok=True)
    paths = []
    for name, size in sizes.items():
        (folder / name).write_bytes(os.urandom(size))
        paths.append(folder / name)
    return paths


def list_lines(files):
    """One Windows path per line, CR LF after each."""
    return b"".join(windows_path(f).encode() + b"\r\n" for f in files)


def text_list(path, files):
    path.write_bytes(list_lines(files))
    return path


def qfl_list(path, files, description):
    """A ".qfl" list: the header with the description, then the paths."""
    header = struct.pack("<I", QFL_SIGNATURE) + description.encode().ljust(QFL_DESCRIPTION_SIZE, b"\0")
    path.write_bytes(header + list_lines(files))
    return path


def texts(window):
    return {i: c["text"] for i, c in window.children_by_id().items()}


def control(pair, name, window, control_id):
    return pair.driver(name).window(window.children_by_id()[control_id]["hwnd"])


def queue_items(pair, name, dialog):
    return control(pair, name, dialog, QUEUE_ID).send(LVM_GETITEMCOUNT)


def wait_text(window, control_id, expected, timeout=30):
    wait_for(lambda: texts(window)[control_id] == expected, timeout,
             lambda: f"control {control_id} shows {texts(window)[control_id]!r}, expected {expected!r}")


def start_alice_with_list(pair, list_file, windowed=False):
    """Alice's client starts with the options "Load last used list" ticked
    and "Bring up add files" not, the last list being list_file: her
    send-files dialog opens with that list queued. Unless `windowed`, she
    offers only the stop-and-wait exchange ("Window=0")."""
    settings = (f"[Xfer]\nSLoad=1\nSAdd=1\nLastListPath={windows_path(list_file.parent)}\\\n"
                f"LastListFile={list_file.name}\nWindow={1 if windowed else 0}\n")
    # Written after the start settings, so it replaces them with a superset.
    ini = (pair.ini("Alice") + settings).replace("\n", "\r\n").encode("latin-1")
    pair.start("Alice", files={"NUV.ini": ini})


def offer(pair, display, list_file, description, files, bob_settings="", bob_opens=True, windowed=False):
    """Alice opens "File" on Bob's row, finds the list loaded, writes the
    description (None: the list brought one) and presses Send (offering the
    windowed exchange when `windowed`); Bob, whose NUV.ini ends with
    `bob_settings`, opens the offer from the tray (unless not `bob_opens`:
    his row blinks). Returns Alice's send dialog and Bob's offer (None when
    he did not open it)."""
    start_alice_with_list(pair, list_file, windowed)
    bob_ini = (pair.ini("Bob") + bob_settings).replace("\n", "\r\n").encode("latin-1")
    pair.start("Bob", files={"NUV.ini": bob_ini} if bob_settings else None)
    dialog = pair.contact_command("Alice", COMMAND_FILE, SEND_CLASS)
    wait_for(lambda: queue_items(pair, "Alice", dialog) == files, 30,
             lambda: f"Alice's queue holds {queue_items(pair, 'Alice', dialog)} files, expected {files}")
    assert texts(dialog)[COUNT_ID] == f"{files} Files"
    if description is not None:
        control(pair, "Alice", dialog, DESCRIPTION_ID).set_text(description)
    dialog.click_id(SEND_ID)
    wait_text(dialog, STATUS_ID, "Sent File Info. Waiting for Reply...")
    # Out of the way: the centred dialog covers Bob's list on the screen.
    dialog.show(SW_MINIMIZE)
    wait_for(lambda: len(pair.blinking_icons("Bob", display)) >= 2, 30, lambda: "Bob's row does not blink")
    dialog.show(SW_RESTORE)
    return dialog, pair.open_invitation("Bob", OFFER_CLASS) if bob_opens else None


def accept(pair, offered):
    """Bob accepts; returns the transfer windows of Alice and Bob."""
    offered.click_id(OFFER_ACCEPT_ID)
    offered.wait_gone()
    return pair.wait_window("Alice", TRANSFER_CLASS), pair.wait_window("Bob", TRANSFER_CLASS)


def save_folder(pair):
    """Bob's default folder for files from Alice."""
    return pair.clients["Bob"].folder / "Received Files" / "Alice"
