"""The update path: NUV.EXE told it is out of date starts NUVPatch.exe, which
fetches the server list over HTTP, downloads an archive from nuvpatchd and
unpacks it; and what the patcher does when the list is empty, the transfer
ends short or the patcher itself is out of date. Only an update signed with
the operator's key, for a newer build, with names inside the folder, is
installed, and then all of it or nothing."""

import re
import shutil
import socket
import struct
import subprocess
import threading
import time
import zipfile

import pytest

from nuvdriver import MESSAGE_BOX_CLASS, MessageBox, dist_dir, wait_for
from patchservers import PatchServers, make_key_pair, sign_update
from pictures import window_shot
from servers import fresh_loopback_address, stopped_at_end

LIST_TITLE = "(NUV) Patch Servers List"
PATCHER_TITLE = "NUV Patcher v1.0 (Build 37)"
STATUS_ID = 1001
CONNECT_ID = 1004
SERVER_LIST_ID = 1005
LB_SETCURSEL = 0x186
OLD_README = b"old readme\r\n"
NEW_README = b"new readme, from the update\r\n"


@pytest.fixture
def patch_servers(tmp_path):
    yield from stopped_at_end(lambda n, servers_txt, archive, **options:
                              PatchServers(tmp_path / f"patch{n}", servers_txt, archive, **options))


@pytest.fixture
def patcher(driver, tmp_path):
    """patcher(folder) starts NUVPatch.exe there; every patcher and stand-in
    is ended at the end."""
    started = []

    def start(folder):
        log = open(folder / "patcher-output.log", "ab")
        started.append(subprocess.Popen(driver.prefix.command(["wine", "NUVPatch.exe"]), cwd=folder,
                                        env=driver.prefix.env(), stdin=subprocess.DEVNULL, stdout=log,
                                        stderr=subprocess.STDOUT))
        log.close()

    yield start
    driver.end_processes("NUVPatch.exe", "NUVSP.EXE", "NUV.EXE")
    for process in started:
        process.wait(30)


def zip_archive(folder, files, store=False):
    """An archive made by Debian's zip tool holding `files` ({name: bytes})."""
    source = folder / "archive-source"
    source.mkdir(parents=True)
    for name, data in files.items():
        (source / name).write_bytes(data)
    archive = folder / "update.zip"
    subprocess.run(["zip", "-q", *(["-0"] if store else []), str(archive), *files], cwd=source, check=True)
    return archive


def patcher_folder(folder, ini):
    """A copy of the distribution with the old readme and `ini` as NUV.ini."""
    shutil.copytree(dist_dir(), folder)
    (folder / "NUV.ini").write_bytes(ini.encode("latin-1"))
    (folder / "readme.txt").write_bytes(OLD_README)
    return folder


def status_text(window):
    return window.children_by_id()[STATUS_ID]["text"]


def wait_status(window, test, explain):
    return wait_for(lambda: test(status_text(window)), 60,
                    lambda: f"{explain}; status is {status_text(window)!r}")


def message_box(driver, title):
    return MessageBox(driver, driver.wait_window(MESSAGE_BOX_CLASS, title, timeout=60).hwnd)


def test_out_of_date_client_is_updated(client, nuvd, patch_servers, driver, display, tmp_path):
    archive = zip_archive(tmp_path, {"readme.txt": NEW_README})
    servers = patch_servers("Local Patch\n{address}\n", archive)
    server = nuvd()
    number = server.add_account("secret")
    server.set_min_build(154)
    server.start()
    ini = f"[Server]\n1={server.address}\n[User]\nID={number}\nPW=secret\n" + servers.ini().replace("\r\n", "\n")
    nuv = client(ini=ini, files={"readme.txt": OLD_README})
    nuv.message_box("Out-dated version.").answer("&Yes")
    nuv.wait_exit()

    servers_list = driver.wait_window(title=LIST_TITLE, timeout=60)
    window_shot(servers_list, "patcher", "servers-list", display)
    list_box = servers_list.children_by_id()[SERVER_LIST_ID]
    driver.window(list_box["hwnd"]).send(LB_SETCURSEL, 0)
    servers_list.click_id(CONNECT_ID)

    launch = message_box(driver, "Launch NUV")
    assert launch.message == "Would you like to launch your updated NUV now?"
    window = driver.wait_window(title=PATCHER_TITLE)
    assert status_text(window) == "Done!"
    window_shot(window, "patcher", "done", display)
    assert (nuv.folder / "readme.txt").read_bytes() == NEW_README
    assert "Build=154" in (nuv.folder / "NUV.ini").read_text(errors="replace")
    assert not (nuv.folder / "update.new").exists() and not (nuv.folder / "update.old").exists()
    assert (nuv.folder / "temp.lst").read_text() == f"Local Patch\n{servers.address}\n"
    launch.answer("&No")
    window.wait_gone()
    assert not (nuv.folder / "update.tmp").exists()
    assert "patch sent" in servers.log()


