"""The skinned main window of the real NUV.EXE: how it looks in each status
(screenshots under $NUV_BUILD/e2e-artifacts/main-window to look at) and the
saved place while docked."""

import time

from nuvdriver import wait_for
from pictures import colours_in, window_shot
from test_away_news import DIALOG_CLASS, IDB_CONTINUE
from test_server import wait_status

WM_COMMAND = 0x0111
# Status command, the status it leads to, and the title of the dialog that
# asks for the away text first.
STATUSES = {"away": (11, 400, "NUV - Set Away Message"), "na": (12, 500, "NUV - Set N/A Message"),
            "online": (9, 300, None), "offline": (10, 100, None)}
OFFLINE_INI = "[Server]\n1=127.0.0.1\n"


def shot_of(window, name, display):
    return window_shot(window, "main-window", name, display)


def test_each_status_is_painted(client, nuvd, driver, display):
    server = nuvd()
    number = server.add_account("secret")
    server.start()
    nuv = client(ini=f"[Server]\n1={server.address}\n[User]\nID={number}\nPW=secret\n")
    window = nuv.main_window()
    wait_status(window, 300)
    looks = {}
    for name, (command, status, dialog_title) in STATUSES.items():
        window.post(WM_COMMAND, command)
        if dialog_title:
            dialog = driver.wait_window(DIALOG_CLASS, dialog_title, pid=nuv.win_pid)
            dialog.click_id(IDB_CONTINUE)
            dialog.wait_gone()
        wait_status(window, status)
        time.sleep(1)  # the repaint of the status box is asynchronous
        looks[name] = shot_of(window, name, display)
    # The skin is painted under the texts: far more than a few flat colours.
    assert all(colours_in(image) > 16 for image in looks.values()), looks
    assert len({image.read_bytes() for image in looks.values()}) == len(looks), "every status looks different"


def test_docked_height_is_not_saved(client):
    nuv = client(ini=OFFLINE_INI + "[Window]\nx=40\ny=50\nh=300\nDock=10\n")
    window = nuv.main_window()
    wait_for(lambda: window.rect[3] - window.rect[1] != 300, 30,
             lambda: f"the window was not docked: {window.rect}")
    window.post(0x0010)  # WM_CLOSE
    assert nuv.wait_exit() == 0
    assert nuv.setting("Window", "h") == "300"
    assert nuv.setting("Window", "Dock") == "10"
