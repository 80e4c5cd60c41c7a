"""What a contact hears when the user of the real NUV.EXE changes status:
each change reaches the contact at once, carrying the status itself, so
that the contact shows Away, N/A or the game and not plain Online until its
next ping a minute later. The contact is played by the test from an address
of its own on the bridge, logged in to nuvd."""

import queue
import shutil
import struct
import time

from hostile import BridgeContact
from nuvdriver import Client, build_dir
from servers import Nuvd
from test_away_news import DIALOG_CLASS, IDB_CONTINUE
from test_server import ONLINE, ini_for, wait_status
from twoclients import record

WM_COMMAND = 0x0111
PING_FORMAT = "<4sHHHHIII"  # magic, version, code, status, zero, sender, target, token
PING_ONLINE = 1000
NEWS_LIMIT = 5.0  # seconds from the change to the contact's datagram, under load
SUBSPACE_STAND_IN = "fakesubspace.exe"
COMMAND_LAUNCH_SUBSPACE = 41
# Status command, the status it leads to, and the title of the dialog that
# asks for the away text first.
CHANGES = [("away", 11, 400, "NUV - Set Away Message"), ("n/a", 12, 500, "NUV - Set N/A Message"),
           ("online", 9, 300, None), ("subspace", COMMAND_LAUNCH_SUBSPACE, 615, None)]


class ListeningContact(BridgeContact):
    """A bridge contact that also keeps every ping datagram it gets."""

    def __init__(self, network, number, password):
        self.heard = queue.Queue()  # (code, status, sender, target)
        super().__init__(network, number, password)

    def heard_datagram(self, datagram):
        if len(datagram) == struct.calcsize(PING_FORMAT):
            _, _, code, status, _, sender, target, _ = struct.unpack(PING_FORMAT, datagram)
            self.heard.put((code, status, sender, target))

    def wait_news(self, sender, status, limit):
        """Waits up to `limit` seconds for an announcement of `status` from
        `sender`; returns what came meanwhile when none did."""
        deadline = time.monotonic() + limit
        seen = []
        while (left := deadline - time.monotonic()) > 0:
            try:
                code, carried, from_number, target = self.heard.get(timeout=left)
            except queue.Empty:
                break
            seen.append((code, carried))
            if (code, carried, from_number, target) == (PING_ONLINE, status, sender, self.number):
                return None
        return seen


def test_each_status_change_reaches_a_contact_at_once(peers, tmp_path, display):
    network, (peer,) = peers("s")
    server = Nuvd(tmp_path / "nuvd", network.server_address)
    own = server.add_account("secret", nick="Player")
    friend_number = server.add_account("secret", nick="Friend")
    server.start()
    friend = ListeningContact(network, friend_number, "secret")
    try:
        folder = tmp_path / "player"
        ini = ini_for(server.address, own, "secret")
        nuv = Client(peer.driver, folder, ini, files={"list.dat": record(friend_number, "Friend", friend.address)})
        nuv.start()
        window = nuv.main_window()
        wait_status(window, ONLINE)
        assert friend.pinged.wait(30), "the client never pinged the contact"
        shutil.copy(build_dir() / "win" / "bin" / SUBSPACE_STAND_IN, folder / SUBSPACE_STAND_IN)
        with open(nuv.ini_path, "ab") as settings:
            settings.write(f"[Subspace]\r\nDir=Z:{str(folder).replace('/', chr(92))}\\\r\n"
                           f"File={SUBSPACE_STAND_IN}\r\n".encode())
        (folder / "subspace-texts.txt").write_text("Trench Wars|Player\n")
        try:
            for name, command, status, dialog_title in CHANGES:
                while not friend.heard.empty():
                    friend.heard.get()
                window.post(WM_COMMAND, command)
                if dialog_title:
                    dialog = peer.driver.wait_window(DIALOG_CLASS, dialog_title, pid=nuv.win_pid)
                    dialog.click_id(IDB_CONTINUE)
                    dialog.wait_gone()
                wait_status(window, status)
                missed = friend.wait_news(own, status, NEWS_LIMIT)
                assert missed is None, f"{name}: within {NEWS_LIMIT} s the contact heard only {missed}"
        finally:
            peer.driver.end_processes(SUBSPACE_STAND_IN)
    finally:
        friend.close()
        server.stop()
