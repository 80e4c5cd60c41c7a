"""The file dialogs as a user meets them between two NUV.EXE: the send-files
dialog's Options and what they make of its next opening (the Add dialog at
once, the last list loaded), a list saved and loaded again; the offered
files' Browse and Default, what each stores and where the files then land;
an offer whose sender goes away while it waits; and the two users typing to
each other in the transfer windows, between two clients and, on the wire,
against a stand-in sender."""

import os
import struct
from dataclasses import dataclass, field
from typing import Optional

import pytest

from chatwindows import ChatSide, box_text, type_across, wait_status
from chatwindows import wait_text as wait_box_text
from fileoffers import (COMMAND_FILE, COUNT_ID, DESCRIPTION_ID, FINISHED_CLASS, IDCANCEL, OFFER_CLASS,
                        QFL_DESCRIPTION_SIZE, QFL_SIGNATURE, QUEUE_ID, SEND_CLASS, TRANSFER_CLASS, XFER_TITLE, accept,
                        SW_MINIMIZE, SW_RESTORE, control, make_files, offer, save_folder, text_list, texts,
                        wait_text, windows_path)
from fileopens import FileOpens
from nuvdriver import MESSAGE_BOX_CLASS, wait_for
from pictures import row_centre
from servers import Frames, frame
from test_hostile_peer import Victim, accepted_offer, find_data
from twoclients import (INFO_CLASS, MENU_CLASS, WM_CANCELMODE, WM_COMMAND, WM_LBUTTONDBLCLK, WM_NUV_TRAY,
                        WM_RBUTTONUP, hover_first_row)

IDOK = 1
FILE_NAME_ID = 1148
ADD_ID, SAVE_ID, OPTIONS_ID = 1016, 1026, 1028
ADD_BOX_ID, LOAD_BOX_ID = 1032, 1033
BM_GETCHECK = 0x00F0
OPTIONS_TITLE = "(NUV) File XFer Options"
LIST_DESCRIPTION = "the saturday maps"
KEEP = object()  # OK pressed on the name a file dialog proposes


def pick_in_contact_menu(pair, name, command, cls):
    """name picks `command` in the contact menu of the first row: the menu
    closes, then the command runs, as after a click on the item (a dialog
    that the command opens at once must not run inside the menu's loop).
    Returns the window of class `cls` that opens."""
    window = pair.clients[name].main_window()
    hover_first_row(window)
    window.post(WM_RBUTTONUP, 0, row_centre(0))
    wait_for(lambda: pair.windows(name, MENU_CLASS), 30, lambda: f"{name} shows no contact menu")
    window.post(WM_CANCELMODE)
    wait_for(lambda: not pair.windows(name, MENU_CLASS), 30, lambda: "the contact menu stayed open")
    window.post(WM_COMMAND, command)
    return pair.wait_window(name, cls)


def dialogs(pair, name, title):
    return [w for w in pair.windows(name, MESSAGE_BOX_CLASS) if w.title == title]


def wait_dialog(pair, name, title):
    return wait_for(lambda: dialogs(pair, name, title), 30,
                    lambda: f"{name} shows no {title!r}: {pair.driver(name).describe_windows()}")[0]


def answer_file_dialog(pair, name, title, typed):
    """Types into the name box of the file dialog titled `title` and presses
    its OK button (KEEP: OK on the proposed name; None: Cancel); returns what
    the name box proposed."""
    dialog = wait_dialog(pair, name, title)
    proposed = texts(dialog)[FILE_NAME_ID]
    if typed is None:
        dialog.click_id(IDCANCEL)
    else:
        if typed is not KEEP:
            control(pair, name, dialog, FILE_NAME_ID).set_text(typed)
        dialog.click_id(IDOK)
    dialog.wait_gone()
    return proposed


def close_notices(pair, name):
    for notice in pair.windows(name, INFO_CLASS):
        notice.post(0x0010)
        notice.wait_gone()


