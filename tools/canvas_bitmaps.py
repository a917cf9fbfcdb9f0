#!/usr/bin/python3
"""Draws the small bitmaps of the drawing canvas, its resource cache and the
small-digit and legend painters as PNG files (resources/bitmaps/<id>.png), and
writes ui/canvas/CDrawResourcesBitmaps.cpp, which embeds the same PNG bytes in the
program. Monochrome bitmaps are 1-bit grey PNGs (0 black ink, 1 white); the
16-colour ones are 4-bit palette PNGs of the standard 16 colours; legend 347
is 24-bit. Written with zlib only.

Usage: tools/canvas_bitmaps.py [repo root]"""
import struct
import sys
import zlib
from pathlib import Path

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GREY, RED, LIME, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(16)

# 3 x 5 glyphs: digits, minus, A to F.
GLYPHS = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "001", "001", "001"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
    "-": ["000", "000", "111", "000", "000"], "A": ["010", "101", "111", "101", "101"],
    "B": ["110", "101", "110", "101", "110"], "C": ["011", "100", "100", "100", "011"],
    "D": ["110", "101", "101", "101", "110"], "E": ["111", "100", "110", "100", "111"],
    "F": ["111", "100", "110", "100", "100"],
}
# 5 x 7 digits for the 6 x 8 strip.
BIG = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00110", "01000", "10000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
}


class Canvas:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, v):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = v

    def rect(self, x0, y0, x1, y1, v, filled=False):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if filled or x in (x0, x1) or y in (y0, y1):
                    self.set(x, y, v)

    def glyph(self, rows, x, y, v):
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c == "1":
                    self.set(x + i, y + j, v)

    def disc(self, cx, cy, r, v, ring=False):
        for y in range(self.h):
            for x in range(self.w):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= r * r + r and (not ring or d >= (r - 1) * (r - 1) + (r - 1)):
                    self.set(x, y, v)


def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)


def png(c, kind):
    """kind: 'mono' (values 0/1), 'pal' (VGA indexes), 'rgb' (tuples)."""
    rows = []
    for row in c.px:
        if kind == "mono":
            bits = 0
            out = bytearray()
            for i, v in enumerate(row):
                bits = (bits << 1) | (1 if v else 0)
                if i % 8 == 7:
                    out.append(bits)
                    bits = 0
            if len(row) % 8:
                out.append(bits << (8 - len(row) % 8))
        elif kind == "pal":
            out = bytearray()
            for i in range(0, len(row), 2):
                hi = row[i]
                lo = row[i + 1] if i + 1 < len(row) else 0
                out.append((hi << 4) | lo)
        else:
            out = bytearray(b for px in row for b in px)
        rows.append(b"\0" + bytes(out))
    depth, colour = {"mono": (1, 0), "pal": (4, 3), "rgb": (8, 2)}[kind]
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", c.w, c.h, depth, colour, 0, 0, 0))
    if kind == "pal":
        data += chunk(b"PLTE", bytes(b for rgb in VGA for b in rgb))
    return data + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")


def digit_strip(chars, cw, ch, glyphs, ox=0, oy=0):
    c = Canvas(cw * len(chars), ch, 1)
    for i, ch_ in enumerate(chars):
        c.glyph(glyphs[ch_], i * cw + ox, oy, 0)
    return c


def turned(src, cw):
    """Turns each cw-wide cell of a strip a quarter counter-clockwise (the
    top goes left) and stacks the cells downwards."""
    cells = src.w // cw
    c = Canvas(src.h, src.w, 1)
    for n in range(cells):
        for y in range(src.h):
            for x in range(cw):
                c.px[n * cw + cw - 1 - x][y] = src.px[y][n * cw + x]
    return c