def test_an_update_may_replace_the_extraction_library_and_the_patcher(patch_servers, patcher, driver, tmp_path):
    new_unace = (dist_dir() / "unace.dll").read_bytes() + b"\0new"
    new_patcher = (dist_dir() / "NUVPatch.exe").read_bytes() + b"\0new"
    archive = zip_archive(tmp_path, {"unace.dll": new_unace, "NUVPatch.exe": new_patcher, "readme.txt": NEW_README})
    servers = patch_servers("", archive)
    folder = patcher_folder(tmp_path / "nuv", servers.ini())
    patcher(folder)

    driver.wait_window(title=LIST_TITLE, timeout=60).click_id(CONNECT_ID)
    message_box(driver, "Launch NUV").answer("&No")
    assert (folder / "unace.dll").read_bytes() == new_unace
    assert (folder / "NUVPatch.exe").read_bytes() == new_patcher
    assert (folder / "readme.txt").read_bytes() == NEW_README


def test_empty_list_connects_to_the_default_host_and_a_short_transfer_changes_nothing(
        patch_servers, patcher, driver, display, tmp_path):
    archive = zip_archive(tmp_path, {"readme.txt": NEW_README})
    servers = patch_servers("", archive, size=1048576)
    folder = patcher_folder(tmp_path / "nuv", servers.ini())
    patcher(folder)

    servers_list = driver.wait_window(title=LIST_TITLE, timeout=60)
    assert servers_list.children_by_id()[SERVER_LIST_ID]["text"] == ""
    servers_list.click_id(CONNECT_ID)

    window = driver.wait_window(title=PATCHER_TITLE)
    wait_status(window, lambda s: s.startswith("Connection closed after"), "the short transfer was not noticed")
    assert status_text(window).endswith("of 1024.00KB. Nothing was changed.")
    window_shot(window, "patcher", "short", display)
    assert (folder / "readme.txt").read_bytes() == OLD_README
    assert not (folder / "update.tmp").exists()
    (folder / "NUVPatch.ini").write_text("[Left]\r\nBy=an older patch\r\n")
    window.click("Cancel")
    window.wait_gone()
    wait_for(lambda: not (folder / "NUVPatch.ini").exists(), 30, lambda: "NUVPatch.ini is left after a cancel")
    assert (folder / "temp.lst").exists()


class CutShortWebServer:
    """Answers every request with 200, announces `announced` bytes of body,
    sends `body` and closes: a list cut off on the way."""

    def __init__(self, address, body, announced):
        self._listener = socket.create_server((address, 0))
        self.port = self._listener.getsockname()[1]
        self._head = (f"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n"
                      f"Content-Length: {announced}\r\n\r\n").encode() + body
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        while True:
            try:
                peer, _ = self._listener.accept()
            except OSError:
                return
            with peer:
                peer.recv(4096)
                peer.sendall(self._head)

    def stop(self):
        self._listener.close()


def test_a_server_list_cut_off_on_the_way_is_not_taken(patcher, driver, tmp_path):
    address = fresh_loopback_address()
    web = CutShortWebServer(address, b"Half a List\n127.0.0.1\n", announced=4096)
    try:
        ini = f"[Patch]\r\nHost={address}\r\nWeb={address}\r\nWebPort={web.port}\r\n"
        folder = patcher_folder(tmp_path / "nuv", ini)
        patcher(folder)
        # Past the list, the patcher names its build in its title and connects.
        wait_for(lambda: driver.windows(title=LIST_TITLE) or driver.windows(title=PATCHER_TITLE), 60,
                 lambda: "the patcher neither offered the list nor went past it")
        assert not driver.windows(title=LIST_TITLE), "half a list was offered as the list"
        assert not (folder / "temp.lst").exists()
    finally:
        web.stop()


