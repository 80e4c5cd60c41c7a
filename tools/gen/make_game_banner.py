"""Draws the banner of the Quake II game information dialog: 354 x 60
pixels in 256 colours (the web.pal palette), rusted metal with the game's
name, compiled into the contact list library as bitmap 103.

usage: make_game_banner.py OUTFILE
"""
import sys

import webpal
from canvas import Canvas

WIDTH, HEIGHT = 354, 60
TOP = (102, 51, 0)
BOTTOM = (32, 0, 0)
RIVET = (153, 102, 51)
RIVET_SHADOW = (32, 0, 0)
TITLE = (255, 153, 0)
SUBTITLE = (255, 204, 102)
SHADOW = (0, 0, 0)
EDGE_LIGHT = (204, 102, 0)


def rivets(canvas):
    for x in (6, WIDTH - 10):
        for y in (6, HEIGHT - 10):
            canvas.fill(x + 1, y + 1, x + 5, y + 5, RIVET_SHADOW)
            canvas.fill(x, y, x + 4, y + 4, RIVET)


def draw():
    canvas = Canvas(WIDTH, HEIGHT)
    canvas.vgradient(0, 0, WIDTH, HEIGHT, TOP, BOTTOM)
    canvas.frame(0, 0, WIDTH, HEIGHT, EDGE_LIGHT, SHADOW)
    rivets(canvas)
    canvas.centred_text(0, WIDTH, 8, "QUAKE II", TITLE, scale=4, shadow=SHADOW)
    canvas.centred_text(0, WIDTH, 44, "GAME INFO", SUBTITLE, scale=1, shadow=SHADOW)
    return canvas


def main(path):
    webpal.write_bmp(path, draw())


if __name__ == "__main__":
    main(sys.argv[1])