def markers(tile_size):
    """17 columns by 8 rows of 7 x 7 tiles: image rows on black, mask rows
    black on white, in four pairs."""
    c = Canvas(119, 56, BLACK)
    s = tile_size

    def shape(col, x0, y0, v):
        kind = col % 8 if col < 13 else col
        lo = (7 - s) // 2
        hi = lo + s - 1
        mid = 3
        if col in (14, 15, 16):
            for j in range(s):  # triangle
                w = j * (hi - lo) // max(s - 1, 1) // 2
                for i in range(mid - w, mid + w + 1):
                    c.set(x0 + i, y0 + lo + j, v)
            if col == 15:
                c.set(x0 + mid, y0 + hi, BLACK if v != BLACK else WHITE)
            return
        if kind == 0:  # corner: square
            c.rect(x0 + lo, y0 + lo, x0 + hi, y0 + hi, v, filled=col >= 8)
        elif kind == 1:  # contour start: square with a centre dot
            c.rect(x0 + lo, y0 + lo, x0 + hi, y0 + hi, v, filled=col >= 8)
            c.set(x0 + mid, y0 + mid, v)
        elif kind == 2:  # smooth: disc or ring
            for y in range(7):
                for x in range(7):
                    d = (x - mid) ** 2 + (y - mid) ** 2
                    r = s // 2
                    if d <= r * r + r and (col >= 8 or d >= (r - 1) * (r - 1) + (r - 1)):
                        c.set(x0 + x, y0 + y, v)
        elif kind == 3:  # control point: diamond
            r = s // 2
            for y in range(7):
                for x in range(7):
                    d = abs(x - mid) + abs(y - mid)
                    if d <= r and (col >= 8 or d == r):
                        c.set(x0 + x, y0 + y, v)
        elif kind == 4:  # quadratic off-curve: cross
            for k in range(lo, hi + 1):
                c.set(x0 + k, y0 + k, v)
                c.set(x0 + k, y0 + 6 - k, v)
        elif kind == 5:  # ring
            for y in range(7):
                for x in range(7):
                    d = (x - mid) ** 2 + (y - mid) ** 2
                    if 4 <= d <= 9:
                        c.set(x0 + x, y0 + y, v)
        elif kind == 6:  # plus
            for k in range(lo, hi + 1):
                c.set(x0 + k, y0 + mid, v)
                c.set(x0 + mid, y0 + k, v)

    colours = [BLUE, RED, GREEN, MAGENTA]
    for pair in range(4):
        img_y, mask_y = pair * 14, pair * 14 + 7
        c.rect(0, mask_y, 118, mask_y + 6, WHITE, filled=True)
        for col in range(17):
            if col in (7, 13):
                continue
            colour = colours[pair] if col < 8 or col > 13 else RED
            if col > 13 and col != 16:
                colour = TEAL
            shape(col, col * 7, img_y, colour)
            shape(col, col * 7, mask_y, BLACK)
    # Row 0, columns 5 and 6: the single-layer tick ends (ring, plus), blitted
    # as NOT(source XOR destination), so that their white leaves the picture
    # as it is; and the 3 x 3 tangent dot at the top left of column 5's mask.
    for col in (5, 6):
        c.rect(col * 7, 0, col * 7 + 6, 6, WHITE, filled=True)
        shape(col, col * 7, 0, GREY)
    c.rect(35, 7, 37, 9, BLACK, filled=True)
    return c


def framed(w, h, fill, frame, marks=()):
    c = Canvas(w, h, fill)
    c.rect(0, 0, w - 1, h - 1, frame)
    for x, y, v in marks:
        c.set(x, y, v)
    return c


def glyph_marks():
    """Five 11 x 11 diamond sprites of a glyph's marks: the images on black
    (row 0), their masks, black on white (row 11)."""
    c = Canvas(55, 22, BLACK)
    for t, colour in enumerate((RED, BLUE, LIME, YELLOW, MAGENTA)):
        for y in range(11):
            for x in range(11):
                d = abs(x - 5) + abs(y - 5)
                inside = d <= 5
                c.set(t * 11 + x, y, (WHITE if (x, y) == (4, 4) else GREY if d == 5 else colour) if inside else BLACK)
                c.set(t * 11 + x, 11 + y, BLACK if inside else WHITE)
    return c


