"""Writes uncompressed Windows bitmaps (24-bit, or 8-bit with a colour table)."""
import struct


def _row_bytes(row, bits):
    if bits == 24:
        data = b"".join(struct.pack("<BBB", b, g, r) for r, g, b in row)
    else:
        data = bytes(row)
    return data + b"\0" * (-len(data) % 4)


def dib_pixels(rows, bits):
    """Pixel rows as a DIB stores them: bottom-up, each padded to 4 bytes."""
    return b"".join(_row_bytes(row, bits) for row in reversed(rows))


def rgbquads(palette):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)


def info_header(width, height, bits, image_size, colours_used=0, pels_per_metre=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size,
                       pels_per_metre, pels_per_metre, colours_used, 0)


def write_bmp(path, rows, bits=24, palette=None):
    """rows: top-down lists of (r, g, b) for 24 bits, of palette indices for 8."""
    height, width = len(rows), len(rows[0])
    table = rgbquads(palette) if bits == 8 else b""
    pixels = dib_pixels(rows, bits)
    offset = 14 + 40 + len(table)
    header = info_header(width, height, bits, len(pixels),
                         len(palette) if bits == 8 else 0, 2835)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset))
        f.write(header + table + pixels)


def read_bmp(path):
    """(width, height, bits, top-down rows of raw pixel bytes): for checks."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise ValueError(path + ": not a bitmap")
    offset, = struct.unpack_from("<I", data, 10)
    _, width, height, _, bits = struct.unpack_from("<IiiHH", data, 14)
    stride = (width * bits // 8 + 3) & ~3
    rows = [data[offset + y * stride: offset + y * stride + width * bits // 8]
            for y in range(height)]
    return width, height, bits, rows[::-1]
