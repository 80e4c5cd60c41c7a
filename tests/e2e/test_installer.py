"""The Windows installer (NUV-Setup.exe from `make dist`): a silent install
into a chosen folder, the shortcuts, a start from the shortcut's folder
against nuvd, and the uninstaller, which keeps the player's files unless
told to remove them."""

import os
import re
import subprocess
from pathlib import Path

import pytest

from nuvdriver import WM_CLOSE, dist_dir, unix_path, wait_for
from shortcuts import read_shortcut

WM_GET_STATUS = 1034
ONLINE = 300
START_MENU = "AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
PLAYER_FILES = ("NUV.ini", "list.dat", "Data")
# The uninstaller's copy of itself in the temporary folder.
UNINSTALLER_COPY = re.compile(r"(un|un_[a-z]|au_)\.exe", re.IGNORECASE)


def installer_path():
    """Where `make dist` puts it: beside the distribution folder."""
    return Path(os.environ.get("NUV_INSTALLER", dist_dir().parent / "NUV-Setup.exe"))


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


class Installation:
    """Runs the installer and the uninstaller inside the test prefix."""

    def __init__(self, driver, folder):
        self.driver = driver
        self.prefix = driver.prefix
        self.folder = folder

    def _run(self, *argv):
        env = self.prefix.env()
        # No menu entries on the Linux desktop for the shortcuts it makes.
        env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
        subprocess.run(self.prefix.command(["wine", *argv]), env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=180)

    def install(self):
        # /D= must come last and unquoted: wine would quote a path with spaces.
        self._run(installer_path(), "/S", "/D=" + windows_path(self.folder))
        assert (self.folder / "NUV.EXE").exists(), f"nothing installed: {self.listing()}"

    def uninstall(self, *options):
        uninstaller = self.folder / "Uninstall.exe"
        # The uninstaller runs from a copy in the temporary folder and the
        # first process returns at once: wait for the copy to end.
        self._run(uninstaller, "/S", *options)
        wait_for(lambda: not uninstaller.exists(), 60, lambda: f"still there: {self.listing()}")
        wait_for(lambda: not self.uninstalling(), 60, lambda: f"the uninstaller runs on: {self.uninstalling()}")

    def uninstalling(self):
        return [p["exe"] for p in self.driver.processes() if UNINSTALLER_COPY.fullmatch(p["exe"])]

    def shortcuts(self):
        users = self.prefix.path / "drive_c" / "users"
        return (sorted(users.glob(f"*/{START_MENU}/NUV/NUV.lnk")) +
                sorted(users.glob("*/Desktop/NUV.lnk")))

    def listing(self, below=None):
        """What the install folder holds, or only what is in and below the
        names in `below`."""
        if not self.folder.exists():
            return "no install folder"
        found = [str(p.relative_to(self.folder)) for p in self.folder.rglob("*")]
        if below is not None:
            found = [name for name in found if name.split("/")[0] in below]
        return sorted(found)


def program_files(dist):
    return sorted(str(p.relative_to(dist)) for p in dist.rglob("*") if p.is_file())


@pytest.fixture
def installation(driver, tmp_path):
    if not installer_path().exists():
        pytest.fail(f"{installer_path()} is missing: run make dist")
    made = Installation(driver, tmp_path / "Games" / "NUV")
    yield made
    if (made.folder / "Uninstall.exe").exists():
        made.uninstall("/REMOVEDATA")


def test_install_start_from_shortcut_and_uninstall(installation, client, nuvd):
    installation.install()
    installed = program_files(installation.folder)
    assert [name for name in program_files(dist_dir()) if name not in installed] == []

    shortcuts = installation.shortcuts()
    assert len(shortcuts) == 2, f"start menu and desktop shortcuts: {shortcuts}"
    for path in shortcuts:
        shortcut = read_shortcut(path)
        assert unix_path(shortcut.working_dir) == installation.folder, path
        assert unix_path(shortcut.target) == installation.folder / "NUV.EXE", path

    # Started the way the shortcut starts it: NUV.EXE in its own folder.
    server = nuvd()
    number = server.add_account("secret")
    server.start()
    start_folder = unix_path(read_shortcut(shortcuts[0]).working_dir)
    nuv = client(folder=start_folder, ini=f"[Server]\n1={server.address}\n[User]\nID={number}\nPW=secret\n")
    window = nuv.main_window()
    wait_for(lambda: window.send(WM_GET_STATUS) == ONLINE, 30, lambda: "the client did not log in")
    window.post(WM_CLOSE)
    assert nuv.wait_exit() == 0
    kept = {name: installation.folder / name for name in PLAYER_FILES}
    assert [name for name, path in kept.items() if not path.exists()] == []
    ini = kept["NUV.ini"].read_bytes()

    installation.uninstall()
    assert [p for p in installation.shortcuts() if p.exists()] == []
    leftovers = [name for name in installed if (installation.folder / name).exists()]
    assert leftovers == [], "program files left by the uninstaller"
    assert kept["NUV.ini"].read_bytes() == ini
    assert [name for name, path in kept.items() if not path.exists()] == []

    # Only the player's files are left (and the test's log of NUV.EXE).
    assert installation.listing() == sorted(installation.listing(PLAYER_FILES + ("Logs", nuv.log_path.name)))

    # Installed again over the player's files, which stay as they were.
    installation.install()
    assert kept["NUV.ini"].read_bytes() == ini
    nuv.log_path.unlink()
    installation.uninstall("/REMOVEDATA")
    assert not installation.folder.exists(), f"left behind: {installation.listing()}"
