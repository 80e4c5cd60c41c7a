"""Flows of the main window that a player meets every day, driven on the real
NUV.EXE under Wine with the real mouse and keyboard where a user would use
them: the tray icon's tip in every status with the keep-alives and a new
message (F5) on the wire of a fixture server; the ads rotating, their
balloons and a click on them, with the web handler pointed at a recorder;
dragging to dock and undock, and the Skins menu. Pictures under
$NUV_BUILD/e2e-artifacts/main-window-flows to look at."""

import os
import shutil
import struct
import subprocess
import threading
import time

from nuvdriver import dist_dir, wait_for, wait_steady
from pictures import LIST_LEFT, LIST_TOP, area_bytes, count, is_red, is_yellow, window_shot
from servers import FrameServer, SERVER_PORT, fresh_loopback_address, frame, parse_frames
from test_away_news import DIALOG_CLASS, IDB_CONTINUE
from test_menus import open_menus as visible_menus
from test_server import wait_status

WM_COMMAND = 0x0111
WM_CLOSE = 0x0010
WM_KEYDOWN = 0x0100
WM_COPYDATA_GAME = 1000
VK_F5, VK_RETURN, VK_DOWN, VK_RIGHT = 0x74, 0x0D, 0x28, 0x27
BALLOON_CLASS = "NUVBalloon"
INFO_CLASS = "NUVInfo"
SEND_CLASS = "NUVSendMsg"
SEND_NUMBER_ID, SEND_ADDRESSEE_ID, SEND_TEXT_ID, IDOK = 102, 103, 104, 1
TRAY_CLASS = "__winex11_standalone_tray"
TOOLTIP_CLASS = "tooltips_class32"
SHOTS = "main-window-flows"


def shot(window, name, display):
    return window_shot(window, SHOTS, name, display)


def xdotool(display, *args):
    subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=display), check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30)


def client_origin(window):
    """The screen point of the window's client (0, 0): the window has a
    sizing frame of the same width on every side."""
    left, top, right, bottom = window.rect
    frame_width = (right - left - 198) // 2  # the client is 198 pixels wide
    return left + frame_width, top + frame_width


def at_client(window, x, y):
    left, top = client_origin(window)
    return left + x, top + y


# --- The tray icon's tip, keep-alives and F5, against a fixture server ---

class HeldLoginServer(FrameServer):
    """A server that accepts the version at once and the login only once a
    test allows it, answers a relayed message as stored, and notes when
    each frame arrived."""

    def __init__(self, addressee):
        self.login_allowed = threading.Event()
        self.arrivals = []  # (monotonic time, code, payload)
        self.connected_at = None
        super().__init__(fresh_loopback_address(), SERVER_PORT,
                         {1065: frame(1070), 1400: frame(1405, struct.pack("<II", addressee, 1))})

    def _talk(self, connection):
        self.connected_at = time.monotonic()
        held = b""
        for chunk in self._chunks(connection):
            frames, held = parse_frames(held + chunk)
            for code, payload in frames:
                self.received.append((code, payload))
                self.arrivals.append((time.monotonic(), code, payload))
                if code == 1010:
                    self.login_allowed.wait(60)
                    connection.sendall(frame(1020))
                elif code in self.answers:
                    connection.sendall(self.answers[code])

    def frames_of(self, code):
        return [(at, payload) for at, got, payload in self.arrivals if got == code]


def tray_tips(driver):
    """The tips of the notification area's icons, oldest icon first."""
    tips = []
    for tray in driver.windows(TRAY_CLASS):
        for tooltip in driver.windows(TOOLTIP_CLASS, pid=tray["pid"]):
            if tooltip["owner"] == tray["hwnd"]:
                tips += driver.call("tooltips", tooltip["hwnd"])["texts"]
    return tips


def wait_tray_tip(driver, wanted, timeout=30):
    """Waits until the newest icon (this test's client) shows the tip."""
    wait_for(lambda: tray_tips(driver)[-1:] == [wanted], timeout,
             lambda: f"tray tips are {tray_tips(driver)}, not ending in {wanted!r}")