@dataclass
class OptionsVisit:
    """The Options dialog opened from the send-files dialog: the ticks it
    shows ("Bring up add files", "Load last used list"), the boxes the user
    clicks, the button pressed, and ("SAdd", "SLoad") in NUV.ini afterwards
    (None: not there)."""
    ticks: tuple
    clicks: tuple
    button: int
    stored: tuple


@dataclass
class Opening:
    """One opening of the send-files dialog on Bob's row: what shows at once,
    what the user does, and what the dialog then holds."""
    what: str
    add_at_once: Optional[str] = None  # typed into the Add dialog that opens at once; None: none opens
    notice: Optional[str] = None       # a notice that shows at once
    add_button: Optional[str] = None   # typed into the Add dialog after a press of Add
    queued: tuple = ()                 # the file names queued, in order
    description: str = ""              # the description shown once the opening settled
    last_path: str = "outbox"          # "LastPath" afterwards
    visits: list = field(default_factory=list)
    save_as: Optional[str] = None      # the list saved under "lists" with this name, described


# Files under "outbox" and "more", NUV.ini naming "outbox" as the last
# folder files were added from. Names typed without a folder are found
# only where the Add dialog opens.
OPENINGS = [
    Opening("nothing set: the Add dialog opens at once, in the last folder",
            add_at_once='"demo.dm2" "config.cfg"', queued=("demo.dm2", "config.cfg"),
            visits=[OptionsVisit((1, 0), (ADD_BOX_ID, LOAD_BOX_ID), IDCANCEL, (None, None)),
                    OptionsVisit((1, 0), (ADD_BOX_ID, LOAD_BOX_ID), IDOK, ("1", "1"))]),
    Opening("the last list is wanted before any was saved; Add from another folder, then Save",
            notice="Last list file used was not saved. Try loading or saving a list first.",
            add_button="more\\skin.pcx", queued=("skin.pcx",), last_path="more",
            visits=[OptionsVisit((0, 1), (), IDOK, ("1", "1"))], save_as="saturday.qfl"),
    Opening("the saved list loads with its description, no Add dialog", queued=("skin.pcx",),
            description=LIST_DESCRIPTION, last_path="more",
            visits=[OptionsVisit((0, 1), (ADD_BOX_ID, LOAD_BOX_ID), IDOK, ("0", "0"))]),
    Opening("Add at once again, in the folder of the last Add; the list stays unloaded", add_at_once="skin.pcx",
            queued=("skin.pcx",), last_path="more",
            visits=[OptionsVisit((1, 0), (LOAD_BOX_ID,), IDCANCEL, ("0", "0"))]),
]


def typed_path(tmp_path, typed):
    """A name alone stays as typed; "folder\\name" is made a full path."""
    if "\\" not in typed:
        return typed
    folder, name = typed.split("\\")
    return windows_path(tmp_path / folder) + "\\" + name


def ticks(pair, options):
    return tuple(control(pair, "Alice", options, box).send(BM_GETCHECK) for box in (ADD_BOX_ID, LOAD_BOX_ID))


def visit_options(pair, dialog, visit, what):
    dialog.click_id(OPTIONS_ID)
    options = wait_dialog(pair, "Alice", OPTIONS_TITLE)
    assert ticks(pair, options) == visit.ticks, what
    for box in visit.clicks:
        options.click_id(box)
    wanted = tuple(1 - tick if box in visit.clicks else tick
                   for tick, box in zip(visit.ticks, (ADD_BOX_ID, LOAD_BOX_ID)))
    wait_for(lambda: ticks(pair, options) == wanted, 30, lambda: f"{what}: the boxes show {ticks(pair, options)}")
    options.click_id(visit.button)
    options.wait_gone()
    client = pair.clients["Alice"]
    assert (client.setting("Xfer", "SAdd"), client.setting("Xfer", "SLoad")) == visit.stored, what


def queue_names(pair, dialog):
    return tuple(control(pair, "Alice", dialog, QUEUE_ID).item_texts())


