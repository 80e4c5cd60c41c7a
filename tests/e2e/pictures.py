"""Screenshots of one window and questions about their pixels, for the
end-to-end tests that check what NUV.EXE paints. Pictures are kept under
$NUV_BUILD/e2e-artifacts/<folder> to be looked at; the few that show NUV at
its best are also kept under $NUV_BUILD/screenshots for the README
(tools/screenshots.sh copies them into docs/screenshots)."""

import shutil
import subprocess

from conftest import artifacts_dir
from nuvdriver import build_dir, screenshot

# The list's place in the main window's client area, and its row pitch.
LIST_LEFT, LIST_TOP, LIST_WIDTH = 12, 124, 155
ROW_PITCH = 21


def window_shot(window, folder, name, display, readme=None):
    """Saves the screen and the window cut out of it; returns the cut-out.
    With `readme`, the cut-out is also the README's picture of that name."""
    where = artifacts_dir() / folder
    screen = where / f"{name}-screen.png"
    assert screenshot(screen, display), "no screenshot"
    left, top, right, bottom = window.rect
    cut = where / f"{name}.png"
    subprocess.run(["convert", str(screen), "-crop", f"{right - left}x{bottom - top}+{max(left, 0)}+{max(top, 0)}",
                    "+repage", str(cut)], check=True, timeout=60)
    if readme:
        (build_dir() / "screenshots").mkdir(parents=True, exist_ok=True)
        shutil.copy(cut, build_dir() / "screenshots" / f"{readme}.png")
    return cut


def colours_in(image):
    done = subprocess.run(["identify", "-format", "%k", str(image)], capture_output=True, text=True,
                          check=True, timeout=60)
    return int(done.stdout.strip())


def point(x, y):
    """A window message's lParam for client coordinates."""
    return y << 16 | x


def list_area(rows, first=0):
    """Rows of the contact list, as x, y, width, height in the window."""
    return LIST_LEFT, LIST_TOP + first * ROW_PITCH, LIST_WIDTH, rows * ROW_PITCH


def row_centre(row):
    return point(LIST_LEFT + 60, LIST_TOP + row * ROW_PITCH + 10)


def is_red(pixel):
    return pixel[0] > 200 and pixel[1] < 60 and pixel[2] < 60


def is_green(pixel):
    return pixel[0] < 60 and pixel[1] > 200 and pixel[2] < 60


def is_yellow(pixel):
    return pixel[0] > 200 and pixel[1] > 200 and pixel[2] < 60


def area_bytes(image, area):
    """The RGB bytes of an area (x, y, width, height) of an image."""
    x, y, width, height = area
    done = subprocess.run(["convert", str(image), "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                           "-depth", "8", "rgb:-"], capture_output=True, check=True, timeout=60)
    return done.stdout


def count(image, area, test):
    """Pixels of the area for which test((r, g, b)) holds."""
    data = area_bytes(image, area)
    return sum(1 for i in range(0, len(data), 3) if test(data[i:i + 3]))