def arrows(w, h, cells, colour):
    """Cells of small triangles pointing right, left, down, up in turn."""
    c = Canvas(w, h, SILVER)
    cw = w // cells
    for i in range(cells):
        x0 = i * cw
        d = i % 4
        for k in range(min(cw, h) // 2):
            for j in range(-k, k + 1):
                cx, cy = cw // 2, h // 2
                if d == 0:
                    c.set(x0 + cx - 2 + k, cy + j, colour)
                elif d == 1:
                    c.set(x0 + cx + 2 - k, cy + j, colour)
                elif d == 2:
                    c.set(x0 + cx + j, cy - 2 + k, colour)
                else:
                    c.set(x0 + cx + j, cy + 2 - k, colour)
    return c


def legend347():
    c = Canvas(9, 63, (255, 255, 255))
    colours = [(0, 0, 255), (255, 0, 0), (0, 128, 0), (128, 0, 128), (0, 128, 128), (128, 128, 0), (64, 64, 64)]
    for n in range(7):
        y0 = n * 9
        col = colours[n]
        for y in range(9):
            for x in range(9):
                inside = False
                if n == 0:  # down triangle
                    inside = y >= 1 and abs(x - 4) <= 7 - y and y <= 7
                elif n == 1:  # up triangle
                    inside = y <= 7 and abs(x - 4) <= y - 1 and y >= 1
                elif n == 2:  # right triangle
                    inside = x >= 1 and abs(y - 4) <= 7 - x
                elif n == 3:  # left triangle
                    inside = x <= 7 and abs(y - 4) <= x - 1
                elif n == 4:  # diamond
                    inside = abs(x - 4) + abs(y - 4) <= 4
                elif n == 5:  # disc
                    inside = (x - 4) ** 2 + (y - 4) ** 2 <= 16
                else:  # square
                    inside = 1 <= x <= 7 and 1 <= y <= 7
                if inside:
                    c.set(x, y0 + y, col)
    return c


def legend340():
    c = Canvas(4, 16, 1)
    # Two 3 x 8 cells: an arrow head down, an arrow head up.
    c.glyph(["111", "111", "010", "010", "010", "010", "010", "010"], 0, 0, 0)
    c.glyph(["010", "010", "010", "010", "010", "010", "111", "111"], 0, 8, 0)
    return c


# The font-type pictures of the Open Installed list (16 x 16 each; magenta
# is transparent): 0 TrueType, 1 device, 2 raster, 4 any other type.
FONT_TYPES = [
    ["................", "................", "..BBBBBBB.......", "..B..B..B.......", ".....B..........",
     ".....B.GGGGGGG..", ".....B.G..G..G..", ".....B....G.....", "....BBB...G.....", "..........G.....",
     "..........G.....", ".........GGG....", "................", "................", "................",
     "................"],
    ["................", "....KKKKKKKK....", "....KWWWWWWK....", "....KWKKKKWK....", "..KKKKKKKKKKKK..",
     ".KSSSSSSSSSSSSK.", ".KSSSSSSSSSSGSK.", ".KSSSSSSSSSSSSK.", ".KKKKKKKKKKKKKK.", ".KSSKWWWWWWKSSK.",
     "..KKKWKKKKWKKK..", "....KWWWWWWK....", "....KKKKKKKK....", "................", "................",
     "................"],
    ["................", "......RRRR......", ".....RR..RR.....", ".....RR..RR.....", "....RR....RR....",
     "....RR....RR....", "...RRRRRRRRRR...", "...RR......RR...", "..RR........RR..", "..RR........RR..",
     ".RRRR......RRRR.", "................", "................", "................", "................",
     "................"],
    ["................"] * 16,
    ["................", "................", ".....NNNNNN.....", "....NN....NN....", "...NN......NN...",
     "...N........N...", "..NN........NN..", "..N..........N..", "..N..........N..", "..NN........NN..",
     "...N........N...", "...NN......NN...", "....NN....NN....", ".....NNNNNN.....", "................",
     "................"],
    ["................"] * 16,
]
FONT_TYPE_COLOURS = {".": MAGENTA, "B": NAVY, "G": GREY, "K": BLACK, "W": WHITE, "S": SILVER, "R": MAROON,
                     "N": TEAL}


def font_type_strip():
    c = Canvas(16 * len(FONT_TYPES), 16, MAGENTA)
    for i, picture in enumerate(FONT_TYPES):
        for y, row in enumerate(picture):
            for x, ch in enumerate(row):
                c.set(16 * i + x, y, FONT_TYPE_COLOURS[ch])
    return c


def slider_channel():
    """The slider's groove, 383 x 7, stretched over the slider's width: a
    sunken white channel."""
    c = Canvas(383, 7, (255, 255, 255))
    for x in range(383):
        c.set(x, 0, (128, 128, 128))
        c.set(x, 1, (64, 64, 64))
        c.set(x, 5, (212, 208, 200))
    for y in range(6):
        c.set(0, y, (128, 128, 128))
        c.set(382, y, (212, 208, 200))
    return c


# The slider's thumb, 15 x 11: a pointer with its tip down; magenta (its
# top-left pixel) is transparent.
THUMB = ["M.............M", "WWWWWWWWWWWWWWK", "WSSSSSSSSSSSSGK", "WSSSSSSSSSSSSGK", "WSSSSSSSSSSSSGK",
         "WSSSSSSSSSSSSGK", "MWSSSSSSSSSSGKM", "MMWSSSSSSSSGKMM", "MMMWSSSSSSGKMMM", "MMMMWSSSSGKMMMM",
         "MMMMMMWGKMMMMMM"]
# The header's divider cursors, 19 x 19 with the hot spot at (9, 9): 131 a
# bar with arrows to both sides, 132 two bars (a hidden column's divider);
# magenta is transparent.
DIVIDER = ["MMMMMMMMMMMMMMMMMMM", "MMMMMMMMWWWMMMMMMMM", "MMMMMMMMWKWMMMMMMMM", "MMMMMMMMWKWMMMMMMMM",
           "MMMMMMMMWKWMMMMMMMM", "MMMMMMMMWKWMMMMMMMM", "MMMMWMMMWKWMMMWMMMM", "MMMWWMMMWKWMMMWWMMM",
           "MMWKWWWWWKWWWWWKWMM", "MWKKKKKKKKKKKKKKKWM", "MMWKWWWWWKWWWWWKWMM", "MMMWWMMMWKWMMMWWMMM",
           "MMMMWMMMWKWMMMWMMMM", "MMMMMMMMWKWMMMMMMMM", "MMMMMMMMWKWMMMMMMMM", "MMMMMMMMWKWMMMMMMMM",
           "MMMMMMMMWKWMMMMMMMM", "MMMMMMMMWWWMMMMMMMM", "MMMMMMMMMMMMMMMMMMM"]
DIVIDER_OPEN = ["MMMMMMMMMMMMMMMMMMM", "MMMMMMWWWMWWWMMMMMM", "MMMMMMWKWMWKWMMMMMM", "MMMMMMWKWMWKWMMMMMM",
                "MMMMMMWKWMWKWMMMMMM", "MMMMMMWKWMWKWMMMMMM", "MMMWMMWKWMWKWMMWMMM", "MMWWMMWKWMWKWMMWWMM",
                "MWKWWWWKWMWKWWWWKWM", "WKKKKKKKWMWKKKKKKKW", "MWKWWWWKWMWKWWWWKWM", "MMWWMMWKWMWKWMMWWMM",
                "MMMWMMWKWMWKWMMWMMM", "MMMMMMWKWMWKWMMMMMM", "MMMMMMWKWMWKWMMMMMM", "MMMMMMWKWMWKWMMMMMM",
                "MMMMMMWKWMWKWMMMMMM", "MMMMMMWWWMWWWMMMMMM", "MMMMMMMMMMMMMMMMMMM"]
PICTURE_COLOURS = {"M": MAGENTA, ".": SILVER, "W": WHITE, "S": SILVER, "G": GREY, "K": BLACK}


def picture(rows):
    c = Canvas(len(rows[0]), len(rows), MAGENTA)
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            c.set(x, y, PICTURE_COLOURS[ch])
    return c


def build():
    small = digit_strip("0123456789-ABCDEF", 4, 6, GLYPHS)
    out = {
        # Cache bitmaps.
        612: ("pal", markers(5)),
        122: ("pal", markers(3)),
        252: ("pal", arrows(27, 6, 3, NAVY)),
        250: ("pal", framed(200, 23, SILVER, GREY, [(x, 11, GREY) for x in range(4, 196, 2)])),
        247: ("pal", digit_strip("0123456789-", 6, 8, BIG)),
        258: ("mono", digit_strip("0123456789-", 4, 5, GLYPHS)),
        263: ("pal", arrows(27, 14, 3, BLACK)),
        254: ("pal", arrows(55, 11, 5, NAVY)),
        256: ("pal", framed(16, 26, SILVER, GREY, [(8, y, BLACK) for y in range(3, 23)])),
        260: ("pal", arrows(42, 7, 6, BLACK)),
        213: ("pal", arrows(48, 14, 4, TEAL)),
        341: ("pal", glyph_marks()),
        521: ("pal", framed(9, 36, SILVER, GREY, [(4, y, BLACK) for y in range(2, 34, 2)])),
        400: ("pal", framed(30, 20, WHITE, BLACK, [(x, x * 20 // 30, RED) for x in range(30)])),
        421: ("mono", framed(13, 13, 1, 0, [(6, y, 0) for y in range(13)] + [(x, 6, 0) for x in range(13)])),
        523: ("mono", framed(33, 11, 1, 0, [(x, 5, 0) for x in range(2, 31, 3)])),
        618: ("mono", framed(21, 12, 1, 1, [(x, y, 0) for x in range(11, 14) for y in range(1, 4)])),
        # Small digits and legends.
        348: ("mono", small),
        349: ("mono", turned(small, 4)),
        347: ("rgb", legend347()),
        340: ("mono", legend340()),
        740: ("pal", font_type_strip()),
        # The slider's channel and thumb, the header's divider cursors.
        375: ("rgb", slider_channel()),
        376: ("pal", picture(THUMB)),
        131: ("pal", picture(DIVIDER)),
        132: ("pal", picture(DIVIDER_OPEN)),
    }
    return out


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    folder = root / "resources" / "bitmaps"
    folder.mkdir(parents=True, exist_ok=True)
    lines = ["// Generated by tools/canvas_bitmaps.py from the same pictures as",
             "// resources/bitmaps/*.png: do not edit.",
             '#include "ui/canvas/CDrawResourcesBitmaps.h"', "", "namespace {"]
    table = []
    for rid, (kind, canvas) in sorted(build().items()):
        data = png(canvas, kind)
        (folder / f"{rid}.png").write_bytes(data)
        lines.append(f"const unsigned char kBitmap{rid}[] = {{")
        for i in range(0, len(data), 20):
            lines.append("    " + ", ".join(f"0x{b:02X}" for b in data[i:i + 20]) + ",")
        lines.append("};")
        table.append(f"    {{{rid}, {1 if kind == 'mono' else 0}, kBitmap{rid}, sizeof kBitmap{rid}}},")
    lines += ["} // namespace", "", "const SEmbeddedBitmap kEmbeddedBitmaps[] = {"] + table + ["};",
              "const int kEmbeddedBitmapCount = int(sizeof kEmbeddedBitmaps / sizeof kEmbeddedBitmaps[0]);", ""]
    (root / "ui" / "canvas" / "CDrawResourcesBitmaps.cpp").write_text("\n".join(lines))


if __name__ == "__main__":
    main()