def choose_away_text(driver, nuv, window, command):
    window.post(WM_COMMAND, command)
    dialog = driver.wait_window(DIALOG_CLASS, pid=nuv.win_pid)
    dialog.click_id(IDB_CONTINUE)
    dialog.wait_gone()


def game_record(name):
    return struct.pack("<4sI", bytes([198, 18, 0, 7]), 27910) + name.encode().ljust(312, b"\0")


def test_tray_tip_follows_every_status_while_keep_alives_and_a_new_message_go_out(client, driver, display):
    own, addressee = 4711, 5150
    server = HeldLoginServer(addressee)
    try:
        games = "".join(f"[{section}]\nDir=C:\\windows\\system32\\\nFile=rundll32.exe\n"
                        for section in ("Quake", "Unreal", "Subspace", "Tanarus", "Fireteam"))
        nuv = client(ini=f"[Server]\n1={server.address}\n[User]\nID={own}\nPW=secret\n" + games)
        window = nuv.main_window()

        # How the user gets there, the status, and what the tray icon tells.
        steps = [
            (lambda: None, 200, "NUV (Connecting)"),
            (server.login_allowed.set, 300, f"NUV (Online) [{own}]"),
            (lambda: choose_away_text(driver, nuv, window, 11), 400, f"NUV (Away) [{own}]"),
            (lambda: choose_away_text(driver, nuv, window, 12), 500, f"NUV (N/A) [{own}]"),
            (lambda: window.copy_data(WM_COPYDATA_GAME, game_record("Fraggers")), 600, f"NUV (Quake2) [{own}]"),
            (lambda: window.post(WM_COMMAND, 39), 605, f"NUV (Quake) [{own}]"),
            (lambda: window.post(WM_COMMAND, 43), 610, f"NUV (Unreal) [{own}]"),
            (lambda: window.post(WM_COMMAND, 41), 615, f"NUV (Subspace) [{own}]"),
            (lambda: window.post(WM_COMMAND, 45), 620, f"NUV (Tanarus) [{own}]"),
            (lambda: window.post(WM_COMMAND, 58), 630, f"NUV (Fireteam) [{own}]"),
        ]
        for act, status, tip in steps:
            act()
            wait_status(window, status)
            wait_tray_tip(driver, tip)

        # F5 opens a message with no addressee: the user types the NUV#.
        window.post(WM_KEYDOWN, VK_F5)
        compose = driver.wait_window(SEND_CLASS, pid=nuv.win_pid)
        assert compose.title == "(NUV) Send Message"
        controls = compose.children_by_id()
        assert controls[SEND_NUMBER_ID]["visible"] and not controls[SEND_ADDRESSEE_ID]["visible"]
        driver.window(controls[SEND_NUMBER_ID]["hwnd"]).set_text(str(addressee))
        driver.window(controls[SEND_TEXT_ID]["hwnd"]).set_text("gg, rematch at nine?")
        compose.click_id(IDOK)
        wait_for(lambda: server.frames_of(1400), 30, lambda: f"no relay request; codes {server.codes()}")
        [(_, request)] = server.frames_of(1400)
        text = b"gg, rematch at nine?\0"
        assert request[:12] == struct.pack("<IHHI", addressee, 1060, len(text), own)
        assert request[20:] == text
        # The block's time is the sender's own stamp, the same on the direct and the
        # server road so that a receiver can drop the second copy: a FILETIME of now.
        (stamp,) = struct.unpack_from("<Q", request, 12)
        now = int((time.time() + 11644473600) * 10_000_000)
        assert abs(stamp - now) < 3600 * 10_000_000, f"stamp {stamp} is not a time near {now}"
        driver.wait_window(INFO_CLASS, "(NUV) Message Sent", pid=nuv.win_pid)
        compose.wait_gone()

        # Keep-alives go out every minute whatever the status, with nothing in them.
        keep_alives = wait_for(lambda: server.frames_of(1055)[:2] if len(server.frames_of(1055)) >= 2 else None,
                               200, lambda: f"keep-alives at {server.frames_of(1055)}")
        (first, first_payload), (second, second_payload) = keep_alives
        assert first_payload == second_payload == b""
        assert first - server.connected_at < 75, "the first keep-alive came more than a minute late"
        assert 55 < second - first < 75, f"keep-alives {second - first:.1f} s apart"

        window.post(WM_COMMAND, 10)
        wait_status(window, 100)
        wait_tray_tip(driver, "NUV (Offline)")
        codes = server.codes()
        assert codes[:2] == [1065, 1010] and codes.count(1010) == 1, codes
    finally:
        server.stop()


