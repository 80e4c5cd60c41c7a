"""NUV.EXE and its server: login, refusal, loss and reconnect, the version
check, and the handling of several server messages in one read."""

import re

from nuvdriver import wait_for
from servers import frame
from wizards import CANCEL, Wizard

WM_GET_STATUS = 1034
WM_GET_OWN_NUMBER = 1035
WM_GET_SERVER_SOCKET = 1037
OFFLINE, ONLINE = 100, 300
INFO_CLASS = "NUVInfo"
SERVER_TEXT_TITLE = "Message from NUV Server"

LOGIN_ERROR_TEXT = (
    "Your login information could not be verified on the server.\n"
    "Your account may have been deleted due to inactivity or you may have specified an "
    "incorrect password.\n\nWould you like to create a new account or try a different NUV# "
    "and password?")
UPDATE_TEXT = re.compile(
    r"You need a new version of 'NUV'\. We are continually improving and adding to this "
    r"product\.\n\nWould you like to have it automatically updated at this time\?\n\n"
    r"The latest version is also always available at \(\S+\)\.")


def ini_for(address, number=None, password=None):
    text = f"[Server]\n1={address}\n"
    if number is not None:
        text += f"[User]\nID={number}\nPW={password}\n"
    return text


def status_of(window):
    return window.send(WM_GET_STATUS)


def wait_status(window, wanted, timeout=30):
    wait_for(lambda: status_of(window) == wanted, timeout,
             lambda: f"status is {status_of(window)}, not {wanted}")


def assert_no_message_box(nuv):
    boxes = [(box.title, box.message) for box in nuv.message_boxes()]
    assert not boxes, f"unexpected message boxes: {boxes}"


def info_texts(driver, nuv):
    """The texts of the information windows NUV.EXE shows now."""
    texts = []
    for found in driver.windows(INFO_CLASS, SERVER_TEXT_TITLE, pid=nuv.win_pid):
        window = driver.window(found["hwnd"])
        texts += [child["text"] for child in window.children() if child["class"].lower() == "edit"]
    return texts


def start_with_account(client, server, password="secret", typed=None, motd=None):
    """Starts `server` with a new account and a client that logs in to it
    with `typed` (the right password when None); returns the account's
    number, the client and its main window."""
    number = server.add_account(password)
    server.start(motd=motd)
    nuv = client(ini=ini_for(server.address, number, typed or password))
    return number, nuv, nuv.main_window()


def test_login_shows_online(client, nuvd):
    server = nuvd()
    number, nuv, window = start_with_account(client, server)
    wait_status(window, ONLINE)
    assert window.send(WM_GET_OWN_NUMBER) == number
    assert window.send(WM_GET_SERVER_SOCKET) != 0
    assert server.logins(number) == 1
    assert_no_message_box(nuv)


def test_message_of_the_day_is_shown(client, nuvd, driver):
    server = nuvd()
    number, nuv, window = start_with_account(client, server, motd="Fragfest tonight at nine.")
    wait_status(window, ONLINE)
    wait_for(lambda: info_texts(driver, nuv) == ["Fragfest tonight at nine."], 15,
             lambda: f"server texts shown: {info_texts(driver, nuv)}")


def test_wrong_password_asks_what_to_do(client, nuvd):
    server = nuvd()
    number, nuv, window = start_with_account(client, server, typed="wrong")
    box = nuv.message_box("Login Error")
    assert box.message == LOGIN_ERROR_TEXT
    assert sorted(box.buttons) == ["&No", "&Yes"]
    box.answer("&No")
    assert status_of(window) == OFFLINE
    assert window.send(WM_GET_SERVER_SOCKET) == 0
    assert server.logins(number) == 0


def test_lost_server_goes_offline_quietly_and_comes_back(client, nuvd):
    server = nuvd()
    number, nuv, window = start_with_account(client, server)
    wait_status(window, ONLINE)

    server.stop()
    wait_status(window, OFFLINE, timeout=10)
    assert window.send(WM_GET_SERVER_SOCKET) == 0
    server.start()
    # Retries come every 20 seconds.
    wait_status(window, ONLINE, timeout=30)
    assert server.logins(number) == 2
    assert_no_message_box(nuv)


def test_old_build_offers_the_update(client, nuvd):
    server = nuvd()
    server.set_min_build(154)
    number, nuv, window = start_with_account(client, server)
    box = nuv.message_box("Out-dated version.")
    assert UPDATE_TEXT.fullmatch(box.message), box.message
    box.answer("&No")
    assert status_of(window) == OFFLINE
    assert nuv.running
    assert server.logins(number) == 0


def test_messages_of_one_read_are_all_dispatched(client, scripted, driver):
    server = scripted(frame(1070) + frame(1080, b"first\0") + frame(1080, b"second\0"))
    nuv = client(ini=ini_for(server.address, 5, "pw"))
    nuv.main_window()
    wait_for(lambda: sorted(info_texts(driver, nuv)) == ["first", "second"], 15,
             lambda: f"server texts shown: {info_texts(driver, nuv)}")
    assert 1010 in server.codes(), "the client did not log in after 1070"


def test_out_of_date_ends_the_read(client, scripted, driver):
    server = scripted(frame(1075) + frame(1080, b"never shown\0"))
    nuv = client(ini=ini_for(server.address, 5, "pw"))
    window = nuv.main_window()
    nuv.message_box("Out-dated version.").answer("&No")
    assert status_of(window) == OFFLINE
    assert info_texts(driver, nuv) == []


def test_relayed_event_longer_than_its_message_is_ignored(client, scripted, driver):
    # The event header claims 500 payload bytes; only 6 arrive.
    header = (1060).to_bytes(2, "little") + (500).to_bytes(2, "little") + (7).to_bytes(4, "little")
    event = header + bytes(8) + bytes(4) + b"hello\0"
    server = scripted(frame(1070) + frame(1330, event) + frame(1080, b"still here\0"))
    nuv = client(ini=ini_for(server.address, 5, "pw"))
    nuv.main_window()
    wait_for(lambda: info_texts(driver, nuv) == ["still here"], 15,
             lambda: f"server texts shown: {info_texts(driver, nuv)}")
    assert nuv.running


def test_without_an_account_the_client_registers_instead_of_logging_in(client, scripted, driver):
    server = scripted(frame(1070))
    nuv = client(ini=ini_for(server.address))
    window = nuv.main_window()
    wait_for(lambda: 1065 in server.codes(), 15, lambda: f"server got {server.codes()}")
    # A cancelled registration wizard leaves the client offline.
    Wizard(driver, nuv).press(CANCEL)
    wait_status(window, OFFLINE, timeout=15)
    assert 1010 not in server.codes()