def test_options_decide_what_the_send_dialog_brings_up(pair, tmp_path):
    make_files(tmp_path / "outbox", {"demo.dm2": 5000, "config.cfg": 300})
    make_files(tmp_path / "more", {"skin.pcx": 700})
    (tmp_path / "lists").mkdir()
    settings = f"[Xfer]\nLastPath={windows_path(tmp_path / 'outbox')}\\\n"
    pair.start("Alice", files={"NUV.ini": (pair.ini("Alice") + settings).replace("\n", "\r\n").encode()})
    client = pair.clients["Alice"]

    for opening in OPENINGS:
        what = opening.what
        dialog = pick_in_contact_menu(pair, "Alice", COMMAND_FILE, SEND_CLASS)
        if opening.add_at_once:
            proposed = answer_file_dialog(pair, "Alice", "Choose files to send to Bob",
                                          typed_path(tmp_path, opening.add_at_once))
            assert proposed == "", what
        if opening.notice:
            pair.wait_notice("Alice", XFER_TITLE, opening.notice)
            close_notices(pair, "Alice")
        if opening.add_button:
            dialog.click_id(ADD_ID)
            answer_file_dialog(pair, "Alice", "Choose files to send to Bob", typed_path(tmp_path, opening.add_button))
        wait_for(lambda: queue_names(pair, dialog) == opening.queued, 30,
                 lambda: f"{what}: the queue holds {queue_names(pair, dialog)}")
        assert texts(dialog)[COUNT_ID] == f"{len(opening.queued)} Files", what
        assert texts(dialog)[DESCRIPTION_ID] == opening.description, what
        assert client.setting("Xfer", "LastPath") == windows_path(tmp_path / opening.last_path) + "\\", what

        for visit in opening.visits:
            visit_options(pair, dialog, visit, what)
        # Checked once the dialog has handled more: an Add dialog opens, if
        # wrongly, right after the list was loaded or not.
        dialog.settle()
        assert not dialogs(pair, "Alice", "Choose files to send to Bob"), what
        if opening.save_as:
            control(pair, "Alice", dialog, DESCRIPTION_ID).set_text(LIST_DESCRIPTION)
            dialog.click_id(SAVE_ID)
            answer_file_dialog(pair, "Alice", "Save NUV file list as",
                               windows_path(tmp_path / "lists" / opening.save_as))
            pair.wait_notice("Alice", XFER_TITLE, "Your list has been saved!")
            close_notices(pair, "Alice")
            assert client.setting("Xfer", "LastListFile") == opening.save_as
            assert client.setting("Xfer", "LastListPath") == windows_path(tmp_path / "lists") + "\\"
            saved = (tmp_path / "lists" / opening.save_as).read_bytes()
            header = struct.pack("<I", QFL_SIGNATURE) + LIST_DESCRIPTION.encode().ljust(QFL_DESCRIPTION_SIZE, b"\0")
            paths = b"".join(windows_path(tmp_path / opening.last_path / name).encode() + b"\r\n"
                             for name in opening.queued)
            assert saved == header + paths
        dialog.click_id(IDCANCEL)
        dialog.wait_gone()


BROWSE_ID, DEFAULT_ID = 1040, 1041
BROWSE_TITLE = "Choose Save Location for files from Alice"

# Bob's choice of where Alice's files go, step by step: the button pressed
# (None: the offer just opened), what he types into Browse's dialog (a
# folder under the test's own, followed by the proposed name; KEEP; None:
# Cancel), and the folder shown and stored afterwards ("default" is
# "Received Files\Alice" beside NUV.EXE).
SAVE_FOLDER_STEPS = [
    ("the folder stored for Alice", None, None, "stored"),
    ("Browse, OK at once: the dialog opened in the folder shown", BROWSE_ID, KEEP, "stored"),
    ("Browse, cancelled", BROWSE_ID, None, "stored"),
    ("Browse to another folder", BROWSE_ID, "my maps", "my maps"),
    ("Default", DEFAULT_ID, None, "default"),
    ("Browse back to the other folder", BROWSE_ID, "my maps", "my maps"),
]
XFER_TYPING_ID, XFER_PEER_ID, XFER_STATUS_ID = 1034, 1014, 1017
FOLDER_ID = 1026
VK_CONTROL = 0x11
CHAT_TITLE = "(NUV) Chat"