# --- Ads: rotation, balloons and a click ---

BUILT_IN_ADS = [  # the first three built-in sponsors: (address, text)
    ("http://www.fragforge.example/", "[FragForge PCs]\nCustom rigs built to frag."),
    ("http://www.pixelpit.example/", "[Pixel Pit LAN]\nForty seats, one fat pipe."),
    ("http://www.lowping.example/", "[LowPing Net]\nDial-up that keeps you low."),
]
HTTP_OPEN_KEY = r"HKLM\Software\Classes\http\shell\open\command"
AD_PANEL = (11, 29, 188, 78)


def balloon_of(address, text):
    return f"{text}\n\n({address})\n\nClick Now To Jump Here"


class WebHandler:
    """Points the prefix's handler of web addresses at a recorder that
    appends each address it is given to a file, so nothing reaches a
    browser; the previous handler comes back on close()."""

    def __init__(self, prefix, folder):
        self.prefix = prefix
        self.record = folder / "opened.txt"
        self.saved = folder / "http-open.reg"
        self._reg("export", HTTP_OPEN_KEY, self._windows_path(self.saved), "/y")
        recorder = rf"C:\windows\system32\cmd.exe /c echo %1>>{self._windows_path(self.record)}"
        self._reg("add", HTTP_OPEN_KEY, "/ve", "/d", recorder, "/f")

    @staticmethod
    def _windows_path(path):
        return "Z:" + str(path).replace("/", "\\")

    def _reg(self, *args):
        subprocess.run(self.prefix.command(["wine", "reg", *args]), env=self.prefix.env(), check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)

    def opened(self):
        if not self.record.exists():
            return []
        return [line.strip() for line in self.record.read_text(errors="replace").splitlines() if line.strip()]

    def close(self):
        self._reg("import", self._windows_path(self.saved))


def balloon_texts(driver, nuv):
    return [w["title"] for w in driver.windows(BALLOON_CLASS, pid=nuv.win_pid) if w["visible"]]


def rest_on_ad(window, display):
    """A click beside the panel gives the window the focus, then the pointer
    rests on the panel, where a balloon tells which ad shows."""
    xdotool(display, "mousemove", "--sync", *at_client(window, 100, 100), "click", "1")
    xdotool(display, "mousemove", "--sync", *at_client(window, 100, 45))


def ad_panel_pixels(window, name, display):
    """The panel's pixels above the balloon, which opens below the pointer."""
    image = shot(window, name, display)
    left, top = client_origin(window)
    x0, y0 = left - window.rect[0], top - window.rect[1]
    return area_bytes(image, (x0 + AD_PANEL[0] + 1, y0 + AD_PANEL[1] + 1, AD_PANEL[2] - AD_PANEL[0] - 2, 30))


