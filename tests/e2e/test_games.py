"""Games and details between two NUV.EXE with nuvd: Alice plays (stand-ins
that open the windows the client watches), Bob reads her game over the
peer port, joins it and comes back Online when his game ends; Bob looks
at Alice's details."""

import shutil
import socket
import struct
import subprocess
import time

from nuvdriver import build_dir, wait_for
from pictures import count, is_yellow, row_centre, window_shot
from test_server import ONLINE, wait_status
from twoclients import hover_first_row

QUAKE2, SUBSPACE = 600, 615
COMMAND_QUAKE2_INFO, COMMAND_SUBSPACE_INFO, COMMAND_LAUNCH_SUBSPACE, COMMAND_USER_INFO = 49, 55, 41, 61
GAME_RECORD_ID = 1000
DIALOG_CLASS = "#32770"
QUAKE2_TITLE, SUBSPACE_TITLE = "NUV - Quake2 Game Info", "NUV - Subspace Game Info"
IDB_JOIN, IDB_UPDATE = 1000, 1001
IDE_SERVER, IDE_GAME, IDE_MAP, IDE_ADDRESS, IDE_USERS, IDT_STATUS = 1002, 1003, 1005, 1006, 1007, 1008
IDE_ZONE, IDE_PLAYER = 1010, 1011
IDC_ART = 1009  # the Quake II banner, the Subspace icon
USER_INFO_CLASS = "NUVUInfo"
IDE_INFO_NUMBER, IDE_INFO_NICK = 1018, 1025
IDCANCEL = 2
WM_CLOSE = 0x0010
WM_COMMAND = 0x0111
WM_CANCELMODE = 0x001F
WM_RBUTTONUP = 0x0205
MENU_CLASS = "#32768"
QUAKE2_STAND_IN, SUBSPACE_STAND_IN = "fakequake2.exe", "fakesubspace.exe"


def game_record(address, port, server, game, map_name, players, max_players):
    """A GAME_INFO: address, port, then the three 100-byte texts and the counts."""
    text = lambda s: s.encode().ljust(100, b"\0")
    return (socket.inet_aton(address) + struct.pack("<i", port) + text(server) + text(map_name)
            + text(game) + struct.pack("<iii", 40, max_players, players))


def place_stand_in(pair, name, stand_in, section):
    """Copies the stand-in into name's folder and makes it the game of the
    settings section."""
    folder = pair.clients[name].folder
    shutil.copy(build_dir() / "win" / "bin" / stand_in, folder / stand_in)
    with open(pair.clients[name].ini_path, "ab") as ini:
        ini.write(f"[{section}]\r\nDir={windows_path(folder)}\\\r\nFile={stand_in}\r\n".encode())