class TransferChat(ChatSide):
    """The chat part of name's transfer window."""

    def __init__(self, pair, name, window):
        self.window = window
        controls = window.children_by_id()
        self.typing, self.peer, self.status = (pair.driver(name).window(controls[i]["hwnd"])
                                               for i in (XFER_TYPING_ID, XFER_PEER_ID, XFER_STATUS_ID))


def test_browse_and_default_choose_where_files_land_while_the_users_chat(pair, display, tmp_path):
    sent = make_files(tmp_path / "outbox", {"big.bin": 4 * 1024 * 1024 + 17, "small.cfg": 300})
    folders = {"stored": tmp_path / "stored", "my maps": tmp_path / "my maps"}
    for folder in folders.values():
        folder.mkdir()
    key = f"SaveTo{pair.numbers['Alice']}"
    _, offered = offer(pair, display, text_list(tmp_path / "outbox.txt", sent), "two files", len(sent),
                       bob_settings=f"[Xfer]\n{key}={windows_path(folders['stored'])}\\\n")
    folders["default"] = pair.clients["Bob"].folder / "Received Files" / "Alice"

    for what, button, typed, place in SAVE_FOLDER_STEPS:
        if button:
            offered.click_id(button)
        if button == BROWSE_ID:
            path = typed if typed in (None, KEEP) else windows_path(folders[typed]) + "\\Choose Dir"
            assert answer_file_dialog(pair, "Bob", BROWSE_TITLE, path) == "Choose Dir", what
        shown = windows_path(folders[place]) + "\\"
        wait_text(offered, FOLDER_ID, shown)
        assert pair.clients["Bob"].setting("Xfer", key) == shown, what
        assert folders[place].is_dir(), what

    alice, bob = (TransferChat(pair, name, window) for name, window in zip(("Alice", "Bob"), accept(pair, offered)))
    at_bob = type_across(alice, bob, list("gl hf"), "")
    at_alice = type_across(bob, alice, list("tyx\b\rgo"), "")
    wait_box_text(alice.typing, "gl hf", "Alice's own box")

    pair.wait_window("Bob", FINISHED_CLASS, timeout=300)
    pair.wait_notice("Alice", XFER_TITLE, "All Files Sent.")
    assert sorted(p.name for p in folders["my maps"].iterdir()) == sorted(p.name for p in sent)
    for path in sent:
        assert (folders["my maps"] / path.name).read_bytes() == path.read_bytes(), path.name
    assert [list(folders[p].iterdir()) for p in ("stored", "default")] == [[], []]

    # Focus coming to Alice's typing box shows her back at Bob, leaving it
    # away. (Both users share one screen here: until Alice clicks, either
    # may be shown.)
    for box, status in ((alice.typing, "Alice"), (alice.peer, "Alice (User is Away)"), (alice.typing, "Alice")):
        ChatSide.click(box)
        wait_status(bob, status)

    # No hot keys here: Ctrl+G and Ctrl+S go across as keys, nothing beeps,
    # nobody sleeps.
    with FileOpens(pair.clients["Bob"].folder / "sounds") as opens:
        with alice.ctrl_held():
            alice.typing.key(ord("G"))
            alice.typing.key(ord("S"))
            wait_for(lambda: len(box_text(bob.peer)) == len(at_bob) + 2, 30,
                     lambda: f"Bob's box: {box_text(bob.peer)!r}")
        at_bob = type_across(alice, bob, ["k"], box_text(bob.peer))
        assert opens.count("beep.wav") == 0
    assert not alice.window.info()["iconic"]
    assert bob.status.title == "Alice"

    # A paste over 2 KB is refused and sends nothing; a short one goes across.
    pair.driver("Alice").set_clipboard("p" * 2032)
    with alice.ctrl_held():
        alice.typing.key(ord("V"))
        pair.wait_notice("Alice", CHAT_TITLE, "Can't paste more than 2KB.")
    pair.driver("Alice").set_clipboard(" see you")
    with alice.ctrl_held():
        alice.typing.key(ord("V"))
        wait_box_text(bob.peer, at_bob + " see you", "after the paste")
    assert box_text(alice.peer) == at_alice