def test_announced_size_shows_in_kilobytes(patch_servers, patcher, driver, display, tmp_path):
    # The server announces 1,048,576 bytes and sends none: the size stays on show.
    servers = patch_servers("", None, size=1048576, stall=True)
    folder = patcher_folder(tmp_path / "nuv", servers.ini())
    patcher(folder)

    driver.wait_window(title=LIST_TITLE, timeout=60).click_id(CONNECT_ID)
    window = driver.wait_window(title=PATCHER_TITLE)
    wait_status(window, lambda s: s == "Update size: 1024.00KB", "the announced size is not shown")
    window_shot(window, "patcher", "update-size", display)
    window.click("Cancel")
    window.wait_gone()


def test_an_announced_size_beyond_any_release_is_not_downloaded(patch_servers, patcher, driver, tmp_path):
    servers = patch_servers("", None, size=0xFFFFFFFF, stall=True)
    folder = patcher_folder(tmp_path / "nuv", servers.ini())
    patcher(folder)

    driver.wait_window(title=LIST_TITLE, timeout=60).click_id(CONNECT_ID)
    window = driver.wait_window(title=PATCHER_TITLE)
    wait_status(window, lambda s: s.startswith("The update is too large"), "the size was believed")
    assert status_text(window) == "The update is too large (4194304.00KB). Nothing was changed."
    assert not (folder / "update.tmp").exists()
    window.click("Cancel")
    window.wait_gone()


def test_a_connect_refused_at_once_shows_the_winsock_error(patch_servers, patcher, driver, tmp_path):
    # A TCP connect to a multicast address fails before it starts.
    servers = patch_servers("", None)
    folder = patcher_folder(tmp_path / "nuv", servers.ini(host="224.0.0.1"))
    patcher(folder)

    driver.wait_window(title=LIST_TITLE, timeout=60).click_id(CONNECT_ID)
    report = message_box(driver, "NUVPatch")
    assert re.fullmatch(r"\[S \d\d:\d\d:\d\d\]\tUnable to connect\.\n"
                        r"\t\tWSAENETUNREACH \(Network is unreachable\.\) \(EC:10051\)\n?", report.message), \
        repr(report.message)
    report.answer("OK")
    window = driver.wait_window(title=PATCHER_TITLE)
    assert status_text(window) == "Connecting.."
    window.click("Cancel")
    window.wait_gone()


def test_damaged_archive_changes_nothing(patch_servers, patcher, driver, display, tmp_path):
    archive = zip_archive(tmp_path, {"notes.txt": b"intact notes\r\n", "readme.txt": NEW_README}, store=True)
    data = bytearray(archive.read_bytes())
    data[data.index(b"from the update")] ^= 0xFF
    archive.write_bytes(bytes(data))
    servers = patch_servers("", archive)
    folder = patcher_folder(tmp_path / "nuv", servers.ini())
    patcher(folder)

    driver.wait_window(title=LIST_TITLE, timeout=60).click_id(CONNECT_ID)
    report = message_box(driver, "NUVPatch")
    assert "Error extracting: .\\readme.txt (12)" in report.message, report.message
    report.answer("OK")
    window = driver.wait_window(title=PATCHER_TITLE)
    wait_status(window, lambda s: s.startswith("The update could not be installed"), "no failure shown")
    window_shot(window, "patcher", "damaged", display)
    assert (folder / "readme.txt").read_bytes() == OLD_README
    assert not (folder / "notes.txt").exists()
    assert not driver.windows(MESSAGE_BOX_CLASS, "Launch NUV")


def test_out_of_date_patcher_updates_itself(patch_servers, patcher, driver, display, tmp_path):
    archive = zip_archive(tmp_path, {"NUVPatch.txt": b"the new patcher's files\r\n"})
    servers = patch_servers("Local Patch\n{address}\n", archive, patcher_build=38)
    folder = patcher_folder(tmp_path / "nuv", servers.ini())
    # A stand-in that stays open long enough to be seen.
    shutil.copy(driver.prefix.path / "drive_c" / "windows" / "notepad.exe", folder / "NUVSP.EXE")
    patcher(folder)

    driver.wait_window(title=LIST_TITLE, timeout=60).click_id(CONNECT_ID)
    message_box(driver, "NUVPatch").answer("OK")
    wait_for(lambda: any(p["exe"].lower() == "nuvsp.exe" for p in driver.processes()), 60,
             lambda: f"NUVSP.EXE was not started: {driver.processes()}")
    assert (folder / "NUVPatch.txt").read_bytes() == b"the new patcher's files\r\n"
    assert not driver.windows(MESSAGE_BOX_CLASS, "Launch NUV")
    wait_for(lambda: not (folder / "Patch.tmp").exists(), 30, lambda: "Patch.tmp is left after exit")


