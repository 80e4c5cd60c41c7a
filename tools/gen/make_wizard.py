"""Draws the wizards' side picture: 145 x 255 pixels in 256 colours (the
web.pal palette), a dark green gradient with the network's name, compiled
into the wizard library as bitmap 108.

usage: make_wizard.py OUTFILE
"""
import sys

import webpal
from canvas import Canvas

WIDTH, HEIGHT = 145, 255
TOP = (0, 64, 0)
BOTTOM = (0, 0, 0)
GREEN = (0, 204, 0)
LIGHT = (153, 255, 153)
SHADOW = (0, 32, 0)


def draw():
    canvas = Canvas(WIDTH, HEIGHT)
    canvas.vgradient(0, 0, WIDTH, HEIGHT, TOP, BOTTOM)
    canvas.frame(0, 0, WIDTH, HEIGHT, GREEN, SHADOW)
    canvas.centred_text(0, WIDTH, 40, "NUV", LIGHT, scale=4, shadow=SHADOW)
    for n, line in enumerate(("FUN", "FRIENDS", "FIREPOWER")):
        canvas.centred_text(0, WIDTH, 150 + n * 18, line, GREEN, scale=2, shadow=SHADOW)
    return canvas


def main(path):
    webpal.write_bmp(path, draw())


if __name__ == "__main__":
    main(sys.argv[1])