def test_ads_rotate_with_their_balloons_and_a_click_opens_the_shown_ad(client, driver, prefix, display, tmp_path):
    folder = tmp_path / "nuv"
    shutil.copytree(dist_dir(), folder)
    for path in (folder / "Ads").iterdir():  # bitmaps for ads 0 to 2 only
        if path.name.lower() in ("ad003.ad", "ad004.ad", "ad005.ad"):
            path.unlink()
    handler = WebHandler(prefix, tmp_path)
    try:
        nuv = client(ini="[Server]\n1=127.0.0.1\n", folder=folder)
        window = nuv.main_window()
        rest_on_ad(window, display)
        expected = [balloon_of(address, text) for address, text in BUILT_IN_ADS]

        def next_ad(after):
            """Waits for the balloon of another ad than `after` and returns its number."""
            def changed():
                shown = [text for text in balloon_texts(driver, nuv) if text != after]
                return shown[0] if shown else None
            text = wait_for(changed, 60, lambda: f"balloons {balloon_texts(driver, nuv)}, "
                                                 f"still {after!r}; {driver.describe_windows(nuv.win_pid)}")
            assert text in expected, text
            return expected.index(text)

        seen = [next_ad(None)]
        looks = {seen[0]: ad_panel_pixels(window, f"ad{seen[0]}", display)}
        for turn in range(3):
            seen.append(next_ad(expected[seen[-1]]))
            look = ad_panel_pixels(window, f"ad{seen[-1]}-{turn}", display)
            if seen[-1] in looks:
                assert look == looks[seen[-1]], f"ad {seen[-1]} looks different the second time"
            looks[seen[-1]] = look
            if turn == 0:
                # A click opens the address of the ad on show, through the handler.
                xdotool(display, "click", "1")
                wait_for(lambda: handler.opened(), 60, lambda: "the web handler was given nothing")
                assert handler.opened() == [BUILT_IN_ADS[seen[-1]][0]]
                rest_on_ad(window, display)
        assert seen == [(seen[0] + i) % 3 for i in range(4)], f"ads shown in the order {seen}"
        assert len(set(looks.values())) == 3, "each ad paints its own picture"
        assert handler.opened() == [BUILT_IN_ADS[seen[1]][0]]
    finally:
        handler.close()


# --- Docking by dragging and through the Dock menu, and the Skins menu ---

SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768  # the work area: the display has no task bar
FREE_HEIGHT = 400
DOCK_OFF, DOCK_LEFT, DOCK_RIGHT = 0, 10, 20


