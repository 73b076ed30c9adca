#!/usr/bin/env python3
"""Draws the shipped icons as RGBA PNG files next to this script.

Every icon is described once, on a 16 x 16 unit grid, as layers of shapes
given by signed distance functions (negative inside).  Rasterising samples
each pixel centre, so one description yields the standard-density picture
(1 unit = 1 pixel) and the denser ones (1.5 and 2 pixels a unit) with the
same proportions.  Outlines are one device pixel wide, so every size gets a
crisp border instead of one that grows with the scale.

Only web-safe colours (steps of 0x33) are used: they survive the reduction
to the 8-bit palette unchanged, and dark outlines keep the shapes readable
when the compiler reduces them to 1 and 2 bits per pixel.

Run:  python3 draw_icons.py [preview.png]
The optional argument writes an enlarged contact sheet of all icons.
"""

import math
import os
import struct
import sys
import zlib

UNITS = 16
# Standard, one and a half and double density: 16, 24 and 32 pixels.
DENSITIES = (1, 1.5, 2)


# --- PNG writing -----------------------------------------------------------

def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter type None
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(png_chunk(b"IHDR", header))
        out.write(png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(png_chunk(b"IEND", b""))


# --- shapes (signed distance in units, negative inside) ----------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(x0, y0, x1, y1):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def sdf(x, y):
        dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
        return outside + min(max(dx, dy), 0.0)
    return sdf


def rounded_box(x0, y0, x1, y1, radius):
    inner = box(x0 + radius, y0 + radius, x1 - radius, y1 - radius)
    return lambda x, y: inner(x, y) - radius


def capsule(ax, ay, bx, by, r):
    """A stroke of half-width r from a to b with round ends."""
    def sdf(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - t * vx, py - t * vy) - r
    return sdf


def polygon(*points):
    """Convex or concave polygon, exact distance to its edges."""
    def sdf(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - t * vx, py - t * vy))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -best if inside else best
    return sdf


def arc(cx, cy, r, half_width, start_deg, end_deg):
    """A stroke along a circle, angles clockwise from the right (screen y down)."""
    a0, a1 = math.radians(start_deg), math.radians(end_deg)
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (a0, a1)]

    def sdf(x, y):
        angle = math.atan2(y - cy, x - cx) % (2 * math.pi)
        if (angle - a0) % (2 * math.pi) <= (a1 - a0) % (2 * math.pi):
            return abs(math.hypot(x - cx, y - cy) - r) - half_width
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - half_width
    return sdf


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


# Digits on a 3 x 5 grid, for numbered volume buttons.
DIGITS = {
    "3": ("###", "..#", "###", "..#", "###"),
    "4": ("#.#", "#.#", "###", "..#", "..#"),
}


def digit(ch, left, top, cell):
    cells = [box(left + c * cell, top + r * cell, left + (c + 1) * cell, top + (r + 1) * cell)
             for r, row in enumerate(DIGITS[ch]) for c, bit in enumerate(row) if bit == "#"]
    return union(*cells)


# --- colours -----------------------------------------------------------------

def rgb(value):
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, 0xFF)


BLACK = rgb(0x000000)
WHITE = rgb(0xFFFFFF)
LIGHT_GREY = rgb(0xCCCCCC)
DARK_GREY = rgb(0x666666)
BLUE = rgb(0x0066CC)
NAVY = rgb(0x003366)
GREEN = rgb(0x009933)
DARK_GREEN = rgb(0x006600)
YELLOW = rgb(0xFFCC00)
BROWN = rgb(0x996600)
RED = rgb(0xCC0000)
DARK_RED = rgb(0x660000)
MANILA = rgb(0xFFCC66)
SKY = rgb(0x99CCFF)
CARD_BLUE = rgb(0x336699)
GOLD = rgb(0xFFCC33)


# --- icon descriptions ---------------------------------------------------------
# A layer is (shape, fill, outline): outline colours the pixels of the shape
# that touch its outside (a one-pixel border at every density), fill the
# rest; either may be None.

def badge(fill, outline):
    return (circle(8, 8, 8), fill, outline)


INFO = [
    badge(BLUE, NAVY),
    (circle(8, 4, 1.2), WHITE, None),
    (union(box(7, 6, 9, 12), box(6, 11, 10, 12)), WHITE, None),
]

QUESTION = [
    badge(GREEN, DARK_GREEN),
    (arc(8, 6, 2.5, 0.95, 180, 90), WHITE, None),
    (box(7, 8, 9, 10), WHITE, None),
    (circle(8, 12, 1.1), WHITE, None),
]

WARNING = [
    (polygon((8, 0.3), (15.8, 15), (0.2, 15)), YELLOW, BROWN),
    (capsule(8, 5.5, 8, 9.5, 1.0), BLACK, None),
    (circle(8, 12.3, 1.1), BLACK, None),
]

ERROR = [
    badge(RED, DARK_RED),
    (capsule(4.8, 4.8, 11.2, 11.2, 0.8), WHITE, None),
    (capsule(4.8, 11.2, 11.2, 4.8, 0.8), WHITE, None),
]

PAGE_OUTLINE = polygon((2, 0), (10, 0), (14, 4), (14, 16), (2, 16))
PAGE_FOLD = polygon((10, 0), (14, 4), (10, 4))