PEER_KEY, PEER_AWAY, PEER_BACK, PEER_BEEP, PEER_SLEEP = 1315, 1320, 1325, 1326, 1327
FILE_START, FILE_READY, FILE_BLOCK, FILE_LAST, ALL_SENT = 1375, 1355, 1360, 1365, 1380
VK_LEFT = 0x25
BLOCK = 2040

# What the other side sends into the transfer window, a message at a time,
# and what its chat part shows after each: the peer's box, then the status
# line. Keys count only with one character, but a backspace or a carriage
# return at the start always does; beeps and sleep do nothing here.
RECEIVED = [
    ((PEER_KEY, 1, "g"), "g", "friend"),
    ((PEER_KEY, 0, "x"), "g", "friend"),
    ((PEER_KEY, 2, "yz"), "g", "friend"),
    ((PEER_KEY, 1, "\r"), "g\n", "friend"),
    ((PEER_KEY, 1, "h"), "g\nh", "friend"),
    ((PEER_KEY, 1, "\b"), "g\n", "friend"),
    ((PEER_KEY, 1, "ok"), "g\nok", "friend"),
    ((PEER_KEY, 0, "\bzz"), "g\no", "friend"),
    ((PEER_AWAY,), "g\no", "friend (User is Away)"),
    ((PEER_SLEEP,), "g\no", "friend (User is Away)"),
    ((PEER_BEEP,), "g\no", "friend (User is Away)"),
    ((PEER_BACK,), "g\no", "friend"),
    ((PEER_KEY, 1, "!"), "g\no!", "friend"),
]

# What the user types into the transfer window and the PEER_KEY that goes
# out for it: (count, text). A paste goes as one key.
TYPED = [
    ("a", (1, b"a")),
    ("\r", (1, b"\r")),
    ("\b", (1, b"\b")),
    (VK_LEFT, (0, b"")),
    ("paste", (1, b"rematch?")),
]


def key_payload(count, text):
    return struct.pack("<I", count) + text.encode("latin-1") + b"\0" + bytes(4)