def drag_to(window, display, x, placed):
    """Presses the left button on a free part of the window and moves the
    pointer to screen column x at once, as a quick hand does, so the
    pointer is on its way before the press is handled; lets go once
    placed(rect) holds."""
    start_x, start_y = at_client(window, 100, 100)
    xdotool(display, "mousemove", "--sync", start_x, start_y)
    steps = [("mousemove", start_x + (x - start_x) * step // 4, start_y) for step in (1, 2, 3, 4)]
    xdotool(display, "mousedown", "1", *[field for move in steps for field in move])
    try:
        wait_for(lambda: placed(window.rect), 30, lambda: f"dragged to x={x}, the window is at {window.rect}")
    finally:
        xdotool(display, "mouseup", "1")


def docked_left(width):
    return lambda rect: rect == (-4, -4, width - 4, SCREEN_HEIGHT)


def docked_right(width):
    return lambda rect: rect == (SCREEN_WIDTH - width + 5, -4, SCREEN_WIDTH + 5, SCREEN_HEIGHT)


def free_under(x):
    return lambda rect: rect[3] - rect[1] == FREE_HEIGHT and rect[0] < x < rect[2]


def centred(width):
    left, top = (SCREEN_WIDTH - width) // 2, (SCREEN_HEIGHT - FREE_HEIGHT) // 2
    return lambda rect: (abs(rect[0] - left) <= 1 and abs(rect[1] - top) <= 1
                         and rect[3] - rect[1] == FREE_HEIGHT and rect[2] - rect[0] == width)


def test_dragging_and_the_dock_menu_dock_and_undock(client, display):
    nuv = client(ini=f"[Server]\n1=127.0.0.1\n[Window]\nx=300\ny=100\nh={FREE_HEIGHT}\nDock=0\n")
    window = nuv.main_window()
    wait_for(lambda: window.rect[1] == 100, 30, lambda: f"the window is at {window.rect}")
    width = window.rect[2] - window.rect[0]
    # How the user moves the window, where it must end up, and the saved edge.
    cases = [
        ("drag to the left edge", lambda: drag_to(window, display, 3, docked_left(width)), docked_left(width), DOCK_LEFT),
        ("drag to the middle", lambda: drag_to(window, display, 500, free_under(500)), free_under(500), DOCK_OFF),
        ("drag to the right edge", lambda: drag_to(window, display, SCREEN_WIDTH - 4, docked_right(width)),
         docked_right(width), DOCK_RIGHT),
        ("Dock > Off", lambda: window.post(WM_COMMAND, 21), centred(width), DOCK_OFF),
        ("Dock > Left Edge", lambda: window.post(WM_COMMAND, 19), docked_left(width), DOCK_LEFT),
        ("drag off the left edge", lambda: drag_to(window, display, 600, free_under(600)), free_under(600), DOCK_OFF),
        ("Dock > Right Edge", lambda: window.post(WM_COMMAND, 20), docked_right(width), DOCK_RIGHT),
        ("Dock > Off again", lambda: window.post(WM_COMMAND, 21), centred(width), DOCK_OFF),
    ]
    for name, act, placed, edge in cases:
        act()
        wait_for(lambda: placed(window.rect), 30, lambda: f"{name}: the window is at {window.rect}")
        wait_for(lambda: nuv.setting("Window", "Dock") == str(edge), 30,
                 lambda: f"{name}: [Window] Dock is {nuv.setting('Window', 'Dock')}, not {edge}")
        name = "dock-" + name.replace(" ", "-").replace(">", "").replace("--", "-").lower()
        wait_for(lambda: not ghost_pixels(window, name, display), 30,
                 lambda: f"{name}: {ghost_pixels(window, name, display)} yellow or red pixels in the contact list")


def ghost_pixels(window, name, display):
    """Yellow or red pixels inside the empty contact list, above where the
    Add New Users bar and the status box are: a bar or a status text left
    there from another height of the window."""
    image = shot(window, name, display)
    left, top = client_origin(window)
    height = window.rect[3] - top
    area = (left - window.rect[0] + LIST_LEFT, top - window.rect[1] + LIST_TOP + 20, 150, height - LIST_TOP - 90)
    return count(image, area, lambda pixel: is_yellow(pixel) or is_red(pixel))


def open_menus(driver, nuv):
    return [driver.window(w["hwnd"]) for w in visible_menus(driver, nuv)]


def wait_menus(driver, nuv, wanted):
    """Waits until exactly `wanted` popup menus are open; returns them."""
    found = []
    wait_for(lambda: found.append(open_menus(driver, nuv)) or len(found[-1]) == wanted, 30,
             lambda: f"{len(found[-1])} menus open, not {wanted}")
    return found[-1]


def open_skins_menu(driver, nuv, window):
    """Main menu > Window > Skins with the keyboard, as a user can; returns
    the Skins submenu."""
    window.post(WM_COMMAND, 1)
    wait_menus(driver, nuv, 1)
    for key in (VK_DOWN, VK_DOWN, VK_RIGHT):  # Add New Users, Window, open it
        window.key(key)
    wait_menus(driver, nuv, 2)
    for key in (VK_DOWN, VK_RIGHT):  # from Dock to Skins, open it
        window.key(key)
    return max(wait_menus(driver, nuv, 3), key=lambda menu: menu.rect[0])  # opened furthest right


def skin_pixels(window, name, display):
    """Pixels of the Foo skin's colour in the window's top part."""
    image = shot(window, name, display)
    return count(image, (0, 0, window.rect[2] - window.rect[0], 80),
                 lambda pixel: pixel[0] > 200 and pixel[1] < 60 and pixel[2] > 200)


def test_skins_menu_lists_each_skin_once_and_switches_to_it(client, driver, display, tmp_path):
    folder = tmp_path / "nuv"
    shutil.copytree(dist_dir(), folder)
    skins = folder / "skins"
    for part, height, name in (("T", 146, "Foo-T.bmp"), ("M", 8, "Foo-M.bmp"), ("B", 52, "foo-B.bmp")):
        subprocess.run(["convert", "-size", f"199x{height}", "xc:#ff00ff", f"BMP3:{skins / name}"], check=True,
                       timeout=60)
    nuv = client(ini="[Server]\n1=127.0.0.1\n[Window]\nx=300\ny=100\nh=400\n", folder=folder)
    window = nuv.main_window()

    skins_menu = open_skins_menu(driver, nuv, window)
    shot(skins_menu, "skins-listed", display)
    items = (skins_menu.rect[3] - skins_menu.rect[1]) // 20  # 20 pixels an item, with a thin border
    assert items == 3, f"HiDef, LoDef and Foo, each once: the menu is {skins_menu.rect}"
    window.key(0x1B)  # Escape closes one level at a time
    window.key(0x1B)
    window.key(0x1B)
    wait_menus(driver, nuv, 0)

    # Which item is Foo depends on the folder's order: try each.
    foo = []
    for item in range(items):
        open_skins_menu(driver, nuv, window)
        for _ in range(item + 1):
            window.key(VK_DOWN)
        window.key(VK_RETURN)
        wait_menus(driver, nuv, 0)
        # The choice arrives as a posted command and the window repaints
        # after it, so a first look may still show the skin before: judged
        # once the window's thread has handled the command and painted.
        window.settle()
        looks_foo = wait_steady(lambda: (lambda n: ("foo" if n > 5000 else "other") if n > 5000 or n < 50 else None)(
            skin_pixels(window, f"skin-item{item}", display)), 1.5, 30,
            lambda: "the window is half repainted")
        if looks_foo == "foo":
            foo.append(item)
    assert len(foo) == 1, f"items painting the Foo skin: {foo}"

    open_skins_menu(driver, nuv, window)
    for _ in range(foo[0] + 1):
        window.key(VK_DOWN)
    shot(window, "skins-menu", display)
    window.key(VK_RETURN)
    wait_menus(driver, nuv, 0)
    wait_for(lambda: skin_pixels(window, "skin-foo", display) > 5000, 30, lambda: "Foo is not painted")
    window.post(WM_CLOSE)
    assert nuv.wait_exit() == 0
    # The name as the first of its files spells it: Windows names ignore case.
    assert nuv.setting("Window", "SkinM").lower() == "foo"


# Hot spots as (x, y) in the client, y counted from the bottom when negative
# (the bottom bitmap is 52 pixels high), and the balloon each one shows.
HOT_SPOT_BALLOONS = [
    ((37, -52 + 38), "NUV Main Menu"),
    ((176, -52 + 7), "Scroll Contact List Down"),
    ((128, -52 + 38), "Current Status"),
    ((88, -52 + 9), "Add New Users"),
    ((181, 13), "Exit"),
    ((159, 13), "Minimize/Hide"),
    ((176, 133), "Scroll Contact List Up"),
    ((23, 100), "Game Launch Menu"),
    ((175, 100), "System Events"),
    ((47, 100), "Preferences"),
]


def test_a_resting_pointer_shows_each_hot_spot_balloon_below_it(client, driver, display):
    nuv = client(ini="[Server]\n1=127.0.0.1\n[Window]\nx=300\ny=100\nh=400\n")
    window = nuv.main_window()
    left, top = client_origin(window)
    client_height = window.rect[3] - top - (top - window.rect[1])
    xdotool(display, "mousemove", "--sync", *at_client(window, 100, 120), "click", "1")  # focus
    for (x, y), text in HOT_SPOT_BALLOONS:
        screen_x, screen_y = left + x, top + (y if y >= 0 else client_height + y)
        xdotool(display, "mousemove", "--sync", screen_x, screen_y)
        shown = wait_for(lambda: (lambda found: found if [w["title"] for w in found] == [text] else None)(
            [w for w in driver.windows(BALLOON_CLASS, pid=nuv.win_pid) if w["visible"]]), 30,
            lambda: f"at {x, y}: balloons {balloon_texts(driver, nuv)}, not {text!r}")
        balloon_left, balloon_top = driver.window(shown[0]["hwnd"]).rect[:2]
        assert (balloon_left, balloon_top) == (screen_x, screen_y + 20), f"{text!r} is not just below the pointer"
    shot(window, "balloon-last", display)
