"""Draws the banners of the six built-in sponsors, ads/ad000.ad to ad005.ad,
from their entries in shell/BuiltInAds.h. A banner fills the ad panel inside
its border: 175x47 pixels, a 24-bit bitmap.

usage: make_ads.py BuiltInAds.h OUTDIR
"""
import os
import re
import sys

import bmp
from canvas import Canvas, mix

WIDTH, HEIGHT = 175, 47
ENTRY = re.compile(r'\{"([^"]*)",\s*"\[([^\]]*)\]\\n([^"]*)"\}')

# Background top, bottom and title colour of each banner, in sponsor order.
THEMES = [
    ((120, 20, 0), (30, 0, 0), (255, 204, 0)),
    ((0, 60, 120), (0, 10, 40), (102, 255, 255)),
    ((0, 90, 30), (0, 20, 5), (153, 255, 51)),
    ((70, 70, 80), (15, 15, 20), (255, 102, 0)),
    ((60, 0, 90), (15, 0, 30), (255, 255, 102)),
    ((90, 60, 20), (25, 15, 0), (255, 255, 255)),
]


def read_ads(header):
    with open(header) as f:
        ads = ENTRY.findall(f.read())
    if len(ads) != len(THEMES):
        sys.exit("%s: %d sponsors found, %d expected" % (header, len(ads), len(THEMES)))
    return ads


def banner(address, title, tagline, theme):
    top, bottom, ink = theme
    c = Canvas(WIDTH, HEIGHT)
    c.vgradient(0, 0, WIDTH, HEIGHT, top, bottom)
    c.frame(0, 0, WIDTH, HEIGHT, mix(top, (255, 255, 255), 0.4), mix(bottom, (0, 0, 0), 0.5))
    c.centred_text(0, WIDTH, 5, title, ink, 2, shadow=(0, 0, 0))
    c.centred_text(0, WIDTH, 24, tagline, (255, 255, 255), shadow=(0, 0, 0))
    host = re.sub(r"^\w+://|/$", "", address)
    c.centred_text(0, WIDTH, 36, host, mix(ink, top, 0.35))
    return c


def main(header, outdir):
    for n, ((address, title, tagline), theme) in enumerate(zip(read_ads(header), THEMES)):
        canvas = banner(address, title, tagline, theme)
        bmp.write_bmp(os.path.join(outdir, "ad%03d.ad" % n), canvas.rows)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
