"""One user's chat window seen through the driver: its typing box, the box
with the other user's text and the status line between them."""

import contextlib

from nuvdriver import wait_for
from twoclients import CHAT_CLASS

VK_CONTROL = 0x11
WM_LBUTTONDOWN, WM_LBUTTONUP = 0x0201, 0x0202
TYPING_ID, PEER_ID, STATUS_ID = 1003, 1004, 1005
ACCEPT_ID = 1037


def box_text(box):
    """A rich edit box's text with every line break as "\\n"."""
    return box.title.replace("\r\n", "\n").replace("\r", "\n")


def wait_text(box, expected, what):
    wait_for(lambda: box_text(box) == expected, 30,
             lambda: f"{what}: {box_text(box)!r}, expected {expected!r}")


def wait_status(side, expected):
    wait_for(lambda: side.status.title == expected, 30,
             lambda: f"status line {side.status.title!r}, expected {expected!r}")


def type_across(sender, receiver, keys, shown):
    """Types keys one by one into the sender's box; after each the
    receiver's box must show exactly what was typed so far, which it
    returns at the end (shown: what it showed before)."""
    for key in keys:
        sender.typing.press_keys(key)
        shown = shown[:-1] if key == "\b" else shown + ("\n" if key == "\r" else key)
        wait_text(receiver.peer, shown, f"after {key!r}")
    return shown


class ChatSide:
    """name's chat window, once it shows, and its three controls."""

    def __init__(self, pair, name):
        self.window = pair.wait_window(name, CHAT_CLASS)
        controls = self.window.children_by_id()
        self.typing, self.peer, self.status = (pair.driver(name).window(controls[i]["hwnd"])
                                               for i in (TYPING_ID, PEER_ID, STATUS_ID))

    @staticmethod
    def click(box):
        box.post(WM_LBUTTONDOWN, 1, 0x00050005)
        box.post(WM_LBUTTONUP, 0, 0x00050005)

    @contextlib.contextmanager
    def ctrl_held(self):
        """Ctrl stays down for the typing box until the block ends. Keys are
        posted, so the block must wait for their effect before it ends."""
        self.typing.hold(VK_CONTROL)
        try:
            yield
        finally:
            self.typing.hold(VK_CONTROL, False)


def accept_chat(pair, invitation, inviter, invited):
    """invited presses Accept in the invitation dialog; returns the chat
    windows of (inviter, invited)."""
    invitation.click_id(ACCEPT_ID)
    invitation.wait_gone()
    return ChatSide(pair, inviter), ChatSide(pair, invited)