def start_stand_in(pair, name, stand_in):
    """Runs the stand-in game in name's prefix and namespace, from name's folder."""
    prefix = pair.driver(name).prefix
    return subprocess.Popen(prefix.command(["wine", stand_in]), cwd=pair.clients[name].folder,
                            env=prefix.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def game_dialog(pair, name, title):
    return next((w for w in pair.windows(name, DIALOG_CLASS) if w.title == title), None)


def texts(window):
    return {i: c["text"] for i, c in window.children_by_id().items()}


def is_orange(pixel):
    return pixel[0] > 200 and 100 < pixel[1] < 200 and pixel[2] < 60


def art_pixels(dialog, test, shot, display):
    """Pixels of the dialog's picture for which test((r, g, b)) holds, on
    the screen."""
    image = window_shot(dialog, "games", shot, display)
    art = dialog.driver.window(dialog.children_by_id()[IDC_ART]["hwnd"])
    left, top, right, bottom = art.rect
    dialog_left, dialog_top, _, _ = dialog.rect
    return count(image, (left - dialog_left, top - dialog_top, right - left, bottom - top), test)


def wait_query(dialog, expected):
    wait_for(lambda: texts(dialog)[IDT_STATUS] == expected, 30,
             lambda: f"status: {texts(dialog)[IDT_STATUS]!r}, not {expected!r}")


# Seconds from the other user's change of status to the contact menu
# finding the game: the change is told to contacts as it happens, so this
# is the time a datagram takes under load, far below a ping round (60 s).
STATUS_NEWS_LIMIT = 10
# Seconds a launched game is left alone before the watch looks for it.
GAME_SETTLE_S = 10


def open_game_info(pair, name, command, title):
    """Picks the game info in name's contact menu; returns the dialog. The
    command opens it only once name has heard of the other user's game, so
    it is picked again until the dialog opens or STATUS_NEWS_LIMIT has
    passed."""
    window = pair.clients[name].main_window()

    def attempt():
        hover_first_row(window)
        window.post(WM_RBUTTONUP, 0, row_centre(0))
        wait_for(lambda: pair.windows(name, MENU_CLASS), 30, lambda: "no contact menu")
        window.post(WM_COMMAND, command)
        # The modal dialog runs inside the menu's loop: the menu closes
        # once the dialog has. Without the game the command does nothing
        # and the menu closes at once.
        window.post(WM_CANCELMODE)
        wait_for(lambda: game_dialog(pair, name, title) or not pair.windows(name, MENU_CLASS), 30,
                 lambda: "the contact menu stayed open")
        return game_dialog(pair, name, title)

    return wait_for(attempt, STATUS_NEWS_LIMIT, lambda: f"{name} never opens the game info: "
                    f"{pair.driver(name).describe_windows()}", interval=0.5)


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def test_join_a_contacts_quake2_game_and_come_back_online(pair, display):
    alice_window = pair.start("Alice")
    bob_window = pair.start("Bob")
    place_stand_in(pair, "Bob", QUAKE2_STAND_IN, "Quake II")
    shutil.copy(build_dir() / "win" / "bin" / QUAKE2_STAND_IN, pair.clients["Alice"].folder)

    games = [start_stand_in(pair, "Alice", QUAKE2_STAND_IN)]
    try:
        pair.driver("Alice").wait_window("Quake 2")
        # A record without a server name is no game to tell about: Alice answers nothing.
        assert alice_window.copy_data(GAME_RECORD_ID, bytes(320)) == 1
        wait_status(alice_window, QUAKE2)
        dialog = open_game_info(pair, "Bob", COMMAND_QUAKE2_INFO, QUAKE2_TITLE)
        wait_query(dialog, "No information available.")
        assert texts(dialog)[IDE_SERVER] == ""

        record = game_record("198.18.0.7", 27910, "Frag Pit", "baseq2", "q2dm1", 3, 16)
        assert alice_window.copy_data(GAME_RECORD_ID, record) == 1
        dialog.click_id(IDB_UPDATE)
        wait_query(dialog, "Got Information!")
        shown = texts(dialog)
        assert (shown[IDE_SERVER], shown[IDE_GAME], shown[IDE_MAP]) == ("Frag Pit", "baseq2", "q2dm1")
        assert (shown[IDE_ADDRESS], shown[IDE_USERS]) == ("198.18.0.7:27910", "3/16")
        # The banner's title is orange on rust.
        assert art_pixels(dialog, is_orange, "quake2-info", display) > 300

        joined = time.monotonic()  # before the launch, which the click makes
        dialog.click_id(IDB_JOIN)
        dialog.wait_gone()
        wait_status(bob_window, QUAKE2)
        arguments = pair.clients["Bob"].folder / "quake2-args.txt"
        # The game creates the file, then writes it.
        wait_for(lambda: arguments.exists() and arguments.read_text().strip(), 30,
                 lambda: "the game was not started")
        assert arguments.read_text().strip() == "+connect 198.18.0.7:27910"

        # The watch leaves a game alone for its first ten seconds: one gone
        # at once still counts until then, and only then is Bob Online.
        game = pair.driver("Bob").wait_window("Quake 2")
        game.post(WM_CLOSE)
        wait_status(bob_window, ONLINE, timeout=40)
        assert time.monotonic() - joined >= GAME_SETTLE_S, "the watch did not leave the new game alone"

    finally:
        for game in games:
            game.kill()
        for name in ("Alice", "Bob"):
            pair.driver(name).end_processes(QUAKE2_STAND_IN)


def test_read_a_contacts_subspace_zone_and_player(pair, display):
    alice_window = pair.start("Alice")
    pair.start("Bob")
    place_stand_in(pair, "Alice", SUBSPACE_STAND_IN, "Subspace")
    (pair.clients["Alice"].folder / "subspace-texts.txt").write_text("Trench Wars|Alice\n")
    try:
        alice_window.post(WM_COMMAND, COMMAND_LAUNCH_SUBSPACE)
        wait_status(alice_window, SUBSPACE)
        game = pair.driver("Alice").wait_window("SubSpaceClass")

        dialog = open_game_info(pair, "Bob", COMMAND_SUBSPACE_INFO, SUBSPACE_TITLE)
        wait_query(dialog, "Got Information!")
        assert (texts(dialog)[IDE_ZONE], texts(dialog)[IDE_PLAYER]) == ("Trench Wars", "Alice")
        assert game.title == "Subspace [NUV]"
        assert art_pixels(dialog, is_yellow, "subspace-info", display) > 100

        # A second read marks the title no further. The status is cleared
        # first, so that only the second answer shows it again.
        dialog.driver.window(dialog.children_by_id()[IDT_STATUS]["hwnd"]).set_text("")
        dialog.click_id(IDB_UPDATE)
        wait_query(dialog, "Got Information!")
        assert game.title == "Subspace [NUV]"
        dialog.click_id(IDCANCEL)
        dialog.wait_gone()
    finally:
        pair.driver("Alice").end_processes(SUBSPACE_STAND_IN)


def test_user_info_shows_the_contact_and_updates(pair, display):
    pair.start("Alice")
    pair.start("Bob")
    window = pair.contact_command("Bob", COMMAND_USER_INFO, USER_INFO_CLASS)
    shown = texts(window)
    assert (shown[IDE_INFO_NUMBER], shown[IDE_INFO_NICK]) == (str(pair.numbers["Alice"]), "Alice")
    assert shown[IDT_STATUS] == "Ready."
    window.click_id(IDB_UPDATE)
    wait_query(window, "Information Updated!")
    window.click_id(IDCANCEL)
    window.wait_gone()
