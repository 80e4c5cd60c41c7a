"""The skinned main window of the real NUV.EXE: how it looks in each status
(screenshots under $NUV_BUILD/e2e-artifacts/main-window to look at) and the
saved place while docked."""

from nuvdriver import wait_for
from pictures import area_bytes, colours_in, count, is_green, is_red, is_yellow, window_shot
from test_away_news import DIALOG_CLASS, IDB_CONTINUE
from test_server import status_of, wait_status

WM_COMMAND = 0x0111
# Status command, the status it leads to, the title of the dialog that asks
# for the away text first, and the colour of the status box's text.
STATUSES = {"away": (11, 400, "NUV - Set Away Message", is_yellow),
            "na": (12, 500, "NUV - Set N/A Message", is_yellow),
            "online": (9, 300, None, is_green), "offline": (10, 100, None, is_red)}
OFFLINE_INI = "[Server]\n1=127.0.0.1\n"
CONNECTING = 200
COMMAND_AVAILABLE, COMMAND_OFFLINE = 9, 10


def shot_of(window, name, display):
    return window_shot(window, "main-window", name, display)


def test_each_status_is_painted(client, nuvd, driver, display):
    server = nuvd()
    number = server.add_account("secret")
    server.start()
    nuv = client(ini=f"[Server]\n1={server.address}\n[User]\nID={number}\nPW=secret\n")
    window = nuv.main_window()
    wait_status(window, 300)
    looks, boxes = {}, [status_box(window, shot_of(window, "start", display))]
    for name, (command, status, dialog_title, colour) in STATUSES.items():
        window.post(WM_COMMAND, command)
        if dialog_title:
            dialog = driver.wait_window(DIALOG_CLASS, dialog_title, pid=nuv.win_pid)
            dialog.click_id(IDB_CONTINUE)
            dialog.wait_gone()
        wait_status(window, status)

        # The repaint comes after the change: the box is painted anew in
        # the status's colour, unlike the status before.
        def repainted():
            looks[name] = shot_of(window, name, display)
            box = status_box(window, looks[name])
            return count(looks[name], status_area(window), colour) > 20 and box != boxes[-1]

        wait_for(repainted, 30, lambda: f"the status box was not repainted for {name}: {looks[name]}",
                 interval=0.3)
        boxes.append(status_box(window, looks[name]))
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


def status_area(window):
    """The bottom of the window, where the status box shows its text."""
    left, top, right, bottom = window.rect
    return (60, bottom - top - 80, right - left - 60, 80)


def status_box(window, image):
    return area_bytes(image, status_area(window))


def status_box_colours(window, name, display):
    """Red and yellow pixels in the bottom of the window, where the status
    box shows "Offline" in red and "Connecting..." in yellow."""
    image = shot_of(window, name, display)
    area = status_area(window)
    return count(image, area, is_red), count(image, area, is_yellow)


def test_connecting_is_shown_until_the_login_is_accepted(client, scripted, display):
    server = scripted(b"")  # takes the connection and never answers the version message
    nuv = client(ini=f"[Server]\n1={server.address}\n[User]\nID=5\nPW=secret\n")
    window = nuv.main_window()
    wait_status(window, CONNECTING)
    window.send(WM_COMMAND, COMMAND_OFFLINE)
    assert status_of(window) == 100
    offline = []
    wait_for(lambda: offline.append(status_box_colours(window, "offline-box", display)) or offline[-1][0] > 20, 30,
             lambda: f"the box does not show Offline: {offline[-1:]}")
    red, yellow = offline[-1]

    window.send(WM_COMMAND, COMMAND_AVAILABLE)
    assert status_of(window) == CONNECTING
    seen = []
    wait_for(lambda: seen.append(status_box_colours(window, "connecting-box", display))
             or (seen[-1][0] < red / 2 and seen[-1][1] > yellow + 20), 30,
             lambda: f"the box does not show Connecting...: red and yellow {seen[-1:]}, Offline was {red, yellow}")

    # Choosing Available again while connecting is no login: Online waits for the server.
    window.send(WM_COMMAND, COMMAND_AVAILABLE)
    assert status_of(window) == CONNECTING
    assert 1010 not in server.codes()
