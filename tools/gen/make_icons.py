"""Builds .ico files from the text pixel grids in iconpack/art.

An art file names its colours, then lists its images:

    colour G #40FF40        one character per colour; '.' is transparent
    image 16 8              size and bits per pixel (4 or 8), then the rows
    image 32 4 scale 2      rows drawn at half size, doubled on output

Images of 4 bits use the standard 16-colour palette, each colour taken to
the nearest of it; images of 8 bits carry the colours they use. Every image
gets an AND mask that makes the '.' pixels transparent.

usage: make_icons.py OUTDIR ART...
"""
import os
import struct
import sys

import bmp

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128),
       (128, 0, 128), (0, 128, 128), (192, 192, 192), (128, 128, 128),
       (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
       (0, 255, 255), (255, 255, 255)]
TRANSPARENT = "."


class ArtError(Exception):
    pass


def parse_colour(text):
    if len(text) != 7 or text[0] != "#":
        raise ArtError("colour must read #RRGGBB: " + text)
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def parse_art(path):
    """(colours, [(size, bits, grid)]) where grid is size rows of size chars."""
    colours, images, pending = {}, [], None
    with open(path) as f:
        lines = [line.rstrip("\n") for line in f]
    for number, line in enumerate(lines, 1):
        where = "%s:%d: " % (path, number)
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[0] == "colour" and len(words) == 3 and len(words[1]) == 1:
            colours[words[1]] = parse_colour(words[2])
        elif words[0] == "image":
            size, bits = int(words[1]), int(words[2])
            scale = int(words[4]) if words[3:4] == ["scale"] else 1
            if bits not in (4, 8) or size % scale:
                raise ArtError(where + "bad image line")
            pending = (size, bits, scale, [])
            images.append(pending)
        elif pending is not None:
            size, bits, scale, rows = pending
            if len(line) != size // scale:
                raise ArtError(where + "row is %d wide, not %d" % (len(line), size // scale))
            unknown = set(line) - set(colours) - {TRANSPARENT}
            if unknown:
                raise ArtError(where + "unknown colours " + "".join(sorted(unknown)))
            rows.append(line)
        else:
            raise ArtError(where + "expected colour or image")
    result = []
    for size, bits, scale, rows in images:
        if len(rows) != size // scale:
            raise ArtError("%s: a %d image has %d rows" % (path, size, len(rows)))
        grid = ["".join(ch * scale for ch in row) for row in rows for _ in range(scale)]
        result.append((size, bits, grid))
    if not result:
        raise ArtError(path + ": no images")
    return colours, result


def nearest_vga(rgb):
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(VGA[i], rgb)))


def image_palette(colours, bits, grid):
    """The colour table and the index of each character in it."""
    used = sorted(set("".join(grid)) - {TRANSPARENT})
    if bits == 4:
        return VGA, {ch: nearest_vga(colours[ch]) for ch in used}
    table = [(0, 0, 0)]
    for ch in used:
        if colours[ch] not in table:
            table.append(colours[ch])
    table += [(0, 0, 0)] * (256 - len(table))
    return table, {ch: table.index(colours[ch]) for ch in used}


def pack_nibbles(indices):
    padded = list(indices) + [0] * (len(indices) % 2)
    return bytes(padded[i] << 4 | padded[i + 1] for i in range(0, len(padded), 2))


def pack_bits(flags):
    padded = list(flags) + [0] * (-len(flags) % 8)
    return bytes(sum(bit << (7 - j) for j, bit in enumerate(padded[i:i + 8]))
                 for i in range(0, len(padded), 8))


def _padded(data):
    return data + b"\0" * (-len(data) % 4)


def icon_image(colours, size, bits, grid):
    """One icon image: header, colour table, colour bits, AND mask."""
    table, index = image_palette(colours, bits, grid)
    xor_rows = [[index.get(ch, 0) for ch in row] for row in grid]
    if bits == 4:
        xor = b"".join(_padded(pack_nibbles(row)) for row in reversed(xor_rows))
    else:
        xor = bmp.dib_pixels(xor_rows, 8)
    mask = b"".join(_padded(pack_bits([ch == TRANSPARENT for ch in row]))
                    for row in reversed(grid))
    header = bmp.info_header(size, size * 2, bits, len(xor) + len(mask))
    return header + bmp.rgbquads(table) + xor + mask


def ico_file(colours, images):
    blobs = [icon_image(colours, *image) for image in images]
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for (size, bits, _), blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16 if bits == 4 else 0,
                           0, 1, bits, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def main(outdir, arts):
    for art in arts:
        colours, images = parse_art(art)
        name = os.path.splitext(os.path.basename(art))[0]
        with open(os.path.join(outdir, name + ".ico"), "wb") as f:
            f.write(ico_file(colours, images))


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2:])
    except ArtError as error:
        sys.exit(str(error))
