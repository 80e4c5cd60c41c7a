"""The client's 256-colour palette: the 216 web-safe colours, 31 greys and
nine dark shades. Every colour's red/blue mirror is in the set too, so the
palette means the same whichever order a reader takes the bytes in."""
import struct

import bmp

_CUBE = [(r, g, b) for r in range(0, 256, 51) for g in range(0, 256, 51)
         for b in range(0, 256, 51)]
_GREYS = [(v, v, v) for v in range(8, 256, 8)]
_DARK = [(0, 128, 0), (0, 0, 32), (32, 0, 0), (0, 0, 64), (64, 0, 0),
         (16, 32, 64), (64, 32, 16), (0, 64, 128), (128, 64, 0)]

COLOURS = _CUBE + _GREYS + _DARK
assert len(COLOURS) == 256 and len(set(COLOURS)) == 256


def nearest(rgb, _cache={}):
    """Index of the palette colour closest to rgb."""
    if rgb not in _cache:
        r, g, b = rgb
        _cache[rgb] = min(range(256), key=lambda i: 3 * (COLOURS[i][0] - r) ** 2
                          + 4 * (COLOURS[i][1] - g) ** 2 + 2 * (COLOURS[i][2] - b) ** 2)
    return _cache[rgb]


def riff_pal():
    """The palette as a RIFF "PAL " file: a 24-byte header, then 256 entries."""
    entries = b"".join(struct.pack("<BBBB", r, g, b, 0) for r, g, b in COLOURS)
    data = struct.pack("<HH", 0x300, 256) + entries
    return (b"RIFF" + struct.pack("<I", 12 + len(data)) + b"PAL "
            + b"data" + struct.pack("<I", len(data)) + data)


def write_bmp(path, canvas):
    """Writes the canvas as an 8-bit bitmap in this palette, each colour
    taken to its nearest."""
    indexed = [[nearest(rgb) for rgb in row] for row in canvas.rows]
    bmp.write_bmp(path, indexed, 8, COLOURS)