# Files the patcher itself writes while it runs, beside the install.
PATCHER_OWN = {"patcher-output.log", "temp.lst", "update.tmp"}


def snapshot(folder):
    """Every file under `folder` with its bytes and whether it may be written."""
    return {str(path.relative_to(folder)): (path.read_bytes(), path.stat().st_mode & 0o222)
            for path in sorted(folder.rglob("*")) if path.is_file() and path.name not in PATCHER_OWN}


def named_archive(folder, names):
    """An archive holding the new readme, then an entry for each of `names`;
    Python's zipfile keeps names that the zip tool would refuse."""
    archive = folder / "named.zip"
    with zipfile.ZipFile(archive, "w") as out:
        out.writestr("readme.txt", NEW_README)
        for name in names:
            out.writestr(zipfile.ZipInfo(name), b"planted\r\n")
    return archive


def flipped(path, offset, out):
    data = bytearray(path.read_bytes())
    data[offset] ^= 0x01
    out.write_bytes(bytes(data))
    return out


def relabelled(path, build, out):
    """The signed update with another build written into its signature block."""
    data = bytearray(path.read_bytes())
    struct.pack_into("<I", data, len(data) - 20, build)
    out.write_bytes(bytes(data))
    return out


def refused_update(tmp_path, case):
    """The served file and the NUV.ini line a refusal case needs."""
    archive = zip_archive(tmp_path / "src", {"readme.txt": NEW_README})
    signed = sign_update(archive, tmp_path / "signed.bin", 154)
    length = archive.stat().st_size
    return {
        "unsigned": (archive, ""),
        "bit flipped in the archive": (flipped(signed, length // 2, tmp_path / "forged.bin"), ""),
        "bit flipped in the signature": (flipped(signed, length + 10, tmp_path / "forged.bin"), ""),
        "signed with another key": (sign_update(archive, tmp_path / "other.bin", 154,
                                                key=make_key_pair(tmp_path)), ""),
        "relabelled with a newer build": (relabelled(sign_update(archive, tmp_path / "old.bin", 100), 999,
                                                     tmp_path / "relabelled.bin"), ""),
        "same build as installed": (sign_update(archive, tmp_path / "same.bin", 153), ""),
        "older than the last update": (signed, "Build=160\r\n"),
        "a patcher update": (sign_update(archive, tmp_path / "patcher.bin", 200, kind="patcher"), ""),
        "a name with ..": (sign_update(named_archive(tmp_path, ["../evil.txt"]), tmp_path / "dots.bin", 154), ""),
        "an absolute name": (sign_update(named_archive(tmp_path, ["/evil.txt"]), tmp_path / "abs.bin", 154), ""),
    }[case]


REFUSALS = {
    "unsigned": "The update is not signed. Nothing was changed.",
    "bit flipped in the archive": "The update's signature does not match. Nothing was changed.",
    "bit flipped in the signature": "The update's signature does not match. Nothing was changed.",
    "signed with another key": "The update's signature does not match. Nothing was changed.",
    "relabelled with a newer build": "The update's signature does not match. Nothing was changed.",
    "same build as installed": "The update is build 153, not newer than build 153. Nothing was changed.",
    "older than the last update": "The update is build 154, not newer than build 160. Nothing was changed.",
    "a patcher update": "The update is not meant for this program. Nothing was changed.",
    "a name with ..": "The update holds a file name that cannot be installed: ../evil.txt. Nothing was changed.",
    "an absolute name": "The update holds a file name that cannot be installed: /evil.txt. Nothing was changed.",
}


@pytest.mark.parametrize("case", list(REFUSALS))
def test_refused_update_changes_nothing(case, patch_servers, patcher, driver, display, tmp_path):
    served, recorded = refused_update(tmp_path, case)
    servers = patch_servers("", served, signed=False)
    folder = patcher_folder(tmp_path / "nuv", servers.ini() + recorded)
    before = snapshot(folder)
    patcher(folder)

    driver.wait_window(title=LIST_TITLE, timeout=60).click_id(CONNECT_ID)
    window = driver.wait_window(title=PATCHER_TITLE)
    wait_status(window, lambda s: s.endswith("Nothing was changed."), f"{case}: no refusal shown")
    assert status_text(window) == REFUSALS[case]
    if case == "a name with ..":
        window_shot(window, "patcher", "refused-name", display)
    if case == "unsigned":
        assert "is not signed; patchers will refuse it" in servers.log()
    assert snapshot(folder) == before
    assert not (tmp_path / "evil.txt").exists() and not (folder.parent / "evil.txt").exists()
    assert not driver.windows(MESSAGE_BOX_CLASS, "Launch NUV")
    window.click("Cancel")
    window.wait_gone()


def test_a_failed_swap_puts_the_old_files_back(patch_servers, patcher, driver, display, tmp_path):
    # readme.txt goes in first; the read-only zlocked.txt then cannot be replaced.
    archive = zip_archive(tmp_path, {"readme.txt": NEW_README, "added.txt": b"a new file\r\n",
                                     "zlocked.txt": b"new locked\r\n"})
    servers = patch_servers("", archive)
    folder = patcher_folder(tmp_path / "nuv", servers.ini())
    (folder / "zlocked.txt").write_bytes(b"old locked\r\n")
    (folder / "zlocked.txt").chmod(0o444)
    before = snapshot(folder)
    patcher(folder)

    driver.wait_window(title=LIST_TITLE, timeout=60).click_id(CONNECT_ID)
    window = driver.wait_window(title=PATCHER_TITLE)
    wait_status(window, lambda s: s.startswith("Could not replace"), "the failed swap was not reported")
    assert status_text(window).startswith("Could not replace .\\zlocked.txt, so the old files were put back: ")
    window_shot(window, "patcher", "rolled-back", display)
    assert snapshot(folder) == before
    assert not (folder / "update.new").exists() and not (folder / "update.old").exists()
    assert not driver.windows(MESSAGE_BOX_CLASS, "Launch NUV")
    window.click("Cancel")
    window.wait_gone()


def test_the_update_waits_for_nuv_to_exit(client, nuvd, patch_servers, patcher, driver, tmp_path):
    archive = zip_archive(tmp_path, {"readme.txt": NEW_README})
    servers = patch_servers("", archive)
    server = nuvd()
    number = server.add_account("secret")
    server.start()
    ini = f"[Server]\n1={server.address}\n[User]\nID={number}\nPW=secret\n" + servers.ini().replace("\r\n", "\n")
    nuv = client(ini=ini, files={"readme.txt": OLD_README})
    nuv.main_window()
    patcher(nuv.folder)

    driver.wait_window(title=LIST_TITLE, timeout=60).click_id(CONNECT_ID)
    window = driver.wait_window(title=PATCHER_TITLE)
    wait_status(window, lambda s: s == "Waiting for NUV to exit...", "the patcher did not wait for NUV")
    assert (nuv.folder / "readme.txt").read_bytes() == OLD_README
    nuv.kill()
    launch = message_box(driver, "Launch NUV")
    assert (nuv.folder / "readme.txt").read_bytes() == NEW_README
    launch.answer("&No")
    window.wait_gone()


def connect_from(source, address, port=2670):
    connection = socket.create_connection((address, port), timeout=10, source_address=(source, 0))
    return connection


def closed_within(connection, seconds):
    connection.settimeout(seconds)
    try:
        return connection.recv(1) == b""
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def test_nuvpatchd_refuses_a_crowd_and_drops_the_silent(patch_servers, patcher, driver, tmp_path):
    archive = zip_archive(tmp_path, {"readme.txt": NEW_README})
    servers = patch_servers("", archive, limits=["--max-per-address", "2", "--timeout", "8"])
    folder = patcher_folder(tmp_path / "nuv", servers.ini())
    patcher(folder)
    servers_list = driver.wait_window(title=LIST_TITLE, timeout=60)

    # Two silent strangers from one address take its places; a third is refused.
    crowd = [connect_from("127.0.0.9", servers.address) for _ in range(2)]
    connected = time.monotonic()
    extra = connect_from("127.0.0.9", servers.address)
    # Refused at once; one served would be dropped only when silent too
    # long, which the count of those at the end would show.
    assert closed_within(extra, 30), "a third connection from one address was served"
    servers_list.click_id(CONNECT_ID)
    message_box(driver, "Launch NUV").answer("&No")
    assert (folder / "readme.txt").read_bytes() == NEW_README
    for connection in crowd:
        assert closed_within(connection, max(1.0, 20 - (time.monotonic() - connected))), "a silent client stayed"
        connection.close()
    assert servers.log().count("refused 127.0.0.9: too many connections") == 1
    assert servers.log().count("silent too long") == 2
