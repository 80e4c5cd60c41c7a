"""The skinned main window of the real NUV.EXE: how it looks in each status
(screenshots under $NUV_BUILD/e2e-artifacts/main-window to look at) and the
saved place while docked."""

import time

from nuvdriver import wait_for
from pictures import colours_in, window_shot

WM_COMMAND = 0x0111
WM_GET_STATUS = 1034
COMMANDS = {"online": 9, "offline": 10}
STATUS = {"online": 300, "offline": 100}
OFFLINE_INI = "[Server]\n1=127.0.0.1\n"


def shot_of(window, name, display):
    return window_shot(window, "main-window", name, display)


def wait_status(window, wanted):
    wait_for(lambda: window.send(WM_GET_STATUS) == wanted, 30,
             lambda: f"status is {window.send(WM_GET_STATUS)}, not {wanted}")


def test_each_status_is_painted(client, nuvd, display):
    server = nuvd()
    number = server.add_account("secret")
    server.start()
    nuv = client(ini=f"[Server]\n1={server.address}\n[User]\nID={number}\nPW=secret\n")
    window = nuv.main_window()
    wait_status(window, STATUS["online"])
    looks = {}
    for name in ("online", "offline"):
        window.post(WM_COMMAND, COMMANDS[name])
        wait_status(window, STATUS[name])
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
