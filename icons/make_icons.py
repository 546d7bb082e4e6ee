#!/usr/bin/env python3
"""Draws velomar's icon and writes every file made from it; run it after changing the drawing
and commit what it writes. Python's standard library only.

The icon: a rounded square in a blue gradient with a white "v". Each size is drawn on its
own, with edges anti-aliased from signed distances, so small sizes stay sharp.

Writes, beside this script:
  icon.png            256 x 256 PNG
  icon.ico            16, 24, 32 and 48 as 32-bit bitmaps, 256 as PNG
  icon_<n>x<n>.png    16, 24, 32, 48: the desktop's icon theme sizes (256 is icon.png)
  icon_16x16.rgba     16 x 16 RGBA pixels, rows top to bottom: the window icon
"""

import math
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
BITMAP_SIZES = (16, 24, 32, 48)
PNG_SIZE = 256

TOP = (47, 102, 144)       # background gradient, top
BOTTOM = (22, 50, 79)      # background gradient, bottom
GLYPH = (245, 247, 250)    # the "v"
# The "v": two strokes meeting at the bottom, in units of the icon's size.
V_LEFT, V_TIP, V_RIGHT = (0.29, 0.31), (0.50, 0.71), (0.71, 0.31)
V_WIDTH = 0.135
V_MIN_WIDTH_PX = 1.9       # keeps the strokes solid at 16 x 16


def rounded_square_distance(x, y, size):
    """Signed distance in pixels from (x, y) to the square's edge (negative inside)."""
    inset = max(0.5, size * 0.03)
    half = size / 2 - inset
    radius = 0.22 * 2 * half
    qx = abs(x - size / 2) - (half - radius)
    qy = abs(y - size / 2) - (half - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def glyph_distance(x, y, size):
    scale = lambda p: (p[0] * size, p[1] * size)
    width = max(V_WIDTH * size, V_MIN_WIDTH_PX)
    left, tip, right = scale(V_LEFT), scale(V_TIP), scale(V_RIGHT)
    return min(segment_distance(x, y, left, tip), segment_distance(x, y, tip, right)) - width / 2


def coverage(distance):
    return max(0.0, min(1.0, 0.5 - distance))


def draw(size):
    """RGBA bytes (straight alpha), rows top to bottom."""
    pixels = bytearray()
    for row in range(size):
        for column in range(size):
            x, y = column + 0.5, row + 0.5
            shade = y / size
            background = [TOP[i] + (BOTTOM[i] - TOP[i]) * shade for i in range(3)]
            back = coverage(rounded_square_distance(x, y, size))
            front = coverage(glyph_distance(x, y, size)) * back
            alpha = front + back * (1 - front)
            if alpha == 0:
                pixels += b"\0\0\0\0"
                continue
            colour = [(GLYPH[i] * front + background[i] * back * (1 - front)) / alpha
                      for i in range(3)]
            pixels += bytes(round(c) for c in colour) + bytes([round(alpha * 255)])
    return bytes(pixels)


def png(size, rgba):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    stride = size * 4
    # Filter type 0 (none) before every row.
    raw = b"".join(b"\0" + rgba[row * stride:(row + 1) * stride] for row in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico_bitmap(size, rgba):
    """A 32-bit icon bitmap: the header, BGRA rows bottom to top, then the 1-bit AND mask
    (all zero: the alpha channel decides), its rows padded to 32 bits."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for row in reversed(range(size)):
        line = bytearray()
        for column in range(size):
            r, g, b, a = rgba[(row * size + column) * 4:(row * size + column) * 4 + 4]
            line += bytes((b, g, r, a))
        rows.append(bytes(line))
    mask = bytes(((size + 31) // 32) * 4 * size)
    return header + b"".join(rows) + mask


def ico(images):
    """An icon file from (size, image bytes) pairs; 256 is written as 0 in the directory."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return directory + entries + data


def main():
    drawings = {size: draw(size) for size in (*BITMAP_SIZES, PNG_SIZE)}
    (HERE / "icon.png").write_bytes(png(PNG_SIZE, drawings[PNG_SIZE]))
    images = [(size, ico_bitmap(size, drawings[size])) for size in BITMAP_SIZES]
    images.append((PNG_SIZE, png(PNG_SIZE, drawings[PNG_SIZE])))
    (HERE / "icon.ico").write_bytes(ico(images))
    for size in BITMAP_SIZES:
        (HERE / f"icon_{size}x{size}.png").write_bytes(png(size, drawings[size]))
    (HERE / "icon_16x16.rgba").write_bytes(drawings[16])


if __name__ == "__main__":
    main()
