"""Draws the skins HiDef (24-bit) and LoDef (8-bit, web.pal colours): for
each, the top, middle and bottom bitmaps of the 199-pixel-wide main window.

The window stacks top, the middle repeated, and bottom; the client places
its own number, ad, buttons, list and status box at fixed rectangles, which
the drawing here frames. The middle's rows are all alike, so it tiles.

usage: make_skins.py OUTDIR
"""
import os
import sys

import bmp
import webpal
from canvas import Canvas

WIDTH = 199
TOP_HEIGHT = 146     # holds the list's first rows and the scroll-up mark
MIDDLE_HEIGHT = 8
BOTTOM_HEIGHT = 52   # the status box ends 48 below the bottom's top

BLACK = (0, 0, 0)
EDGE = (8, 8, 8)
FACE = (34, 34, 38)
LIGHT = (72, 72, 78)
SHADOW = (14, 14, 16)
LIST = (6, 10, 8)
TRACK = (24, 24, 28)
GREEN = (0, 153, 0)
DARK_GREEN = (0, 90, 0)
YELLOW = (255, 204, 0)
BLUE = (51, 102, 255)
DARK_BLUE = (0, 0, 64)
RED = (220, 30, 30)

# The list column and its scroll bar, as they run down the whole window.
LIST_LEFT, LIST_RIGHT = 12, 167
SCROLL_LEFT, SCROLL_RIGHT = 167, 187


def column(x):
    """The colour of column x in a row of the stretching middle."""
    if x in (0, WIDTH - 1):
        return EDGE
    if x == 1:
        return LIGHT
    if x == WIDTH - 2:
        return SHADOW
    if x == 10:
        return SHADOW
    if x in (11, 187):
        return DARK_GREEN
    if x == 188:
        return LIGHT
    if LIST_LEFT <= x < LIST_RIGHT:
        return LIST
    if SCROLL_LEFT <= x < SCROLL_RIGHT:
        return SHADOW if x == 176 else LIGHT if x == 177 else TRACK
    return FACE


def stretch_rows(c, y0, y1):
    for y in range(y0, y1):
        for x in range(WIDTH):
            c.put(x, y, column(x))


def outer_sides(c):
    for y in range(c.height):
        for x in (0, 1, WIDTH - 2, WIDTH - 1):
            c.put(x, y, column(x))


def arrow(c, cx, top, rows, colour, down):
    """A filled triangle pointing up or down, rows tall, apex at cx."""
    for i in range(rows):
        y = top + (rows - 1 - i if down else i)
        c.fill(cx - i, y, cx + i + 1, y + 1, colour)


def scroll_button(c, x0, y0, x1, y1, down):
    c.button(x0, y0, x1, y1, (50, 50, 58), LIGHT, EDGE)
    arrow(c, (x0 + x1) // 2, (y0 + y1) // 2 - 3, 5, YELLOW, down)


def draw_top():
    c = Canvas(WIDTH, TOP_HEIGHT, FACE)
    c.vgradient(2, 2, WIDTH - 2, 26, (48, 48, 56), (26, 26, 30))
    c.fill(0, 0, WIDTH, 1, EDGE)
    c.fill(1, 1, WIDTH - 1, 2, LIGHT)
    c.fill(2, 26, WIDTH - 2, 27, GREEN)
    outer_sides(c)
    # own user number
    c.well(12, 5, 104, 22, BLACK, LIGHT, EDGE)
    for i, x in enumerate(range(110, 146, 6)):
        c.fill(x, 12, x + 4, 15, GREEN if i < 4 else YELLOW)
    # minimise and exit
    c.button(151, 6, 169, 22, (50, 50, 58), LIGHT, EDGE)
    c.fill(155, 16, 165, 18, YELLOW)
    c.button(173, 6, 190, 22, (50, 50, 58), LIGHT, EDGE)
    for i in range(8):
        for x in (177 + i, 184 - i):
            c.fill(x, 10 + i, x + 1, 10 + i + 1, RED)
    # ad panel: the ad fills (12, 30)-(187, 77) inside a one-pixel border
    c.frame(10, 28, 189, 79, EDGE, LIGHT)
    c.frame(11, 29, 188, 78, DARK_GREEN, DARK_GREEN)
    c.fill(12, 30, 187, 77, BLACK)
    c.centred_text(12, 187, 50, "NUV", (40, 40, 40), 1)
    c.fill(2, 83, WIDTH - 2, 84, SHADOW)
    c.fill(2, 84, WIDTH - 2, 85, LIGHT)
    # the three icon buttons and a name plate between them
    for x in (12, 36, 164):
        c.frame(x - 1, 88, x + 23, 112, BLUE, BLUE)
        c.well(x, 89, x + 22, 111, (14, 14, 18), LIGHT, EDGE)
    c.well(62, 91, 160, 109, BLACK, LIGHT, EDGE)
    c.centred_text(62, 160, 97, "GAME NETWORK", GREEN)
    # the top of the list frame, then its first rows and the scroll-up mark
    c.fill(10, 122, 189, 123, SHADOW)
    c.fill(11, 123, 188, 124, DARK_GREEN)
    stretch_rows(c, 124, TOP_HEIGHT)
    scroll_button(c, 167, 126, 187, 142, down=False)
    return c


def draw_middle():
    c = Canvas(WIDTH, MIDDLE_HEIGHT)
    stretch_rows(c, 0, MIDDLE_HEIGHT)
    return c


def draw_bottom():
    c = Canvas(WIDTH, BOTTOM_HEIGHT, FACE)
    stretch_rows(c, 0, 19)
    # "Add New Users" bar and the scroll-down mark beside it
    c.vgradient(12, 0, 165, 19, (0, 0, 96), DARK_BLUE)
    c.fill(12, 0, 165, 1, BLUE)
    scroll_button(c, 167, 0, 187, 16, down=True)
    # the foot of the list frame
    c.fill(11, 19, 188, 20, DARK_GREEN)
    c.fill(10, 20, 189, 21, LIGHT)
    c.fill(2, 24, WIDTH - 2, 25, GREEN)
    # main menu button and status box
    c.vgradient(12, 29, 64, 49, (64, 64, 72), (30, 30, 36))
    c.frame(12, 29, 64, 49, LIGHT, EDGE)
    c.centred_text(12, 64, 32, "NUV", YELLOW, 2, shadow=BLACK)
    c.well(70, 29, 188, 49, BLACK, LIGHT, EDGE)
    c.fill(0, BOTTOM_HEIGHT - 2, WIDTH, BOTTOM_HEIGHT - 1, SHADOW)
    c.fill(0, BOTTOM_HEIGHT - 1, WIDTH, BOTTOM_HEIGHT, EDGE)
    outer_sides(c)
    c.fill(1, BOTTOM_HEIGHT - 2, WIDTH - 1, BOTTOM_HEIGHT - 1, SHADOW)
    return c


def main(outdir):
    for part, canvas in (("T", draw_top()), ("M", draw_middle()), ("B", draw_bottom())):
        bmp.write_bmp(os.path.join(outdir, "HiDef-%s.bmp" % part), canvas.rows)
        webpal.write_bmp(os.path.join(outdir, "LoDef-%s.bmp" % part), canvas)


if __name__ == "__main__":
    main(sys.argv[1])