def test_chat_in_the_transfer_window_on_the_wire(peers, tmp_path):
    victim = Victim(peers, tmp_path)
    driver = victim.peer.driver
    data = os.urandom(3 * BLOCK + 5)
    try:
        with accepted_offer(victim, victim.friend, len(data), 1) as sender:
            frames = Frames(sender)
            window = driver.wait_window(TRANSFER_CLASS, pid=victim.nuv.win_pid)
            controls = window.children_by_id()
            typing, peer, status = (driver.window(controls[i]["hwnd"])
                                    for i in (XFER_TYPING_ID, XFER_PEER_ID, XFER_STATUS_ID))
            sender.sendall(frame(FILE_START, struct.pack("<II", len(data), 1) + find_data("mid.bin", len(data))))
            assert frames.next(skip=(PEER_AWAY, PEER_BACK)) == (FILE_READY, b"")
            sender.sendall(frame(FILE_BLOCK, data[:BLOCK]))
            assert frames.next(skip=(PEER_AWAY, PEER_BACK)) == (FILE_BLOCK, b"")

            # Halfway through the file, the friend types.
            with FileOpens(victim.folder / "sounds") as opens:
                for sent, box, line in RECEIVED:
                    code, *key = sent
                    sender.sendall(frame(code, key_payload(*key) if key else b""))
                    wait_box_text(peer, box, f"after {sent!r}")
                    wait_for(lambda: status.title == line, 30, lambda: f"after {sent!r}: status {status.title!r}")
                assert opens.count("beep.wav") == 0
            assert not window.info()["iconic"]
            # A key does not bring back a window the user has minimised.
            window.show(SW_MINIMIZE)
            sender.sendall(frame(PEER_KEY, key_payload(1, "?")))
            wait_box_text(peer, "g\no!?", "after a key to the minimised window")
            window.settle()
            assert window.info()["iconic"]
            window.show(SW_RESTORE)

            # The user types back; the keys go out between the file's blocks.
            for typed, (count, text) in TYPED:
                if typed == "paste":
                    driver.set_clipboard(text.decode())
                    typing.hold(VK_CONTROL)
                    typing.key(ord("V"))
                elif isinstance(typed, int):
                    typing.key(typed)
                else:
                    typing.press_keys(typed)
                code, payload = frames.next(skip=(PEER_AWAY, PEER_BACK))
                if typed == "paste":
                    typing.hold(VK_CONTROL, False)
                assert (code, payload[:4 + len(text) + 1]) == (PEER_KEY, struct.pack("<I", count) + text + b"\0"), typed
                assert len(payload) == 4 + len(text) + 1 + 4, typed

            # The typing box's focus: away when it leaves, back when it returns.
            ChatSide.click(typing)
            ChatSide.click(peer)
            while frames.next()[0] != PEER_AWAY:
                pass
            ChatSide.click(typing)
            assert frames.next() == (PEER_BACK, b"")

            sender.sendall(frame(FILE_BLOCK, data[BLOCK:2 * BLOCK]))
            assert frames.next(skip=(PEER_AWAY, PEER_BACK)) == (FILE_BLOCK, b"")
            sender.sendall(frame(FILE_LAST, data[2 * BLOCK:]))
            assert frames.next(skip=(PEER_AWAY, PEER_BACK)) == (FILE_LAST, b"")
            sender.sendall(frame(ALL_SENT))
            driver.wait_window(FINISHED_CLASS, pid=victim.nuv.win_pid)
        received = victim.folder / "Received Files" / "friend" / "mid.bin"
        assert received.read_bytes() == data
        assert box_text(peer) == "g\no!?"
        victim.finish(kept_message_read=True)
    finally:
        victim.stop()


WITHDRAWN_TEXT = "The user has cancelled thier request or you were disconnected."


@pytest.mark.parametrize("moment", ["before Bob opens it", "while Bob reads it", "while Bob browses"])
def test_an_offer_withdrawn_is_told_and_closed(pair, display, tmp_path, moment):
    sent = make_files(tmp_path / "outbox", {"demo.dm2": 5000})
    (tmp_path / "my maps").mkdir()
    key = f"SaveTo{pair.numbers['Alice']}"
    sending, offered = offer(pair, display, text_list(tmp_path / "outbox.txt", sent), "withdrawn", 1,
                             bob_opens=moment != "before Bob opens it")
    if moment == "while Bob browses":
        offered.click_id(BROWSE_ID)
        wait_dialog(pair, "Bob", BROWSE_TITLE)

    sending.click_id(IDCANCEL)
    sending.wait_gone()
    if moment == "before Bob opens it":
        # A double click on the tray icon: the offer shows, if at all, only
        # until the client sees that its sender has gone.
        pair.clients["Bob"].main_window().post(WM_NUV_TRAY, 0, WM_LBUTTONDBLCLK)
    pair.wait_notice("Bob", "(NUV)", WITHDRAWN_TEXT)
    if moment == "while Bob browses":
        # The folder he then picks is for nothing: not stored.
        answer_file_dialog(pair, "Bob", BROWSE_TITLE, windows_path(tmp_path / "my maps") + "\\Choose Dir")
    wait_for(lambda: not pair.windows("Bob", OFFER_CLASS), 30, lambda: "the withdrawn offer stays open")
    # Opening the offer stored the default folder; nothing since.
    assert pair.clients["Bob"].setting("Xfer", key) == windows_path(save_folder(pair)) + "\\"
    assert not pair.windows("Bob", TRANSFER_CLASS) and not pair.windows("Alice", TRANSFER_CLASS)
    assert list((tmp_path / "my maps").iterdir()) == []
    assert pair.clients["Bob"].running