FILE = [
    (PAGE_OUTLINE, WHITE, BLACK),
    (PAGE_FOLD, LIGHT_GREY, BLACK),
]

FOLDER = [
    (rounded_box(0, 2, 7, 6, 1), MANILA, BROWN),
    (box(0, 4, 16, 14), MANILA, BROWN),
]

PARENT_FOLDER = FOLDER + [
    (union(polygon((8, 5), (12, 9), (4, 9)), box(7, 9, 9, 12)), DARK_GREEN, None),
]

HANDHELD = [
    (rounded_box(3, 0, 13, 16, 1.5), DARK_GREY, BLACK),
    (box(5, 2, 11, 10), SKY, BLACK),
    (circle(8, 12.5, 1.5), LIGHT_GREY, None),
]

DOCUMENTS = FILE + [
    (box(4, 6, 12, 7), BLUE, None),
    (box(4, 8, 12, 9), BLUE, None),
    (box(4, 10, 12, 11), BLUE, None),
    (box(4, 12, 9, 13), BLUE, None),
]


def memory_card(number=None):
    layers = [
        (polygon((5, 0), (14, 0), (14, 16), (2, 16), (2, 3)), CARD_BLUE, BLACK),
        (box(6, 2, 7, 5), GOLD, None),
        (box(8, 2, 9, 5), GOLD, None),
        (box(10, 2, 11, 5), GOLD, None),
        (box(5, 7, 11, 14), WHITE, None),
    ]
    if number:
        layers.append((digit(number, 6, 8, 1), BLACK, None))
    return layers


ROOT = [
    (box(2, 1, 14, 3), BLACK, None),
    (union(polygon((8, 4), (14, 10), (2, 10)), box(6, 10, 10, 15)), BLACK, None),
]

PARENT = [
    (union(polygon((8, 1), (14, 7), (2, 7)), box(6, 7, 10, 15)), BLACK, None),
]

ICONS = {
    "alert-info": INFO,
    "alert-confirm": QUESTION,
    "alert-warning": WARNING,
    "alert-error": ERROR,
    "file": FILE,
    "folder": FOLDER,
    "parent-folder": PARENT_FOLDER,
    "volume-handheld": HANDHELD,
    "volume-documents": DOCUMENTS,
    "volume-card": memory_card(),
    "volume-card-3": memory_card("3"),
    "volume-card-4": memory_card("4"),
    "button-root": ROOT,
    "button-parent": PARENT,
}


# --- rasterising ---------------------------------------------------------------

def sample_point(px, py, scale):
    """The pixel's centre in units.  At 1.5 pixels a unit some centres fall
    exactly on whole-unit edges; the small nudge gives such a pixel to one of
    the two shapes that share the edge instead of to neither.  Whole scales
    need none and keep their left-right symmetry."""
    nudge = 0 if float(scale).is_integer() else 1e-6
    return (px + 0.5) / scale + nudge, (py + 0.5) / scale + nudge


def render(layers, scale):
    size = round(UNITS * scale)
    pixels = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for shape, fill, outline in layers:
        inside = [[shape(*sample_point(px, py, scale)) < 0 for px in range(size)] for py in range(size)]

        def on_edge(px, py):
            neighbours = ((px - 1, py), (px + 1, py), (px, py - 1), (px, py + 1))
            return any(not (0 <= nx < size and 0 <= ny < size and inside[ny][nx])
                       for nx, ny in neighbours)

        for py in range(size):
            for px in range(size):
                if not inside[py][px]:
                    continue
                colour = outline if outline and on_edge(px, py) else fill
                if colour:
                    pixels[py][px] = colour
    return pixels


def write_preview(path, pictures, columns=3):
    """Every icon at every density, enlarged with nearest neighbour, on grey."""
    zoom, gap = 12, 8
    cell = UNITS * zoom
    rows = (len(pictures) + columns - 1) // columns
    slots = len(DENSITIES)
    width = gap + columns * slots * (cell + gap)
    height = gap + rows * (cell + gap)
    sheet = [[(0xDD, 0xDD, 0xDD, 0xFF)] * width for _ in range(height)]
    for index, by_density in enumerate(pictures):
        top = gap + index // columns * (cell + gap)
        left = gap + index % columns * slots * (cell + gap)
        for slot, (scale, pixels) in enumerate(by_density):
            factor = round(zoom / scale)
            x = left + slot * (cell + gap)
            for py, row in enumerate(pixels):
                for px, colour in enumerate(row):
                    if colour[3] == 0:
                        continue
                    for dy in range(factor):
                        sheet[top + py * factor + dy][x + px * factor:x + (px + 1) * factor] = [colour] * factor
    write_png(path, width, height, sheet)


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    pictures = []
    for name, layers in ICONS.items():
        by_density = []
        for scale in DENSITIES:
            pixels = render(layers, scale)
            size = round(UNITS * scale)
            write_png(os.path.join(folder, f"{name}-{size}.png"), size, size, pixels)
            by_density.append((scale, pixels))
        pictures.append(by_density)
    if len(sys.argv) > 1:
        write_preview(sys.argv[1], pictures)


if __name__ == "__main__":
    main()
