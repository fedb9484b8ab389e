#!/usr/bin/env python3
"""Draws Wero.png (190 x 245): a QR-code-like pattern above a "wero" word mark.

A stand-in picture: a release replaces it with the maker's own Wero QR code.
Only the standard library is used, so that anyone can draw it again:
    python3 resources/make_wero.py resources/Wero.png
"""
import struct
import sys
import zlib

WIDTH, HEIGHT = 190, 245
MODULES, MODULE_PX, ORIGIN = 29, 6, 8  # a version-3-sized grid: 29 x 6 = 174 px
INK = (0, 0, 0)
PAPER = (255, 255, 255)
BADGE = (255, 222, 0)

pixels = [[PAPER] * WIDTH for _ in range(HEIGHT)]


def fill(x, y, w, h, colour):
    for yy in range(max(0, y), min(HEIGHT, y + h)):
        row = pixels[yy]
        for xx in range(max(0, x), min(WIDTH, x + w)):
            row[xx] = colour


def qr_grid():
    grid = [[None] * MODULES for _ in range(MODULES)]

    def finder(cx, cy):
        for dy in range(-1, 8):
            for dx in range(-1, 8):
                x, y = cx + dx, cy + dy
                if 0 <= x < MODULES and 0 <= y < MODULES:
                    ring = max(abs(dx - 3), abs(dy - 3))
                    grid[y][x] = ring in (0, 1, 3)

    finder(0, 0)
    finder(MODULES - 7, 0)
    finder(0, MODULES - 7)
    for i in range(8, MODULES - 8):  # timing patterns
        grid[6][i] = grid[i][6] = i % 2 == 0
    centre = MODULES - 7  # alignment pattern
    for dy in range(-2, 3):
        for dx in range(-2, 3):
            grid[centre + dy][centre + dx] = max(abs(dx), abs(dy)) != 1
    seed = 0x5EED
    for y in range(MODULES):
        for x in range(MODULES):
            if grid[y][x] is None:
                seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
                grid[y][x] = (seed >> 16) & 1 == 1
    return grid


# 5 x 7 letters of the word mark.
GLYPHS = {
    "w": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "e": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "r": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "o": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
}


def word_mark(text, top, scale):
    glyph_w, space = 5 * scale, scale * 2
    total = len(text) * glyph_w + (len(text) - 1) * space
    left = (WIDTH - total) // 2
    fill(left - 3 * scale, top - 2 * scale, total + 6 * scale, 7 * scale + 4 * scale, BADGE)
    for i, letter in enumerate(text):
        x0 = left + i * (glyph_w + space)
        for gy, line in enumerate(GLYPHS[letter]):
            for gx, bit in enumerate(line):
                if bit == "1":
                    fill(x0 + gx * scale, top + gy * scale, scale, scale, INK)


for y, row in enumerate(qr_grid()):
    for x, dark in enumerate(row):
        if dark:
            fill(ORIGIN + x * MODULE_PX, ORIGIN + y * MODULE_PX, MODULE_PX, MODULE_PX, INK)
word_mark("wero", 202, 4)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)
png = (b"\x89PNG\r\n\x1a\n"
       + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(raw, 9))
       + chunk(b"IEND", b""))
with open(sys.argv[1] if len(sys.argv) > 1 else "Wero.png", "wb") as out:
    out.write(png)
