"""Start-up, the second start, the ways to quit and the settings rules that
NUV.EXE applies at start, driven through the real program under Wine."""

import re

import pytest

from nuvdriver import SC_CLOSE, VK_ESCAPE, WM_CLOSE, WM_SYSCOMMAND, unix_path, wait_for

SC_MINIMIZE = 0xF020
# The Xvfb screen the tests run on, all of it work area.
SCREEN = (0, 0, 1024, 768)

# Nothing listens there: the connect at start fails and retries quietly.
OFFLINE = "[Server]\n1=127.0.0.1\n"

FOLDERS = ("Ads", "Data", "Logs")


def assert_no_message_box(nuv):
    boxes = [(box.title, box.message) for box in nuv.message_boxes()]
    assert not boxes, f"unexpected message boxes: {boxes}"


def quit_by_close(nuv, window):
    window.post(WM_CLOSE)
    assert nuv.wait_exit() == 0


def saved_place(nuv):
    return {key: nuv.setting("Window", key) for key in ("x", "y", "h", "Dock")}


@pytest.mark.parametrize("folders_exist", [False, True], ids=["new-folders", "folders-exist"])
def test_start_without_ini_uses_defaults(client, tmp_path, folders_exist):
    folder = tmp_path / "nuv"
    if folders_exist:
        for name in FOLDERS:
            (folder / name).mkdir(parents=True)
    nuv = client(folder=folder)
    window = nuv.main_window()
    assert window.info()["class"] == "NUV1"
    assert_no_message_box(nuv)
    assert not window.info()["topmost"]
    quit_by_close(nuv, window)
    assert nuv.setting("Window", "OnTop") == "0"
    assert [name for name in FOLDERS if not (folder / name).is_dir()] == []


def test_second_start_brings_back_the_first(client, driver):
    first = client(ini=OFFLINE)
    window = first.main_window()
    window.hide()
    second = client(folder=first.folder)
    assert second.wait_exit() == 0
    window.wait_visible()
    wait_for(lambda: driver.foreground() == window.hwnd, 30,
             lambda: f"foreground is {driver.foreground()}, not the first NUV {window.hwnd}")
    assert first.running
    quit_by_close(first, window)


def test_escape_asks_and_yes_saves_the_place(client):
    nuv = client(ini=OFFLINE)
    window = nuv.main_window()
    window.key(VK_ESCAPE)
    box = nuv.message_box("NUV")
    assert box.message == "Do you want to quit NUV?"
    assert sorted(box.buttons) == ["&No", "&Yes"]
    box.answer("&No")

    left, top, right, bottom = window.rect
    window.key(VK_ESCAPE)
    nuv.message_box("NUV").answer("&Yes")
    assert nuv.wait_exit() == 0
    assert saved_place(nuv) == {"x": str(left), "y": str(top), "h": str(bottom - top), "Dock": "0"}


@pytest.mark.parametrize("message, wparam, minimised", [(WM_CLOSE, 0, False), (WM_SYSCOMMAND, SC_CLOSE, False),
                                                        (WM_CLOSE, 0, True)],
                         ids=["WM_CLOSE", "SC_CLOSE", "minimised"])
def test_close_quits_and_saves_the_place(client, message, wparam, minimised):
    # Minimised, the window lies far off the screen: the place saved is the
    # one it is restored to.
    nuv = client(ini=OFFLINE + "[Window]\nx=40\ny=50\nh=300\nDock=0\n")
    window = nuv.main_window()
    if minimised:
        window.post(WM_SYSCOMMAND, SC_MINIMIZE)
        wait_for(lambda: window.info()["iconic"], 30, lambda: f"not minimised: {window.info()}")
    window.post(message, wparam)
    assert nuv.wait_exit() == 0
    assert saved_place(nuv) == {"x": "40", "y": "50", "h": "300", "Dock": "0"}


@pytest.mark.parametrize("x, y", [(-32000, -32000), (3000, 2000), (-150, 10)],
                         ids=["minimised", "beyond-the-screen", "mostly-off-the-left"])
def test_a_place_off_the_screen_opens_on_it(client, x, y):
    nuv = client(ini=OFFLINE + f"[Window]\nx={x}\ny={y}\nh=300\nDock=0\n")
    window = nuv.main_window()
    left, top, right, bottom = window.rect
    # Placed whole on the screen as the window is made, 199 wide.
    assert SCREEN[0] <= left <= SCREEN[2] - 199 and SCREEN[1] <= top <= SCREEN[3] - 300, window.rect
    assert bottom - top == 300, window.rect
    quit_by_close(nuv, window)


@pytest.mark.parametrize("value", ["None", "nOnE"])
def test_none_reads_as_missing(client, value):
    nuv = client(ini=OFFLINE + f"[Window]\nOnTop={value}\n")
    window = nuv.main_window()
    assert_no_message_box(nuv)
    assert not window.info()["topmost"]
    quit_by_close(nuv, window)
    assert nuv.setting("Window", "OnTop") == "0"


def test_empty_value_reports_read_error_then_starts(client):
    nuv = client(ini=OFFLINE + "[Window]\nx=\n")
    box = nuv.message_box("NUV Error")
    text = box.message
    match = re.match(r"Cannot read setting from INI file\. \((.*\\NUV\.ini)\)", text)
    assert match, f"unexpected error text: {text!r}"
    assert unix_path(match.group(1)) == nuv.ini_path
    box.answer("OK")
    quit_by_close(nuv, nuv.main_window())
