"""The main window's popup menus and About box, opened through their
commands on the real NUV.EXE under Wine. Each open menu is photographed
under $NUV_BUILD/e2e-menus for a look by eye."""

import pytest

from nuvdriver import build_dir, screenshot, wait_for

OFFLINE = "[Server]\n1=127.0.0.1\n"

WM_COMMAND = 0x0111
WM_CANCELMODE = 0x001F
MENU_CLASS = "#32768"


def open_menus(driver, nuv):
    return [w for w in driver.windows(MENU_CLASS, pid=nuv.win_pid) if w["visible"]]


@pytest.mark.parametrize("command, name", [(1, "main"), (2, "status"), (27, "game-launch"), (54, "view")])
def test_menu_opens_and_closes(client, driver, display, command, name):
    nuv = client(ini=OFFLINE + "[Window]\nx=300\ny=100\nh=400\nOnTop=1\n")
    window = nuv.main_window()
    window.post(WM_COMMAND, command)
    menus = wait_for(lambda: open_menus(driver, nuv), 30,
                     lambda: f"no popup menu after command {command}; {driver.describe_windows()}")
    assert len(menus) == 1
    assert screenshot(build_dir() / "e2e-menus" / f"{name}.png", display)
    left, top, right, bottom = driver.window(menus[0]["hwnd"]).rect
    assert right - left > 20 and bottom - top >= 20  # owner-drawn items were measured
    window.post(WM_CANCELMODE)
    wait_for(lambda: not open_menus(driver, nuv), 30, lambda: "the menu stayed open")
    assert nuv.running


def test_about_box_text(client, driver, display):
    nuv = client(ini=OFFLINE)
    window = nuv.main_window()
    window.post(WM_COMMAND, 13)
    about = driver.wait_window(title="About NUV", pid=nuv.win_pid)
    assert screenshot(build_dir() / "e2e-menus" / "about.png", display)
    texts = [child["text"] for child in about.children()]
    assert any(text.startswith("NUV ") and "(v0.90) (Preview)\r\nBuild 153 [June 13th, 1998 12:02AM CST]\r\n\r\n"
               in text and "\r\nInternet: " in text for text in texts), texts
